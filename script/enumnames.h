// Qt enumerations as the scripts write them: the enumerator's name without its
// scope ("SolidLine"), flag sets as names joined by "+", window flags as a type
// name, ":" and hint names joined by "+".
//
// Every conversion is total and silent: a text that names nothing gives the
// enumeration's default value, a value without a name its default name. Names
// are compared exactly (case and blanks count); set readers drop blanks (the
// space character only). The values are Qt 5's enumerators; Qt 4 names that
// Qt 5 lacks read as nothing, and callers that apply a name check
// isRemovedQtName first so that such a name changes nothing.
//
// Free functions without state: any thread.
#ifndef ENUMNAMES_H
#define ENUMNAMES_H

#include <QBoxLayout>
#include <QFont>
#include <QGradient>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QSizePolicy>
#include <QSlider>
#include <QString>
#include <QXmlStreamReader>
#include <Qt>

// True for "UniteClip", the widget attributes and the window hints that Qt 5
// removed: an operation given one of them leaves its setting as it was.
bool isRemovedQtName(const QString &name);

// ---- Painting
Qt::TransformationMode strToTransformationMode(const QString &value);
QString TransformationModeToStr(Qt::TransformationMode value);
Qt::Orientation strToOrientation(const QString &value);
QString orientationToStr(Qt::Orientation value);
Qt::ClipOperation strToClipOperation(const QString &value);
QString clipOperationToStr(Qt::ClipOperation value);
Qt::AlignmentFlag strToAlignmentFlag(const QString &value);
QString alignmentFlagToStr(Qt::AlignmentFlag value);
Qt::BrushStyle strToBrushStyle(const QString &value);
QString brushStyleToStr(Qt::BrushStyle value);
Qt::PenStyle strToPenStyle(const QString &value);
QString penStyleToStr(Qt::PenStyle value);
Qt::PenCapStyle strToPenCapStyle(const QString &value);
QString penCapStyleToStr(Qt::PenCapStyle value);
Qt::PenJoinStyle strToPenJoinStyle(const QString &value);
QString penJoinStyleToStr(Qt::PenJoinStyle value);

// ---- Windows and widgets
Qt::WindowType strToWindowType(const QString &value);
QString windowTypeToStr(Qt::WindowType value);
Qt::WindowState strToWindowState(const QString &value);
QString windowStateToStr(Qt::WindowState value);
Qt::WindowModality strToWindowModality(const QString &value);
QString windowModalityToStr(Qt::WindowModality value);
Qt::WidgetAttribute strToWidgetAttribute(const QString &value);
// True when value names an attribute of the table that Qt 5 has (so
// strToWidgetAttribute does not fall back).
bool isWidgetAttributeName(const QString &value);
QString widgetAttributeToStr(Qt::WidgetAttribute value);
Qt::ContextMenuPolicy strToContextMenuPolicy(const QString &value);
QString contextMenuPolicyToStr(Qt::ContextMenuPolicy value);
Qt::FocusPolicy strToFocusPolicy(const QString &value);
QString focusPolicyToStr(Qt::FocusPolicy value);
Qt::FocusReason strToFocusReason(const QString &value);
QString focusReasonToStr(Qt::FocusReason value);
Qt::LayoutDirection strToLayoutDirection(const QString &value);
QString layoutDirectionToStr(Qt::LayoutDirection value);
Qt::CursorShape strToCursorShape(const QString &value);
QString cursorShapeToStr(Qt::CursorShape value);

// ---- Images and gradients
QImage::Format strToQImageFormat(const QString &value);
QString QImageFormatToStr(QImage::Format value);
QGradient::CoordinateMode strToQGradientCoordinateMode(const QString &value);
QString QGradientCoordinateModeToStr(QGradient::CoordinateMode value);
QGradient::Spread strToQGradientSpread(const QString &value);
QString QGradientSpreadToStr(QGradient::Spread value);
QGradient::Type strToQGradientType(const QString &value);
QString QGradientTypeToStr(QGradient::Type value);

// ---- Fonts
QFont::Capitalization strToQFontCapitalization(const QString &value);
QString QFontCapitalizationToStr(QFont::Capitalization value);
QFont::HintingPreference strToQFontHintingPreference(const QString &value);
QString QFontHintingPreferenceToStr(QFont::HintingPreference value);
QFont::SpacingType strToQFontSpacingType(const QString &value);
QString QFontSpacingTypeToStr(QFont::SpacingType value);
// Stretch factors and weights between the named ones write the default name.
QFont::Stretch strToQFontStretch(const QString &value);
QString QFontStretchToStr(QFont::Stretch value);
QFont::Style strToQFontStyle(const QString &value);
QString QFontStyleToStr(QFont::Style value);
QFont::StyleHint strToQFontStyleHint(const QString &value);
QString QFontStyleHintToStr(QFont::StyleHint value);
QFont::Weight strToQFontWeight(const QString &value);
QString QFontWeightToStr(QFont::Weight value);
// The flag part of a style strategy alone: PreferMatch, PreferQuality,
// ForceIntegerMetrics, or 0.
QFont::StyleStrategy strToQFontStyleStrategyFlag(const QString &value);

// ---- Layouts, painter, widget classes, XML reader
QLayout::SizeConstraint strToQLayoutSizeConstraint(const QString &value);
QString QLayoutSizeConstraintToStr(QLayout::SizeConstraint value);
QBoxLayout::Direction strToQBoxLayoutDirection(const QString &value);
QString QBoxLayoutDirectionToStr(QBoxLayout::Direction value);
QPainter::CompositionMode strToQPainterCompositionMode(const QString &value);
QString QPainterCompositionModeToStr(QPainter::CompositionMode value);
QPainter::RenderHint strToQPainterRenderHint(const QString &value);
QString QPainterRenderHintToStr(QPainter::RenderHint value);
// Unknown texts give Fixed, values without a name "Ignored".
QSizePolicy::Policy strToQSizePolicy(const QString &value);
QString QSizePolicyToStr(QSizePolicy::Policy value);
QSlider::TickPosition strToQSliderTickPosition(const QString &value);
QString QSliderTickPositionToStr(QSlider::TickPosition value);
QXmlStreamReader::Error strToQXmlStreamReaderError(const QString &value);
QString QXmlStreamReaderErrorToStr(QXmlStreamReader::Error value);
QXmlStreamReader::ReadElementTextBehaviour strToQXmlStreamReaderReadElementTextBehaviour(const QString &value);
QString QXmlStreamReaderReadElementTextBehaviourToStr(QXmlStreamReader::ReadElementTextBehaviour value);
QXmlStreamReader::TokenType strToQXmlStreamReaderTokenType(const QString &value);
QString QXmlStreamReaderTokenTypeToStr(QXmlStreamReader::TokenType value);

// ---- Flag sets
// "+" sets: an empty text or a single piece goes through the single
// converter (so it may give that converter's default); in two or more pieces
// the unknown ones are skipped. Written in table order; the empty set writes
// the empty text.
Qt::Alignment strToAlignment(const QString &value);
QString alignmentToStr(Qt::Alignment value);
Qt::WindowStates strToWindowStates(const QString &value);
QString windowStatesToStr(Qt::WindowStates value);
QPainter::RenderHints strToQPainterRenderHints(const QString &value);
QString QPainterRenderHintsToStr(QPainter::RenderHints value);
// "Type" or "Type:Hint+Hint"; a single piece is read both as the type and as
// the one hint ("FramelessWindowHint" alone gives Widget with that hint).
Qt::WindowFlags strToWindowFlags(const QString &value);
QString windowFlagsToStr(Qt::WindowFlags value);
// A strategy name with at most one flag name before or after it, joined by "+".
QFont::StyleStrategy strToQFontStyleStrategy(const QString &value);
QString QFontStyleStrategyToStr(QFont::StyleStrategy value);

#endif // ENUMNAMES_H

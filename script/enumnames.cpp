// Single enumerations: each pair searches its table (enumnames_tables_p.h)
// with its two defaults.
#include "enumnames.h"

#include "enumnames_tables_p.h"

using namespace enumnames;

// hasRemovedName is asked of the clip operation, widget attribute and window hint tables only; a
// name found only in other tables gives false.
bool isRemovedQtName(const QString &name)
{
    return hasRemovedName(kClipOperations, name) || hasRemovedName(kWidgetAttributes, name)
        || hasRemovedName(kWindowHints, name);
}

Qt::TransformationMode strToTransformationMode(const QString &value)
{
    // Each reader passes its enumeration's default as the last argument, for a text that names no
    // row; each writer passes the default name as a C string for a value that has no row.
    return valueOf(kTransformationModes, value, Qt::FastTransformation);
}

QString TransformationModeToStr(Qt::TransformationMode value)
{
    // Writes the name of a single value; there is no set form of this enumeration.
    return nameOf(kTransformationModes, value, "FastTransformation");
}

Qt::Orientation strToOrientation(const QString &value)
{
    return valueOf(kOrientations, value, Qt::Horizontal);
}

QString orientationToStr(Qt::Orientation value)
{
    return nameOf(kOrientations, value, "Horizontal");
}

Qt::ClipOperation strToClipOperation(const QString &value)
{
    // A Removed row of kClipOperations such as "UniteClip" names nothing and falls back to
    // ReplaceClip; callers ask isRemovedQtName first so that the current setting is kept instead.
    return valueOf(kClipOperations, value, Qt::ReplaceClip);
}

QString clipOperationToStr(Qt::ClipOperation value)
{
    return nameOf(kClipOperations, value, "ReplaceClip");
}

Qt::AlignmentFlag strToAlignmentFlag(const QString &value)
{
    // strToAlignment sends the empty text and single pieces here, so "" gives AlignLeft rather
    // than an empty alignment.
    return valueOf(kAlignmentFlags, value, Qt::AlignLeft);
}

QString alignmentFlagToStr(Qt::AlignmentFlag value)
{
    // Writes one flag; sets of alignment flags are written by alignmentToStr.
    return nameOf(kAlignmentFlags, value, "AlignLeft");
}

Qt::BrushStyle strToBrushStyle(const QString &value)
{
    return valueOf(kBrushStyles, value, Qt::SolidPattern);
}

QString brushStyleToStr(Qt::BrushStyle value)
{
    return nameOf(kBrushStyles, value, "SolidPattern");
}

Qt::PenStyle strToPenStyle(const QString &value)
{
    return valueOf(kPenStyles, value, Qt::SolidLine);
}

QString penStyleToStr(Qt::PenStyle value)
{
    return nameOf(kPenStyles, value, "SolidLine");
}

Qt::PenCapStyle strToPenCapStyle(const QString &value)
{
    return valueOf(kPenCapStyles, value, Qt::FlatCap);
}

QString penCapStyleToStr(Qt::PenCapStyle value)
{
    return nameOf(kPenCapStyles, value, "FlatCap");
}

Qt::PenJoinStyle strToPenJoinStyle(const QString &value)
{
    return valueOf(kPenJoinStyles, value, Qt::MiterJoin);
}

QString penJoinStyleToStr(Qt::PenJoinStyle value)
{
    return nameOf(kPenJoinStyles, value, "MiterJoin");
}

Qt::WindowType strToWindowType(const QString &value)
{
    // strToWindowFlags reads its type part through this, so an unknown type text gives Widget,
    // which adds no type bits.
    return valueOf(kWindowTypes, value, Qt::Widget);
}

QString windowTypeToStr(Qt::WindowType value)
{
    return nameOf(kWindowTypes, value, "Widget");
}

Qt::WindowState strToWindowState(const QString &value)
{
    // WindowNoState is the empty state, so strToWindowStates("") gives no state through this
    // default.
    return valueOf(kWindowStates, value, Qt::WindowNoState);
}

QString windowStateToStr(Qt::WindowState value)
{
    return nameOf(kWindowStates, value, "WindowNoState");
}

Qt::WindowModality strToWindowModality(const QString &value)
{
    return valueOf(kWindowModalities, value, Qt::NonModal);
}

QString windowModalityToStr(Qt::WindowModality value)
{
    return nameOf(kWindowModalities, value, "NonModal");
}

Qt::WidgetAttribute strToWidgetAttribute(const QString &value)
{
    // A real "WA_Disabled" and an unknown name give the same value here; isWidgetAttributeName
    // tells them apart.
    return valueOf(kWidgetAttributes, value, Qt::WA_Disabled);
}

bool isWidgetAttributeName(const QString &value)
{
    // Linear search that stops at the first row with this name: a Removed row answers false, a row
    // of any other kind true, and no row at all false.
    for (const Row<Qt::WidgetAttribute> &row : kWidgetAttributes) {
        if (value == QLatin1String(row.name))
            return row.kind != Removed;
    }
    return false;
}

QString widgetAttributeToStr(Qt::WidgetAttribute value)
{
    return nameOf(kWidgetAttributes, value, "WA_Disabled");
}

Qt::ContextMenuPolicy strToContextMenuPolicy(const QString &value)
{
    return valueOf(kContextMenuPolicies, value, Qt::NoContextMenu);
}

QString contextMenuPolicyToStr(Qt::ContextMenuPolicy value)
{
    return nameOf(kContextMenuPolicies, value, "NoContextMenu");
}

Qt::FocusPolicy strToFocusPolicy(const QString &value)
{
    // An unknown text gives StrongFocus, not NoFocus.
    return valueOf(kFocusPolicies, value, Qt::StrongFocus);
}

QString focusPolicyToStr(Qt::FocusPolicy value)
{
    return nameOf(kFocusPolicies, value, "StrongFocus");
}

Qt::FocusReason strToFocusReason(const QString &value)
{
    return valueOf(kFocusReasons, value, Qt::OtherFocusReason);
}

QString focusReasonToStr(Qt::FocusReason value)
{
    return nameOf(kFocusReasons, value, "OtherFocusReason");
}

Qt::LayoutDirection strToLayoutDirection(const QString &value)
{
    return valueOf(kLayoutDirections, value, Qt::LayoutDirectionAuto);
}

QString layoutDirectionToStr(Qt::LayoutDirection value)
{
    return nameOf(kLayoutDirections, value, "LayoutDirectionAuto");
}

Qt::CursorShape strToCursorShape(const QString &value)
{
    return valueOf(kCursorShapes, value, Qt::ArrowCursor);
}

QString cursorShapeToStr(Qt::CursorShape value)
{
    return nameOf(kCursorShapes, value, "ArrowCursor");
}

QImage::Format strToQImageFormat(const QString &value)
{
    // An unknown text gives Format_Invalid, so the result is not a usable format.
    return valueOf(kImageFormats, value, QImage::Format_Invalid);
}

QString QImageFormatToStr(QImage::Format value)
{
    return nameOf(kImageFormats, value, "Format_Invalid");
}

QGradient::CoordinateMode strToQGradientCoordinateMode(const QString &value)
{
    return valueOf(kGradientCoordinateModes, value, QGradient::LogicalMode);
}

QString QGradientCoordinateModeToStr(QGradient::CoordinateMode value)
{
    return nameOf(kGradientCoordinateModes, value, "LogicalMode");
}

QGradient::Spread strToQGradientSpread(const QString &value)
{
    return valueOf(kGradientSpreads, value, QGradient::PadSpread);
}

QString QGradientSpreadToStr(QGradient::Spread value)
{
    return nameOf(kGradientSpreads, value, "PadSpread");
}

QGradient::Type strToQGradientType(const QString &value)
{
    return valueOf(kGradientTypes, value, QGradient::LinearGradient);
}

QString QGradientTypeToStr(QGradient::Type value)
{
    return nameOf(kGradientTypes, value, "LinearGradient");
}

QFont::Capitalization strToQFontCapitalization(const QString &value)
{
    return valueOf(kFontCapitalizations, value, QFont::MixedCase);
}

QString QFontCapitalizationToStr(QFont::Capitalization value)
{
    return nameOf(kFontCapitalizations, value, "MixedCase");
}

QFont::HintingPreference strToQFontHintingPreference(const QString &value)
{
    return valueOf(kFontHintingPreferences, value, QFont::PreferDefaultHinting);
}

QString QFontHintingPreferenceToStr(QFont::HintingPreference value)
{
    return nameOf(kFontHintingPreferences, value, "PreferDefaultHinting");
}

QFont::SpacingType strToQFontSpacingType(const QString &value)
{
    return valueOf(kFontSpacingTypes, value, QFont::PercentageSpacing);
}

QString QFontSpacingTypeToStr(QFont::SpacingType value)
{
    return nameOf(kFontSpacingTypes, value, "PercentageSpacing");
}

QFont::Stretch strToQFontStretch(const QString &value)
{
    return valueOf(kFontStretches, value, QFont::Unstretched);
}

QString QFontStretchToStr(QFont::Stretch value)
{
    return nameOf(kFontStretches, value, "Unstretched");
}

QFont::Style strToQFontStyle(const QString &value)
{
    return valueOf(kFontStyles, value, QFont::StyleNormal);
}

QString QFontStyleToStr(QFont::Style value)
{
    return nameOf(kFontStyles, value, "StyleNormal");
}

QFont::StyleHint strToQFontStyleHint(const QString &value)
{
    return valueOf(kFontStyleHints, value, QFont::AnyStyle);
}

QString QFontStyleHintToStr(QFont::StyleHint value)
{
    return nameOf(kFontStyleHints, value, "AnyStyle");
}

QFont::Weight strToQFontWeight(const QString &value)
{
    // Weights between the named ones have no row, and the writer gives "Normal" for them.
    return valueOf(kFontWeights, value, QFont::Normal);
}

QString QFontWeightToStr(QFont::Weight value)
{
    return nameOf(kFontWeights, value, "Normal");
}

QLayout::SizeConstraint strToQLayoutSizeConstraint(const QString &value)
{
    return valueOf(kLayoutSizeConstraints, value, QLayout::SetDefaultConstraint);
}

QString QLayoutSizeConstraintToStr(QLayout::SizeConstraint value)
{
    return nameOf(kLayoutSizeConstraints, value, "SetDefaultConstraint");
}

QBoxLayout::Direction strToQBoxLayoutDirection(const QString &value)
{
    return valueOf(kBoxLayoutDirections, value, QBoxLayout::LeftToRight);
}

QString QBoxLayoutDirectionToStr(QBoxLayout::Direction value)
{
    return nameOf(kBoxLayoutDirections, value, "LeftToRight");
}

QPainter::CompositionMode strToQPainterCompositionMode(const QString &value)
{
    return valueOf(kCompositionModes, value, QPainter::CompositionMode_SourceOver);
}

QString QPainterCompositionModeToStr(QPainter::CompositionMode value)
{
    return nameOf(kCompositionModes, value, "CompositionMode_SourceOver");
}

QPainter::RenderHint strToQPainterRenderHint(const QString &value)
{
    // strToQPainterRenderHints sends "" and single pieces here, so "" gives Antialiasing rather
    // than no hints.
    return valueOf(kRenderHints, value, QPainter::Antialiasing);
}

QString QPainterRenderHintToStr(QPainter::RenderHint value)
{
    return nameOf(kRenderHints, value, "Antialiasing");
}

QSizePolicy::Policy strToQSizePolicy(const QString &value)
{
    // Reading and writing fall back differently here: an unknown text gives Fixed, while a value
    // without a row writes "Ignored".
    return valueOf(kSizePolicies, value, QSizePolicy::Fixed);
}

QString QSizePolicyToStr(QSizePolicy::Policy value)
{
    return nameOf(kSizePolicies, value, "Ignored");
}

QSlider::TickPosition strToQSliderTickPosition(const QString &value)
{
    return valueOf(kSliderTickPositions, value, QSlider::NoTicks);
}

QString QSliderTickPositionToStr(QSlider::TickPosition value)
{
    return nameOf(kSliderTickPositions, value, "NoTicks");
}

QXmlStreamReader::Error strToQXmlStreamReaderError(const QString &value)
{
    return valueOf(kXmlStreamReaderErrors, value, QXmlStreamReader::NoError);
}

QString QXmlStreamReaderErrorToStr(QXmlStreamReader::Error value)
{
    return nameOf(kXmlStreamReaderErrors, value, "NoError");
}

QXmlStreamReader::ReadElementTextBehaviour strToQXmlStreamReaderReadElementTextBehaviour(const QString &value)
{
    // An unknown text gives ErrorOnUnexpectedElement, the behaviour that stops at a nested
    // element.
    return valueOf(kXmlReadElementTextBehaviours, value, QXmlStreamReader::ErrorOnUnexpectedElement);
}

QString QXmlStreamReaderReadElementTextBehaviourToStr(QXmlStreamReader::ReadElementTextBehaviour value)
{
    return nameOf(kXmlReadElementTextBehaviours, value, "ErrorOnUnexpectedElement");
}

QXmlStreamReader::TokenType strToQXmlStreamReaderTokenType(const QString &value)
{
    return valueOf(kXmlTokenTypes, value, QXmlStreamReader::NoToken);
}

QString QXmlStreamReaderTokenTypeToStr(QXmlStreamReader::TokenType value)
{
    return nameOf(kXmlTokenTypes, value, "NoToken");
}

QFont::StyleStrategy strToQFontStyleStrategyFlag(const QString &value)
{
    // The zero default lets strToQFontStyleStrategy test a piece as true or false to learn whether
    // it is a flag; no writer is paired with this reader, since QFontStyleStrategyToStr writes
    // flag names itself.
    return valueOf(kFontStyleStrategyFlags, value, QFont::StyleStrategy(0));
}

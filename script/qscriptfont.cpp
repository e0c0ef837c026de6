/*
 * Makes QFont scriptable by inheriting it, converting its enumerations to and from names through
 * the enumnames helpers. Setters drop input that Qt would assert on or that the text layout could
 * not add up: sizes must be positive, weights lie in 0..99, and spacings must be finite and are
 * clamped by heldSpacing. The raw-mode calls pass straight through with deprecation warnings
 * silenced. fromFile registers a font file and switches the family to it. newScriptFont copies a
 * script font, builds one from family, size, weight and italic, or falls back to the default font.
 */
#include "qscriptfont.h"

#include "enumnames.h"
#include "scriptargs_p.h"

#include <QFontDatabase>
#include <QScriptContext>

#include <cmath>

namespace {

// Qt asserts on weights outside 0..99 (-1: the default weight).
bool validWeight(int weight)
{
    // Used only by the constructor, where -1 selects the default weight; setWeight accepts only
    // 0..99.
    return weight >= -1 && weight <= 99;
}

// Qt keeps spacing in the text layout's 26.6 fixed point (about 2^25 pixels
// either way) and adds it up over a line there, so larger values wrap
// around. Finite values are held to limits under which a line of a couple of
// thousand spaced letters still adds up.
constexpr qreal kMaxSpacing = 16384;          // pixels: absolute letter spacing, word spacing
// Worked check: 2000 letters at 16384 pixels each add up to 32,768,000, still under 2^25 =
// 33,554,432.
constexpr qreal kMaxSpacingPercent = 10000;   // percent: a hundred times a letter's own advance

qreal heldSpacing(qreal value, qreal limit)
{
    // Example: heldSpacing(1e6, 16384) gives 16384 and heldSpacing(-20000, 16384) gives -16384.
    return qBound(-limit, value, limit);
}

} // namespace

QScriptFont::QScriptFont(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptFont::QScriptFont(QScriptEngine *engine, const QFont &font)
    : QFont(font)
    , m_engine(engine)
{
}

// An out-of-range weight such as 150 is replaced by -1 rather than passed to Qt.
QScriptFont::QScriptFont(QScriptEngine *engine, const QString &family, int pointSize, int weight, bool italic)
    : QFont(family, pointSize, validWeight(weight) ? weight : -1, italic)
    , m_engine(engine)
{
}

// Raw mode and raw names are gone from Qt 5; the calls stay for old scripts.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
bool QScriptFont::rawMode() const
{
    return QFont::rawMode();
}

QString QScriptFont::rawName() const
{
    return QFont::rawName();
}

void QScriptFont::setRawMode(bool value)
{
    QFont::setRawMode(value);
}

void QScriptFont::setRawName(const QString &value)
{
    QFont::setRawName(value);
}

QString QScriptFont::lastResortFamily() const
{
    return QFont::lastResortFamily();
}

QString QScriptFont::lastResortFont() const
{
    return QFont::lastResortFont();
}
QT_WARNING_POP

QString QScriptFont::style() const
{
    return QFontStyleToStr(QFont::style());
}

QString QScriptFont::styleStrategy() const
{
    return QFontStyleStrategyToStr(QFont::styleStrategy());
}

QString QScriptFont::styleHint() const
{
    return QFontStyleHintToStr(QFont::styleHint());
}

QString QScriptFont::hintingPreference() const
{
    return QFontHintingPreferenceToStr(QFont::hintingPreference());
}

QString QScriptFont::capitalization() const
{
    return QFontCapitalizationToStr(QFont::capitalization());
}

QString QScriptFont::letterSpacingType() const
{
    return QFont::letterSpacingType() == QFont::AbsoluteSpacing ? QStringLiteral("AbsoluteSpacing")
                                                               : QStringLiteral("PercentageSpacing");
}

void QScriptFont::setPixelSize(int value)
{
    // Zero or negative sizes are ignored, leaving the previous size.
    if (value > 0)
        QFont::setPixelSize(value);
}

void QScriptFont::setPointSize(int value)
{
    if (value > 0)
        QFont::setPointSize(value);
}

void QScriptFont::setWeight(int value)
{
    if (value >= 0 && value <= 99)
        QFont::setWeight(value);
}

void QScriptFont::setPointSizeF(qreal value)
{
    // isDrawable also turns away finite values that are too large, so only reasonable positive
    // sizes reach Qt.
    if (scriptargs::isDrawable(value) && value > 0)
        QFont::setPointSizeF(value);
}

void QScriptFont::setWordSpacing(qreal value)
{
    // Non-finite values are dropped before clamping, so infinity does not become the limit.
    if (std::isfinite(value))
        QFont::setWordSpacing(heldSpacing(value, kMaxSpacing));
}

void QScriptFont::setStyle(const QString &value)
{
    QFont::setStyle(strToQFontStyle(value));
}

void QScriptFont::setStyleStrategy(const QString &value)
{
    QFont::setStyleStrategy(strToQFontStyleStrategy(value));
}

void QScriptFont::setStyleHint(const QString &value)
{
    QFont::setStyleHint(strToQFontStyleHint(value), QFont::PreferDefault);
}

void QScriptFont::setHintingPreference(const QString &value)
{
    QFont::setHintingPreference(strToQFontHintingPreference(value));
}

void QScriptFont::setCapitalization(const QString &value)
{
    QFont::setCapitalization(strToQFontCapitalization(value));
}

void QScriptFont::setLetterSpacing(const QString &type, qreal spacing)
{
    if (!std::isfinite(spacing))
        return;
    // The spacing type picks the limit: for example ("PercentageSpacing", 50000) stores 10000, and
    // ("AbsoluteSpacing", 50000) stores 16384.
    const QFont::SpacingType kind = strToQFontSpacingType(type);
    QFont::setLetterSpacing(kind, heldSpacing(spacing, kind == QFont::PercentageSpacing ? kMaxSpacingPercent
                                                                                         : kMaxSpacing));
}

void QScriptFont::fromFile(const QString &value)
{
    // A negative id means the file did not register.
    const int id = QFontDatabase::addApplicationFont(value);
    if (id < 0)
        return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        QFont::setFamily(families.first());
}

QScriptValue newScriptFont(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    const QScriptValue first = context->argument(0);
    QScriptFont *font = nullptr;
    if (count == 1 && scriptargs::objectOf<QScriptFont>(first)) {
        // The copy is taken through QFont, so the new object shares no state with the source
        // object.
        font = new QScriptFont(engine, QFont(*scriptargs::objectOf<QScriptFont>(first)));
    } else if (count >= 1 && count <= 4 && first.isString()) {
        // Types are checked before any conversion: for example ("Serif", "12") fails because the
        // size is a string, and the default font results rather than Serif.
        const bool fits = (count < 2 || context->argument(1).isNumber())
            && (count < 3 || context->argument(2).isNumber()) && (count < 4 || context->argument(3).isBool());
        if (fits) {
            // Omitted arguments take QFont's defaults: -1 for size and weight, and not italic.
            const int pointSize = count >= 2 ? scriptargs::toInt(context->argument(1)) : -1;
            const int weight = count >= 3 ? scriptargs::toInt(context->argument(2)) : -1;
            const bool italic = count >= 4 && context->argument(3).toBool();
            font = new QScriptFont(engine, first.toString(), pointSize, weight, italic);
        }
    }
    if (!font)
        font = new QScriptFont(engine);
    return scriptargs::wrap(engine, font);
}

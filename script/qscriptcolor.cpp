/*
 * Gives scripts a QColor that is also a QObject. Conversions and darker/lighter return new script
 * colours through color() and leave this one unchanged. Integer setters go straight to QColor,
 * while real-valued setters are first screened by allFinite. newScriptColor picks a constructor
 * from the argument count and kinds.
 */
#include "qscriptcolor.h"

#include "scriptargs_p.h"

#include <cmath>
#include <initializer_list>

namespace {

// NaN and either infinity fail; an empty list passes.
bool allFinite(std::initializer_list<qreal> values)
{
    for (const qreal v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

// Gives opaque black, unlike newScriptColor with no arguments, which gives alpha 0.
QScriptColor::QScriptColor(QScriptEngine *engine)
    : QColor(0, 0, 0, 255)
    , m_engine(engine)
{
}

QScriptColor::QScriptColor(QScriptEngine *engine, const QColor &color)
    : QColor(color)
    , m_engine(engine)
{
}

QScriptColor::QScriptColor(QScriptEngine *engine, QRgb rgb)
    : QColor(rgb)
    , m_engine(engine)
{
}

QScriptColor::QScriptColor(QScriptEngine *engine, int red, int green, int blue, int alpha)
    : m_engine(engine)
{
    QColor::setRgb(red, green, blue, alpha);
}

QScriptValue QScriptColor::color(const QColor &c) const
{
    return scriptargs::wrap(m_engine, new QScriptColor(m_engine, c));
}

QScriptValue QScriptColor::darker(int factor) const
{
    return color(QColor::darker(factor));
}

QScriptValue QScriptColor::lighter(int factor) const
{
    return color(QColor::lighter(factor));
}

QScriptValue QScriptColor::toCmyk() const
{
    return color(QColor::toCmyk());
}

QScriptValue QScriptColor::toHsl() const
{
    return color(QColor::toHsl());
}

QScriptValue QScriptColor::toHsv() const
{
    return color(QColor::toHsv());
}

QScriptValue QScriptColor::toRgb() const
{
    return color(QColor::toRgb());
}

void QScriptColor::setRedF(qreal value)
{
    // Example: setRedF(NaN) leaves red as it was, while a finite out-of-range value still reaches
    // QColor.
    if (allFinite({value}))
        QColor::setRedF(value);
}

void QScriptColor::setGreenF(qreal value)
{
    if (allFinite({value}))
        QColor::setGreenF(value);
}

void QScriptColor::setBlueF(qreal value)
{
    if (allFinite({value}))
        QColor::setBlueF(value);
}

void QScriptColor::setAlphaF(qreal value)
{
    if (allFinite({value}))
        QColor::setAlphaF(value);
}

void QScriptColor::setRgbF(qreal r, qreal g, qreal b, qreal a)
{
    if (allFinite({r, g, b, a}))
        QColor::setRgbF(r, g, b, a);
}

void QScriptColor::setCmykF(qreal c, qreal m, qreal y, qreal k, qreal a)
{
    if (allFinite({c, m, y, k, a}))
        QColor::setCmykF(c, m, y, k, a);
}

void QScriptColor::setHslF(qreal h, qreal s, qreal l, qreal a)
{
    if (allFinite({h, s, l, a}))
        QColor::setHslF(h, s, l, a);
}

void QScriptColor::setHsvF(qreal h, qreal s, qreal v, qreal a)
{
    if (allFinite({h, s, v, a}))
        QColor::setHsvF(h, s, v, a);
}

QScriptValue newScriptColor(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    QScriptColor *color = nullptr;
    if (count == 1 && scriptargs::objectOf<QScriptColor>(context->argument(0))) {
        color = new QScriptColor(engine, *scriptargs::objectOf<QScriptColor>(context->argument(0)));
    } else if (count == 1 && context->argument(0).isNumber()) {
        // toUInt32 wraps negatives round, so -1 becomes 0xFFFFFFFF, which is opaque white.
        // 0x80FF0000 gives opaque red because the alpha byte is dropped.
        color = new QScriptColor(engine, static_cast<QRgb>(context->argument(0).toUInt32()));
    } else {
        int c[4] = {0, 0, 0, 0};
        // Missing, extra and non-number arguments leave 0. For example, ("x", 10, 20) gives red 0,
        // green 10, blue 20 and alpha 0.
        for (int i = 0; i < 4 && i < count; ++i) {
            if (context->argument(i).isNumber())
                c[i] = scriptargs::toInt(context->argument(i));
        }
        color = new QScriptColor(engine, c[0], c[1], c[2], c[3]);
    }
    return scriptargs::wrap(engine, color);
}

/*
 * Helpers the script gradient classes share. The coordinate mode and spread cross to scripts as
 * names through the enumnames converters. Colour stops and points are checked before they reach
 * QGradient. newValue copies a native gradient into a new script object of the matching class,
 * wrapped with script ownership.
 */
#include "scriptgradient_p.h"

#include "enumnames.h"
#include "qscriptcolor.h"
#include "qscriptconicalgradient.h"
#include "qscriptlineargradient.h"
#include "qscriptradialgradient.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

namespace scriptgradient {

QString coordinateMode(const QGradient &gradient)
{
    return QGradientCoordinateModeToStr(gradient.coordinateMode());
}

QString spread(const QGradient &gradient)
{
    return QGradientSpreadToStr(gradient.spread());
}

void setCoordinateMode(QGradient &gradient, const QString &value)
{
    gradient.setCoordinateMode(strToQGradientCoordinateMode(value));
}

void setSpread(QGradient &gradient, const QString &value)
{
    gradient.setSpread(strToQGradientSpread(value));
}

void setColorAt(QGradient &gradient, qreal pos, const QScriptValue &color)
{
    // Written as a negation so that NaN is refused too.
    if (!(pos >= 0.0 && pos <= 1.0))
        return;
    const QScriptColor *c = scriptargs::objectOf<QScriptColor>(color);
    // A value that wraps no QScriptColor, or whose object is gone, gives an invalid QColor.
    gradient.setColorAt(pos, c ? QColor(*c) : QColor());
}

bool drawablePoint(const QScriptValue &value, QPointF *point)
{
    QPointF p;
    // Either precision of point is read; on failure *point keeps its old value.
    if (!QScriptValueToPointF(value, p) || !scriptargs::isDrawable(p))
        return false;
    *point = p;
    return true;
}

QScriptValue newValue(QScriptEngine *engine, const QGradient *gradient)
{
    // No gradient answers the script null, not an empty object.
    if (!gradient)
        return QScriptValue::NullValue;
    // The type tag tells which subclass the gradient is, so each cast copies the matching one.
    switch (gradient->type()) {
    case QGradient::LinearGradient:
        return scriptargs::wrap(engine, new QScriptLinearGradient(
                                            engine, *static_cast<const QLinearGradient *>(gradient)));
    case QGradient::RadialGradient:
        return scriptargs::wrap(engine, new QScriptRadialGradient(
                                            engine, *static_cast<const QRadialGradient *>(gradient)));
    case QGradient::ConicalGradient:
        return scriptargs::wrap(engine, new QScriptConicalGradient(
                                            engine, *static_cast<const QConicalGradient *>(gradient)));
    // NoGradient and any other type answer null.
    default:
        return QScriptValue::NullValue;
    }
}

} // namespace scriptgradient

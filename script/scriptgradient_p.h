// What the three script gradient classes share: the common methods on their
// QGradient part, the checked point and number arguments, and a new script
// gradient of the right class for a QGradient. Private to script/.
#ifndef SCRIPTGRADIENT_P_H
#define SCRIPTGRADIENT_P_H

#include <QGradient>
#include <QPointF>
#include <QScriptValue>
#include <QString>

class QScriptEngine;

namespace scriptgradient {

QString coordinateMode(const QGradient &gradient);
QString spread(const QGradient &gradient);
void setCoordinateMode(QGradient &gradient, const QString &value);
void setSpread(QGradient &gradient, const QString &value);
// A stop at pos in [0, 1] (NaN refused); a value that is no QScriptColor
// gives the stop an invalid colour.
void setColorAt(QGradient &gradient, qreal pos, const QScriptValue &color);

// A point argument (either precision) whose coordinates may be drawn.
bool drawablePoint(const QScriptValue &value, QPointF *point);

// A new QScriptLinearGradient, QScriptRadialGradient or QScriptConicalGradient
// holding a copy of gradient, by its type; null for anything else.
QScriptValue newValue(QScriptEngine *engine, const QGradient *gradient);

} // namespace scriptgradient

#endif // SCRIPTGRADIENT_P_H

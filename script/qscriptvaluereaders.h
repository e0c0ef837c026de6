// Readers of untyped script arguments as points and rectangles, for every
// script class and for native code that receives script values.
#ifndef QSCRIPTVALUEREADERS_H
#define QSCRIPTVALUEREADERS_H

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

class QScriptValue;

// Each accepts a wrapped object of its own precision first, then of the other
// precision, and answers true with the output written; anything else (numbers,
// strings, plain objects with x and y, other classes, null) answers false and
// leaves the output untouched.
//
// The integer readers round a real point or rectangle half upwards
// (2.5 -> 3, -2.5 -> -2), rectangles by x, y, width and height; they refuse
// values that are not finite or that leave the 32-bit range.
bool QScriptValueToPoint(const QScriptValue &value, QPoint &point);
bool QScriptValueToPointF(const QScriptValue &value, QPointF &point);
bool QScriptValueToRect(const QScriptValue &value, QRect &rect);
bool QScriptValueToRectF(const QScriptValue &value, QRectF &rect);

#endif // QSCRIPTVALUEREADERS_H

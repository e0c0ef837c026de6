// The pool's drawing: pens with flat caps and miter joins, as every outline of
// the pool's widgets and styles is drawn. Private to the pool library.
#ifndef POOLPEN_P_H
#define POOLPEN_P_H

#include <QColor>
#include <QPen>

inline QPen flatPen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

#endif // POOLPEN_P_H

/*
 * Draws one panel bar into p: a vertical gradient, a dot pattern of white at alpha 10 of 255, a
 * one-pixel cosmetic edge line, then a dark frame drawn with no fill.
 */
#include "panelbar.h"

#include <QLinearGradient>
#include <QPainter>

void paintPanelBar(QPainter &p, int w, int h, const QColor &top, const QColor &bottom, const QColor &edge,
                   bool edgeOnTop)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r(0, 0, w - 1, h - 1);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(r, gradient);
    p.fillRect(r, QBrush(QColor(255, 255, 255, 10), Qt::Dense5Pattern));
    QPen pen(edge);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // A bar of height 20 gets its edge on row 0 when edgeOnTop, else on row 19.
    const int edgeY = edgeOnTop ? 0 : h - 1;
    p.drawLine(QPointF(0, edgeY), QPointF(w - 1, edgeY));
    // The frame's side along the edge lies one row outside the bar.
    pen.setColor(QColor(25, 25, 25));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The rectangle is h tall, so with edgeOnTop it spans rows -1 to h-1, and otherwise 0 to h.
    p.drawRect(QRectF(0, edgeOnTop ? -1 : 0, w - 1, h));
}

/*
 * Paints the status strip: a vertical gradient from (50,50,50) down to (30,30,30) under a faint
 * dot pattern, a lighter line along the top row, and a dark frame. sizeHint gives the current
 * size, so a layout keeps whatever size the strip was given.
 */
#include "cvgwebcontrolstatusbox.h"

#include "cvgwebcontrol.h"

#include <QLinearGradient>
#include <QPainter>

CVGWebControlStatusBox::CVGWebControlStatusBox(CVGWebControl *control)
    : QWidget(control)
    , m_control(control)
{
}

QSize CVGWebControlStatusBox::sizeHint() const
{
    return size();
}

void CVGWebControlStatusBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // One pixel short on each side, so the cosmetic lines fall on the last row and column inside
    // the widget.
    const QRectF r(0, 0, w - 1, h - 1);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(50, 50, 50));
    gradient.setColorAt(1, QColor(30, 30, 30));
    p.fillRect(r, gradient);
    p.fillRect(r, QBrush(QColor(255, 255, 255, 10), Qt::Dense5Pattern));
    QPen pen(QColor(70, 70, 70));
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawLine(QPointF(0, 0), QPointF(w - 1, 0));
    pen.setColor(QColor(25, 25, 25));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The frame starts one row above the widget, so its top side is clipped away and only its
    // sides and bottom row show.
    p.drawRect(QRectF(0, -1, w - 1, h));
}

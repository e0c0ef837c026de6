/*
 * Paints the tool boxes' sliders as a dark rounded groove with a round 10-pixel knob, whatever
 * control is asked for. A proxy over the Windows style supplies the groove and handle rectangles,
 * so metrics and hit testing stay that style's. The groove is filled with a gradient and edged by
 * two faint lines. The knob is centred on the handle rectangle, whatever the handle's size.
 */
#include "cvgsliderstyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionComplex>

namespace {
QPen flatPen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}
} // namespace

CVGSliderStyle::CVGSliderStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
}

void CVGSliderStyle::drawComplexControl(ComplexControl, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    if (!option || !painter)
        return;
    const QRect g = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
    const QRect h = subControlRect(CC_Slider, option, SC_SliderHandle, widget);

    painter->save();
    painter->setPen(flatPen(Qt::black, 1));

    painter->setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient groove(0, 0, 0, 10);
    groove.setColorAt(0, QColor(26, 26, 26));
    groove.setColorAt(1, QColor(36, 36, 36));
    QPainterPath groovePath;
    // The groove is inset by one pixel on each side, with corners of radius 5.
    groovePath.addRoundedRect(QRectF(g.left() + 1, g.top() + 1, g.width() - 2, g.height() - 2), 5, 5);
    painter->fillPath(groovePath, groove);

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(flatPen(QColor(255, 255, 255, 15), 1));
    // A faint light line near the bottom and a faint dark one near the top, each inset three
    // pixels from the ends.
    painter->drawLine(g.left() + 3, g.bottom() - 1, g.right() - 3, g.bottom() - 1);
    painter->setPen(flatPen(QColor(20, 20, 20, 15), 1));
    painter->drawLine(g.left() + 3, g.top() + 1, g.right() - 3, g.top() + 1);

    // A fixed 10-pixel knob, whatever the base style's handle size.
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Example: a handle spanning x 20..29 gives cx 25, so the knob covers x 20..30.
    const int cx = (h.left() + 1 + h.right() + 1) / 2;
    const int cy = (h.top() + 1 + h.bottom() + 1) / 2;
    QLinearGradient knob(0, 0, 0, 10);
    knob.setColorAt(0, QColor(50, 50, 50));
    knob.setColorAt(1, QColor(70, 70, 70));
    QPainterPath knobPath;
    knobPath.addEllipse(QRectF(cx - 5, cy - 5, 10, 10));
    painter->fillPath(knobPath, knob);
    painter->setPen(flatPen(QColor(100, 100, 100), 2));
    painter->setBrush(Qt::NoBrush);
    // A 10-by-10 ring drawn with a 2-pixel pen over the filled knob.
    painter->drawEllipse(QRect(QPoint(cx - 5, cy - 5), QPoint(cx + 4, cy + 4)));
    painter->restore();
}

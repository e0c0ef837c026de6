/*
 * Paints the pool's scroll bars dark, whatever control is asked for. The arrow areas and the
 * groove are filled with the background colour. A rounded track is drawn along the groove, and a
 * rounded knob is drawn over the slider's rectangle. A faint highlight line is drawn along the
 * knob's top or left edge. Every rectangle comes from `QCommonStyle`'s `subControlRect`, so the
 * look changes while sizes and hit testing stay the base style's.
 */
#include "cvgscrollstyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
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

CVGScrollStyle::CVGScrollStyle() = default;

void CVGScrollStyle::drawComplexControl(ComplexControl, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    if (!option || !painter)
        return;
    const QColor background(51, 51, 51);
    const QRect add = subControlRect(CC_ScrollBar, option, SC_ScrollBarAddLine, widget);
    const QRect sub = subControlRect(CC_ScrollBar, option, SC_ScrollBarSubLine, widget);
    const QRect g = subControlRect(CC_ScrollBar, option, SC_ScrollBarGroove, widget);
    const QRect s = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);

    painter->save();
    // Filling the add-line and sub-line areas with the background hides the arrow buttons.
    painter->fillRect(add, background);
    painter->fillRect(sub, background);
    painter->fillRect(g, background);

    // A square groove counts as vertical.
    const bool horizontal = g.width() > g.height();
    QRect track;
    QRect knob;
    QLinearGradient trackGradient;
    QLinearGradient knobGradient;
    if (horizontal) {
        // The track is 10 pixels thick and reaches one pixel past each end of the groove; the knob
        // is 8 pixels thick. Example: for a horizontal groove 16 pixels high, the track spans y
        // 3..12 and the knob y 4..11.
        track = QRect(QPoint(g.left() - 1, g.height() / 2 - 5), QPoint(g.right() + 1, g.height() / 2 + 4));
        knob = QRect(QPoint(s.left(), s.height() / 2 - 4), QPoint(s.right(), s.height() / 2 + 3));
        trackGradient = QLinearGradient(0, 0, 0, 10);
        knobGradient = QLinearGradient(0, 0, 0, 20);
    } else {
        track = QRect(QPoint(g.width() / 2 - 5, g.top() - 1), QPoint(g.width() / 2 + 4, g.bottom() + 1));
        knob = QRect(QPoint(s.width() / 2 - 4, s.top()), QPoint(s.width() / 2 + 3, s.bottom()));
        trackGradient = QLinearGradient(0, 0, 10, 0);
        knobGradient = QLinearGradient(0, 0, 20, 0);
    }
    trackGradient.setColorAt(0, QColor(26, 26, 26));
    trackGradient.setColorAt(1, QColor(40, 40, 40));
    knobGradient.setColorAt(0, QColor(74, 74, 74));
    knobGradient.setColorAt(1, QColor(56, 56, 56));

    // The outline is drawn without antialiasing, before the antialiased fills that are painted
    // over it.
    painter->setPen(flatPen(QColor(60, 60, 60), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(track.left(), track.top(), track.width(), track.height()), 5, 5);

    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(track), 5, 5);
    painter->fillPath(trackPath, trackGradient);
    QPainterPath knobPath;
    knobPath.addRoundedRect(QRectF(knob), 5, 5);
    painter->fillPath(knobPath, knobGradient);

    painter->setRenderHint(QPainter::Antialiasing, false);
    // A nearly transparent white line along the knob's top edge (horizontal) or left edge
    // (vertical).
    painter->setPen(flatPen(QColor(255, 255, 255, 20), 1));
    if (horizontal)
        painter->drawLine(knob.left() + 2, knob.top(), knob.right() - 1, knob.top());
    else
        painter->drawLine(knob.left(), knob.top(), knob.left(), knob.bottom());
    // Undoes the pen, brush and render-hint changes made on the shared painter.
    painter->restore();
}

/*
 * Paints one state button entirely by hand, choosing one of four colour sets by whether it is the
 * close button and whether the pointer is over it. Enter and leave events flip the hover flag and
 * schedule a repaint, so the face switches to the hover colours while the pointer is over it.
 * Painting goes from back to front: two gradient fills, two one-pixel rounded outlines, then the
 * glyph as a wide dark stroke under a narrow light one.
 */
#include "cvgwindowstatebtn.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Face colours: upper gradient (1, 2), lower gradient (3, 4).
struct Face
{
    QRgb c1, c2, c3, c4;
};

const Face kCloseNormal = {qRgb(233, 169, 156), qRgb(233, 169, 135), qRgb(184, 67, 44), qRgb(210, 126, 111)};
const Face kCloseHovered = {qRgb(252, 200, 191), qRgb(250, 169, 154), qRgb(212, 47, 10), qRgb(229, 147, 78)};
const Face kOtherNormal = {qRgb(195, 212, 231), qRgb(190, 211, 232), qRgb(152, 177, 204), qRgb(183, 208, 233)};
const Face kOtherHovered = {qRgb(170, 213, 243), qRgb(129, 192, 234), qRgb(45, 115, 163), qRgb(36, 198, 235)};

// Flat caps and miter joins make strokes stop exactly at their end points and give rectangles
// square corners, which the glyph insets rely on.
QPen glyphPen(const QColor &color, int width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

CVGWindowStateBtn::CVGWindowStateBtn(Kind kind, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind)
{
}

CVGWindowStateBtn::~CVGWindowStateBtn() = default;

void CVGWindowStateBtn::enterEvent(QEvent *event)
{
    Q_UNUSED(event);
    m_hovered = true;
    update();
}

void CVGWindowStateBtn::leaveEvent(QEvent *event)
{
    Q_UNUSED(event);
    m_hovered = false;
    update();
}

void CVGWindowStateBtn::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int w = width();
    const int h = height();
    // The centre is rounded down: for the 32 x 18 buttons of the strip, cx is 15 and cy is 8.
    const int cx = (w - 1) / 2;
    const int cy = (h - 1) / 2;
    const Face &face = m_kind == Close ? (m_hovered ? kCloseHovered : kCloseNormal)
                                       : (m_hovered ? kOtherHovered : kOtherNormal);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);

    QLinearGradient upper(2, 2, 2, h / 2 + 1);
    upper.setColorAt(0, QColor(face.c1));
    upper.setColorAt(1, QColor(face.c2));
    p.fillRect(QRect(QPoint(2, 2), QPoint(w - 2, h / 2 + 1)), upper);
    QLinearGradient lower(2, h / 2, 2, 2 * (h / 2) - 2);
    lower.setColorAt(0, QColor(face.c3));
    lower.setColorAt(1, QColor(face.c4));
    // The lower fill starts at h / 2 and is painted second, so it covers the last rows of the
    // upper one; for h = 18 the upper spans rows 2 to 10 and the lower rows 9 to 16.
    p.fillRect(QRect(QPoint(2, h / 2), QPoint(w - 2, 2 * (h / 2) - 2)), lower);

    p.setPen(glyphPen(QColor(0, 0, 0, 80), 1));
    p.drawRoundedRect(QRect(1, 1, w - 2, h - 2), 2, 2, Qt::AbsoluteSize);
    p.setPen(glyphPen(QColor(255, 255, 255, 70), 1));
    p.drawRoundedRect(QRect(2, 2, w - 4, h - 4), 2, 2, Qt::AbsoluteSize);

    // The glyph: a wide dark stroke, then a narrow light one on top.
    const QColor dark(80, 80, 80, 150);
    const QColor light(230, 230, 230);
    switch (m_kind) {
    case Close:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(glyphPen(dark, 4));
        p.drawLine(cx - 2, cy - 2, cx + 6, cy + 6);
        p.drawLine(cx + 6, cy - 2, cx - 2, cy + 6);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(glyphPen(light, 2));
        p.drawLine(cx - 2, cy - 2, cx + 5, cy + 5);
        p.drawLine(cx + 5, cy - 2, cx - 2, cy + 5);
        break;
    case Maximize: {
        const QRect box(QPoint(cx - 3, cy - 2), QPoint(cx + 5, cy + 4));
        p.setPen(glyphPen(dark, 4));
        p.drawRect(box);
        p.setPen(glyphPen(light, 2));
        p.drawRect(box);
        break;
    }
    default:
        p.setPen(glyphPen(dark, 5));
        p.drawLine(cx - 4, cy + 4, cx + 8, cy + 4);
        p.setPen(glyphPen(light, 3));
        // The light bar is one pixel shorter at each end, so the dark stroke shows as a rim around
        // it.
        p.drawLine(cx - 3, cy + 4, cx + 7, cy + 4);
        break;
    }
}

/*
 * Paints and moves one sheet's tab in the tool box. A press reports a click to the tool box. A
 * horizontal drag of 10 pixels or more moves the tab with the pointer and reports each move. On
 * release the tab glides back to `mainPos`, the slot set through setMainPos, with a 500 ms
 * out-expo animation. The tool box, which lays out the tabs, is told when a tab is added, made
 * current or deleted. Only `kind` 0 can be dragged, and `kind` 1 paints a plus sign instead of the
 * caption.
 */
#include "cvgitemviewsheetbtn.h"

#include "cvgitemview.h"
#include "cvgitemviewscene.h"
#include "cvgitemviewtoolbox.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
QPen flatPen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}
// Horizontal centre, top and vertical centre: the text is centred.
constexpr int kTextFlags = 164;
} // namespace

CVGItemViewSheetBtnAnim::CVGItemViewSheetBtnAnim(CVGItemViewSheetBtn *button)
    : btn(button)
{
    setDuration(500);
    setEasingCurve(QEasingCurve::OutExpo);
}

void CVGItemViewSheetBtnAnim::updateCurrentValue(const QVariant &value)
{
    const QPoint p = value.toPoint();
    btn->move(p);
    // The glide ends once x reaches `mainPos`, and `animating` is cleared for the tool box.
    if (p.x() == btn->mainPos) {
        stop();
        btn->animating = false;
    }
}

CVGItemViewSheetBtn::CVGItemViewSheetBtn(CVGItemViewScene *owner, CVGItemViewToolBox *box)
    : QWidget(box)
    , scene(owner)
    , toolBox(box)
    , anim(std::make_unique<CVGItemViewSheetBtnAnim>(this))
    , font(QStringLiteral("Arial"))
    , caption(QString::fromUtf8("Фото"))
{
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setCursor(Qt::PointingHandCursor);
    setGeometry(0, 0, 60, 22);
}

CVGItemViewSheetBtn::~CVGItemViewSheetBtn()
{
    anim->stop();
}

QSize CVGItemViewSheetBtn::sizeHint() const
{
    return size();
}

void CVGItemViewSheetBtn::animPos()
{
    // No glide starts when the tab already sits at `mainPos`; the glide keeps the current y.
    if (!anim || mainPos == x())
        return;
    anim->stop();
    anim->setStartValue(pos());
    anim->setEndValue(QPoint(mainPos, y()));
    animating = true;
    anim->start();
}

void CVGItemViewSheetBtn::setMainPos(int value)
{
    mainPos = value;
    animPos();
}

void CVGItemViewSheetBtn::setActive(bool value)
{
    active = value;
    update();
}

void CVGItemViewSheetBtn::setParent(CVGItemViewToolBox *box)
{
    toolBox = box;
    QWidget::setParent(box);
    // Shows the tab again, since delEvent hides it.
    setVisible(true);
}

void CVGItemViewSheetBtn::addEvent()
{
    if (toolBox)
        toolBox->btnAddEvent(this);
}

void CVGItemViewSheetBtn::setCurrentEvent()
{
    if (toolBox)
        toolBox->btnSetCurrentEvent(this);
}

void CVGItemViewSheetBtn::delEvent()
{
    setVisible(false);
    if (toolBox)
        toolBox->btnDelEvent(this);
}

void CVGItemViewSheetBtn::mousePressEvent(QMouseEvent *event)
{
    pressPos = event->pos();
    if (!toolBox)
        return;
    armed = true;
    toolBox->btnClickEvent(this);
}

void CVGItemViewSheetBtn::mouseMoveEvent(QMouseEvent *event)
{
    if (kind != 0 || !armed || !toolBox)
        return;
    if (!dragging) {
        // Example: a press at x 20 does nothing until the pointer reaches x 30 or x 10.
        if (std::abs(event->pos().x() - pressPos.x()) < 10)
            return;
        dragging = true;
    }
    const QPoint inBox = mapToParent(event->pos());
    // The tab keeps the grab point under the pointer, because its left edge is the pointer's x in
    // the tool box minus the press x. Its y stays fixed.
    move(inBox.x() - pressPos.x(), y());
    toolBox->btnMoveEvent(this);
}

void CVGItemViewSheetBtn::mouseReleaseEvent(QMouseEvent *)
{
    armed = true;
    dragging = false;
    animPos();
}

void CVGItemViewSheetBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The text keeps off the bottom 5 pixels, which hold the active tab's triangle.
    const QRect r(0, 0, width(), height() - 5);
    // A faint light frame one pixel lower under a dark frame gives an inset edge.
    auto frames = [&]() {
        p.setBrush(Qt::NoBrush);
        p.setPen(flatPen(QColor(255, 255, 255, 10), 1));
        p.drawRect(QRect(QPoint(0, 1), QPoint(width() - 2, height() - 6)));
        p.setPen(flatPen(QColor(18, 18, 18), 1));
        p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 7)));
    };
    // A dark copy of the text one pixel down under the grey text gives an engraved look.
    auto engraved = [&](const QString &text) {
        p.setPen(flatPen(QColor(10, 10, 10), 1));
        p.drawText(r.translated(0, 1), kTextFlags, text);
        p.setPen(flatPen(QColor(153, 153, 153), 1));
        p.drawText(r, kTextFlags, text);
    };
    if (kind == 1) {
        p.setRenderHint(QPainter::Antialiasing, false);
        frames();
        engraved(QStringLiteral("+"));
        return;
    }
    if (active) {
        // Centres the triangle. For example, a 60 by 22 tab gives c = 28 and b = 16, so the
        // triangle spans x 28 to 36 with its tip at (32, 20).
        const int c = width() / 2 - 2;
        const int b = height() - 6;
        QPainterPath triangle;
        triangle.moveTo(c, b);
        triangle.lineTo(c + 4, b + 4);
        triangle.lineTo(c + 8, b);
        triangle.lineTo(c, b);
        p.setPen(flatPen(QColor(18, 18, 18), 2));
        p.drawPath(triangle);
        // The fill and the frames stay crisp without antialiasing. The triangle is filled after
        // them, with antialiasing, so it joins the filled tab.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 7)), QColor(198, 38, 144));
        frames();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(triangle, QColor(198, 38, 144));
        p.setPen(flatPen(Qt::white, 1));
        p.drawText(r, kTextFlags, caption);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    frames();
    engraved(caption);
}

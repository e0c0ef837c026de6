/*
 * The panel's drag bar. A press records the grab point, each move turns the pointer's root y into
 * a panel offset, and the release expands or reduces the panel depending on which half of the root
 * the pointer ended in. A double click toggles between expanded and reduced, and its flag keeps
 * the release that follows from choosing a second time. Painting matches the status strip, with
 * the edge on the bottom, and draws the network indicator dimmed when offline.
 */
#include "cvgwebcontroltoolbox.h"

#include "cvgwebcontrol.h"
#include "cvgwebcontrolanim.h"
#include "shellresources.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

CVGWebControlToolBox::CVGWebControlToolBox(CVGWebControl *control)
    : QWidget(control)
    , m_control(control)
{
    ensureShellResources();
    m_indicator.load(QStringLiteral(":/Resources/ind5.png"));
}

QSize CVGWebControlToolBox::sizeHint() const
{
    return size();
}

int CVGWebControlToolBox::rootY(const QPoint &pos) const
{
    const QPoint inPanel = mapTo(m_control, pos);
    QWidget *root = m_control->parentWidget();
    // Without a parent the panel's own coordinates serve as the root's.
    return root ? m_control->mapToParent(inPanel).y() : inPanel.y();
}

void CVGWebControlToolBox::mousePressEvent(QMouseEvent *event)
{
    if (m_control->isLocked())
        return;
    m_pressed = true;
    m_pressPos = event->pos();
    // Stops any slide, so only the drag moves the panel from here on.
    m_control->slideAnimation()->stop();
}

void CVGWebControlToolBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !m_control->parentWidget() || m_control->isLocked())
        return;
    const int y = rootY(event->pos());
    // The bar keeps its grab point under the pointer: with a base top of 400, a grab at row 5 and
    // the pointer at root y 305, the offset is 400 - 305 + 5 = 100.
    m_control->applyOffset(m_control->baseGeometry().top() - y + m_pressPos.y());
}

void CVGWebControlToolBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    // Qt sends press, release, double click, release; the flag set by the double click makes this
    // second release do nothing.
    if (m_doubleClicked) {
        m_doubleClicked = false;
        return;
    }
    if (m_control->isLocked())
        return;
    const QWidget *root = m_control->parentWidget();
    const int height = root ? root->height() : m_control->height();
    // Above the root's middle expands: in a 600-row root, y 250 expands while y 300 reduces.
    if (rootY(event->pos()) < height / 2)
        m_control->expand();
    else
        m_control->reduce();
}

void CVGWebControlToolBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_doubleClicked = true;
    if (m_control->isLocked())
        return;
    if (m_control->state() == CVGWebControl::StateExpanded)
        m_control->reduce();
    else
        m_control->expand();
}

void CVGWebControlToolBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r(0, 0, w - 1, h - 1);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(80, 80, 80));
    gradient.setColorAt(1, QColor(50, 50, 50));
    p.fillRect(r, gradient);
    p.fillRect(r, QBrush(QColor(255, 255, 255, 10), Qt::Dense5Pattern));
    QPen pen(QColor(40, 40, 40));
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawLine(QPointF(0, h - 1), QPointF(w - 1, h - 1));
    pen.setColor(QColor(25, 25, 25));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, w - 1, h));
    // The indicator sits 21 pixels in from the right edge and 3 down, drawn at 0.7 opacity online
    // and 0.2 offline.
    p.setOpacity(m_control->isOnline() ? 0.7 : 0.2);
    p.drawImage(QPoint(w - 21, 3), m_indicator);
}

/*
 * Resizes the main window from one of its eight edge pieces. Each piece takes its size policy and
 * cursor from a table indexed by its location, so the table's rows must follow the VGWFLocation
 * order. A press hides the content and flags the window so it paints its own face. Each
 * left-button move recomputes the window geometry from the global cursor position, and the release
 * shows the content again, re-places it and repaints. Moves are ignored while the window is
 * maximized in either sense.
 */
#include "cvgwindowframe.h"

#include "cvgmainwindow.h"

#include <QMouseEvent>

namespace {

struct PieceLook
{
    QSizePolicy::Policy horizontal;
    QSizePolicy::Policy vertical;
    Qt::CursorShape cursor;
};

const PieceLook kLooks[8] = {
    {QSizePolicy::Expanding, QSizePolicy::Fixed, Qt::SizeVerCursor},  // top
    {QSizePolicy::Expanding, QSizePolicy::Fixed, Qt::SizeVerCursor},  // bottom
    {QSizePolicy::Fixed, QSizePolicy::Expanding, Qt::SizeHorCursor},  // left
    {QSizePolicy::Fixed, QSizePolicy::Expanding, Qt::SizeHorCursor},  // right
    {QSizePolicy::Fixed, QSizePolicy::Fixed, Qt::SizeFDiagCursor},    // top-left
    {QSizePolicy::Fixed, QSizePolicy::Fixed, Qt::SizeBDiagCursor},    // top-right
    {QSizePolicy::Fixed, QSizePolicy::Fixed, Qt::SizeBDiagCursor},    // bottom-left
    {QSizePolicy::Fixed, QSizePolicy::Fixed, Qt::SizeFDiagCursor},    // bottom-right
};

const int kFrameMetric = 5;  // initial side of every piece, pixels

} // namespace

CVGWindowFrame::CVGWindowFrame(QWidget *parent, CVGMainWindow *mainWindow, VGWFLocation location)
    : QWidget(parent), m_mainWindow(mainWindow), m_isCorner(location >= VGWFTopLeft), m_location(location)
{
    const PieceLook &look = kLooks[location];
    setSizePolicy(look.horizontal, look.vertical);
    setCursor(look.cursor);
    resize(kFrameMetric, kFrameMetric);
}

CVGWindowFrame::~CVGWindowFrame() = default;

QSize CVGWindowFrame::sizeHint() const
{
    return size();
}

void CVGWindowFrame::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    m_mainWindow->setContentShown(false);
    if (QWidget *content = m_mainWindow->content())
        content->hide();
    m_mainWindow->repaint();  // the window's own face shows while the drag lasts
}

void CVGWindowFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_mainWindow->isAnyMaximized())
        return;

    const QRect g = m_mainWindow->geometry();
    const int gx = event->globalPos().x();
    const int gy = event->globalPos().y();
    int left = g.x();
    int top = g.y();
    int w = g.width();
    int h = g.height();

    const bool topRule = m_location == VGWFTop || m_location == VGWFTopLeft || m_location == VGWFTopRight;
    const bool bottomRule =
        m_location == VGWFBottom || m_location == VGWFBottomLeft || m_location == VGWFBottomRight;
    const bool leftRule = m_location == VGWFLeft || m_location == VGWFTopLeft || m_location == VGWFBottomLeft;
    const bool rightRule =
        m_location == VGWFRight || m_location == VGWFTopRight || m_location == VGWFBottomRight;

    // Sides that move take the cursor position itself, and the opposite side keeps its place. For
    // the top-left corner, with geometry (100, 100, 980, 500) and the cursor at (90, 120), the
    // height becomes 500 + 100 - 120 = 480 with top 120, and the width becomes 980 + 100 - 90 =
    // 990 with left 90. The height is under a 500 minimum, so that axis reverts and the result is
    // (90, 100, 990, 500).
    if (topRule) {
        h += top - gy;
        top = gy;
    }
    if (bottomRule)
        h = gy - top;
    if (leftRule) {
        w += left - gx;
        left = gx;
    }
    if (rightRule)
        w = gx - left;

    // Below the minimum a side stays where it was.
    if (w < m_mainWindow->minimumWidth()) {
        left = g.x();
        w = g.width();
    }
    if (h < m_mainWindow->minimumHeight()) {
        top = g.y();
        h = g.height();
    }
    m_mainWindow->setGeometry(left, top, w, h);
}

void CVGWindowFrame::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (QWidget *content = m_mainWindow->content())
        content->show();
    m_mainWindow->setContentShown(true);
    // Placed before the repaint so the content fills the size the drag ended at.
    m_mainWindow->updateContentGeometry();
    m_mainWindow->repaint();
}

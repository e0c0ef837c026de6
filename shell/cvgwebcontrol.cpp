/*
 * Builds and places the sliding web panel. The constructor makes the web view, page, tool box,
 * status box, parser and slide animation, and wires the view's load signals and the frame's
 * window-object signal to this panel. Base rectangle, offset and state are shared by every
 * placement method: setBaseGeometry always calls calcGeometry, while applyOffset and reduce call
 * it only when the offset changes. calcGeometry settles the state from the offset, lays out the
 * children and asks the root to repaint. releasePage deletes the view and page ahead of the rest.
 */
#include "cvgwebcontrol.h"

#include "cvgeditor.h"
#include "cvgwebcontrolanim.h"
#include "cvgwebcontrolparser.h"
#include "cvgwebcontrolstatusbox.h"
#include "cvgwebcontroltoolbox.h"
#include "cvgwebcontrolview.h"
#include "cvgwebpage.h"
#include "storage/cvgstorage.h"

#include <QPainter>
#include <QWebFrame>

CVGWebControl::CVGWebControl(CVGStorage *storage, QObject *pageView, QObject *pool, QWidget *parent)
    : QWidget(parent)
    , m_parentWidget(parent)
    , m_storage(storage)
    , m_pageView(pageView)
    , m_pool(pool)
{
    m_anim = std::make_unique<CVGWebControlAnim>(this);
    m_parser = new CVGWebControlParser(this, this);
    m_view = new CVGWebControlView(this);
    m_page = new CVGWebPage(this);
    m_toolBox = new CVGWebControlToolBox(this);
    m_statusBox = new CVGWebControlStatusBox(this);

    m_view->setPage(m_page);
    // Widths start at 0; calcGeometry gives the real ones.
    m_toolBox->resize(0, kToolBoxHeight);
    m_statusBox->resize(0, kStatusBoxHeight);
    // javaScriptWindowObjectCleared publishes objects under their own objectName and skips unnamed
    // ones, so this name is what the page sees.
    m_parser->setObjectName(QStringLiteral("parser"));

    connect(m_view, &QWebView::loadFinished, this, &CVGWebControl::loadFinished);
    connect(m_view, &QWebView::loadProgress, this, &CVGWebControl::loadProgress);
    connect(m_view, &QWebView::loadStarted, this, &CVGWebControl::loadStarted);
    // The frame clears its window objects on each new page load; this slot adds them again.
    connect(m_page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &CVGWebControl::javaScriptWindowObjectCleared);
}

CVGWebControl::~CVGWebControl()
{
    releasePage();
}

void CVGWebControl::releasePage()
{
    // The view first: it does not own the page (the panel does).
    QWebView *view = m_view;
    QWebPage *page = m_page;
    // Cleared before the deletes: load, update and evaluate check these pointers and do nothing
    // once they are null.
    m_view = nullptr;
    m_page = nullptr;
    delete view;
    delete page;
}

QSize CVGWebControl::sizeHint() const
{
    // Returns the current size, so a layout asking for a hint gets whatever calcGeometry last set.
    return size();
}

void CVGWebControl::setBaseGeometry(const QRect &rect)
{
    m_baseRect = rect;
    calcGeometry();
}

void CVGWebControl::resizeParentEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    if (m_state == StateExpanded)
        expand();
}

void CVGWebControl::netStatusChange(bool online)
{
    m_online = online;
    m_toolBox->update();
}

void CVGWebControl::netProgress(qint64 bytesRead, qint64 totalBytes)
{
    // The counts are not kept; only the tool box is repainted.
    Q_UNUSED(bytesRead)
    Q_UNUSED(totalBytes)
    m_toolBox->update();
}

void CVGWebControl::netTasks(int hash, int tasks, int jobs)
{
    Q_UNUSED(hash)
    Q_UNUSED(tasks)
    Q_UNUSED(jobs)
    m_toolBox->update();
}

void CVGWebControl::applyOffset(int wanted)
{
    const int top = m_baseRect.top();
    // With a base top of 774, a wanted 900 becomes 774 and a wanted -3 becomes 0.
    const int offset = wanted > top ? top : qMax(wanted, 0);
    if (offset == m_offset)
        return;
    m_offset = offset;
    calcGeometry();
}

void CVGWebControl::calcGeometry()
{
    setUpdatesEnabled(false);
    const int entryOffset = m_offset;
    if (m_offset <= 0) {
        m_offset = 0;
        m_state = StateCollapsed;
    }
    // Tested against the offset on entry: with a base top of 774, an offset of 774 gives 0 here,
    // so the panel is expanded.
    if (m_baseRect.top() - entryOffset <= 0) {
        m_offset = m_baseRect.top();
        m_state = StateExpanded;
    }

    // Passing through a 1-by-1 rectangle makes the next setGeometry a change even when rect equals
    // the old geometry.
    setGeometry(QRect(-1, -1, 1, 1));
    QRect rect = m_baseRect;
    rect.setTop(m_baseRect.top() - m_offset);
    setGeometry(rect);

    const int w = width();
    const int h = height();
    const int b = geometry().bottom();
    m_toolBox->setGeometry(QRect(QPoint(0, 0), QPoint(w - 1, kToolBoxHeight - 1)));
    m_statusBox->setGeometry(QRect(QPoint(0, h - 1 - kStatusBoxHeight), QPoint(w - 1, h - 1)));
    if (m_view)
        m_view->setGeometry(QRect(QPoint(4, kToolBoxHeight), QPoint(w - 5, b - 1 - kStatusBoxHeight)));

    setUpdatesEnabled(true);
    if (CVGEditor *root = qobject_cast<CVGEditor *>(m_parentWidget))
        root->repaintContent();
}

int CVGWebControl::animationDuration() const
{
    return m_anim->animDuration();
}

void CVGWebControl::setDuration(int value)
{
    // Values below 100 become 100: 40 gives 100.
    m_anim->setAnimDuration(value < 100 ? 100 : value);
}

void CVGWebControl::setLock(bool value)
{
    m_locked = value;
}

void CVGWebControl::expand(bool anim)
{
    Q_UNUSED(anim)
    expand();
}

void CVGWebControl::expand()
{
    m_state = StateExpanded;
    // A base bottom of 799 and height 26 give a top of 774; 799 - 20 - 5 = 774, the full offset.
    applyOffset(geometry().bottom() - kToolBoxHeight - kStatusBoxHeight);
}

void CVGWebControl::reduce(bool anim)
{
    Q_UNUSED(anim)
    reduce();
}

void CVGWebControl::reduce()
{
    m_state = StateCollapsed;
    // 0 unless the base top is negative, then the base top.
    const int offset = m_baseRect.top() < 0 ? m_baseRect.top() : 0;
    if (offset == m_offset)
        return;
    m_offset = offset;
    calcGeometry();
}

void CVGWebControl::update()
{
    // Repaints only the web view, not the panel's own frame.
    if (m_view)
        m_view->update();
}

void CVGWebControl::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    const int t = m_toolBox->height();
    const int s = m_statusBox->height();
    QPainter p(this);
    QPen pen(QColor(100, 100, 100), 3);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The frame runs between tool box and status box: a width of 400 spans x 2 to 396; a 1-pixel
    // lighter line lies one pixel outside the 3-pixel grey one.
    const QRect frame(QPoint(2, t), QPoint(w - 4, h - 2 - s));
    p.drawRect(frame);
    pen.setWidth(1);
    pen.setColor(QColor(120, 120, 120));
    p.setPen(pen);
    p.drawRect(frame.adjusted(-1, -1, 1, 1));
}

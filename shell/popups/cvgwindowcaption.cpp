/*
 * Paints the caption bar and turns mouse input on it into window moves and maximize toggles. The
 * constructor builds the top resize edge and the state button strip as children of the caption.
 * resizeEvent keeps the edge across the top and the buttons at the right whenever the width
 * changes.
 */
#include "cvgwindowcaption.h"

#include "cvgmainwindow.h"
#include "cvgwindowframe.h"
#include "cvgwindowstatebtnwidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const int kCaptionMetric = 22;  // initial height, pixels
}

CVGWindowCaption::CVGWindowCaption(QWidget *parent, CVGMainWindow *mainWindow)
    : QWidget(parent), m_mainWindow(mainWindow)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(12);
    m_font.setWeight(75);
    m_title = QStringLiteral("Редактор фотопродукции KELVARO® (v0.1 Beta)");
    m_topEdge = new CVGWindowFrame(this, mainWindow, VGWFTop);
    // The caption's parent is handed over as the window the buttons act on, while the strip itself
    // lives inside the caption.
    m_stateButtons = new CVGWindowStateBtnWidget(parentWidget(), this);
    resize(0, kCaptionMetric);
}

CVGWindowCaption::~CVGWindowCaption() = default;

QSize CVGWindowCaption::sizeHint() const
{
    // Returning the current size keeps the fixed vertical policy at whatever height the caption
    // was last resized to.
    return size();
}

void CVGWindowCaption::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void CVGWindowCaption::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->pos();
}

void CVGWindowCaption::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_mainWindow->isAnyMaximized())
        return;
    // The window's top-left becomes the cursor position minus the press point: pressed at (100,
    // 10), with the cursor at global (600, 300), the window goes to (500, 290).
    m_mainWindow->move(event->globalPos() - m_pressPosition);
}

void CVGWindowCaption::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (m_mainWindow->isMaximized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->showMaximized();
}

void CVGWindowCaption::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_stateButtons->move(width() - m_stateButtons->width() - 1, 2);
    m_topEdge->setGeometry(0, 0, width(), 3);
}

void CVGWindowCaption::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    const QPoint end = rect().bottomRight();
    // A soft embossed title: shadow, highlight, then the text itself.
    painter.setPen(QColor(0, 0, 0, 20));
    painter.drawText(QRect(QPoint(10, 2), end), Qt::AlignLeft | Qt::AlignTop, m_title);
    painter.setPen(QColor(255, 255, 255, 20));
    painter.drawText(QRect(QPoint(12, 4), end), Qt::AlignLeft | Qt::AlignTop, m_title);
    painter.setPen(QColor(0, 0, 0, 80));
    painter.drawText(QRect(QPoint(11, 3), end), Qt::AlignLeft | Qt::AlignTop, m_title);
}

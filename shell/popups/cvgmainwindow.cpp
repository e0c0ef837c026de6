/*
 * Builds a frameless top-level window that draws its own frame: a 3 by 3 grid with the caption in
 * the top middle, frame pieces around it and an empty centre layout. A content widget given to
 * setContent stays outside that layout; its geometry is copied from the centre cell when set and
 * on resizes once m_contentShown is set. The content drives the window through signals connected
 * by name, and a close goes through only when closeQuery agrees. Dragging the top 45 pixels moves
 * the window; showMaximized toggles between the screen's available area and the saved geometry.
 */
#include "cvgmainwindow.h"

#include "cvgwindowcaption.h"
#include "cvgwindowframe.h"
#include "popupsupport.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

CVGMainWindow::CVGMainWindow()
    : QWidget(nullptr)
{
    ensurePopupResources();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setContentsMargins(0, 0, 0, 0);

    m_pen.setCapStyle(Qt::FlatCap);
    m_pen.setJoinStyle(Qt::MiterJoin);
    m_font = QFont(QStringLiteral("Arial"), 40, 75);

    m_gridLayout = new QGridLayout;
    m_contentLayout = new QVBoxLayout;
    m_caption = new CVGWindowCaption(this, this);
    // The caption supplies the top edge; the loop makes one piece for each location from
    // VGWFBottom through VGWFBottomRight.
    m_pieces[VGWFTop] = m_caption->topEdge();
    for (int location = VGWFBottom; location <= VGWFBottomRight; ++location)
        m_pieces[location] = new CVGWindowFrame(this, this, VGWFLocation(location));

    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);
    m_gridLayout->addWidget(m_pieces[VGWFTopLeft], 0, 0, Qt::AlignLeft | Qt::AlignTop);
    m_gridLayout->addWidget(m_caption, 0, 1);
    m_gridLayout->addWidget(m_pieces[VGWFTopRight], 0, 2, Qt::AlignRight | Qt::AlignTop);
    m_gridLayout->addWidget(m_pieces[VGWFLeft], 1, 0);
    m_gridLayout->addLayout(m_contentLayout, 1, 1);
    m_gridLayout->addWidget(m_pieces[VGWFRight], 1, 2);
    m_gridLayout->addWidget(m_pieces[VGWFBottomLeft], 2, 0);
    m_gridLayout->addWidget(m_pieces[VGWFBottom], 2, 1);
    m_gridLayout->addWidget(m_pieces[VGWFBottomRight], 2, 2);
    setLayout(m_gridLayout);

    setWindowIcon(QIcon(QStringLiteral(":/Resources/Tessarine.ico")));
    setMinimumSize(780, 500);
    setGeometry(50, 50, 980, 500);
}

CVGMainWindow::~CVGMainWindow() = default;

CVGWindowFrame *CVGMainWindow::framePiece(int location) const
{
    // Locations outside 0 to 7 give null rather than reading past the eight pieces.
    return location >= 0 && location < 8 ? m_pieces[location] : nullptr;
}

QSize CVGMainWindow::sizeHint() const
{
    return size();
}

void CVGMainWindow::setContent(QWidget *content)
{
    // Only a different widget replaces and deletes the old one; setting the same widget again
    // keeps it.
    if (m_content && m_content != content)
        delete m_content.data();
    m_content = content;
    if (!content)
        return;
    content->lower();

    // By name, and only the signals the content has (a plain widget has none).
    const QMetaObject *meta = content->metaObject();
    auto link = [&](const char *signal, QObject *receiver, const char *slot) {
        // SIGNAL() prefixes a code character, so signal + 1 is the bare signature to look up.
        if (meta->indexOfSignal(QMetaObject::normalizedSignature(signal + 1)) >= 0)
            connect(content, signal, receiver, slot, Qt::UniqueConnection);
    };
    link(SIGNAL(signalShowMaximized()), this, SLOT(showMaximized()));
    link(SIGNAL(signalShowMinimized()), this, SLOT(showMinimized()));
    link(SIGNAL(signalShowNormal()), this, SLOT(showNormal()));
    link(SIGNAL(signalClose()), this, SLOT(close()));
    link(SIGNAL(signalSetWindowTitle(QString)), this, SLOT(setWindowTitle(QString)));
    if (meta->indexOfSlot("closeQuery()") >= 0)
        connect(this, SIGNAL(signalCloseQuery()), content, SLOT(closeQuery()), Qt::UniqueConnection);

    updateContentGeometry();
    update();
}

void CVGMainWindow::updateContentGeometry()
{
    if (m_content && m_contentLayout)
        m_content->setGeometry(m_contentLayout->geometry());
}

void CVGMainWindow::setFrameMetric(int metric)
{
    for (CVGWindowFrame *piece : m_pieces)
        piece->resize(metric, metric);
    update();
}

void CVGMainWindow::setCaptionMetric(int metric)
{
    m_caption->resize(metric, metric);
    update();
}

void CVGMainWindow::setWindowTitle(const QString &title)
{
    QWidget::setWindowTitle(title);
    m_caption->setTitle(title);
}

void CVGMainWindow::showMaximized()
{
    // A second call undoes the first by restoring the geometry saved here.
    if (m_maximized) {
        m_maximized = false;
        setGeometry(m_normalGeometry);
        return;
    }
    m_normalGeometry = geometry();
    const QRect g = geometry();
    // The screen is the one under the window's centre; when none is found the geometry stays but
    // the window still counts as maximized.
    if (const QScreen *screen = popupScreenAt(QPoint((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2)))
        setGeometry(screen->availableGeometry());
    m_maximized = true;
}

void CVGMainWindow::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->pos();
    // Only a press in the top 45 pixels starts a drag.
    m_dragging = QRect(0, 0, width(), 45).contains(m_pressPosition);
}

void CVGMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    m_dragging = false;
}

void CVGMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && !m_maximized && m_dragging)
        move(event->globalPos() - m_pressPosition);
}

void CVGMainWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);

    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(180, 180, 180));
    gradient.setColorAt(1, QColor(130, 130, 130));
    painter.fillRect(rect(), gradient);

    m_pen.setColor(QColor(200, 200, 200));
    painter.setPen(m_pen);
    // For 980 by 500 the light inner frame runs from (1, 1) to (977, 497), the dark outer one from
    // (0, 0) to (978, 498).
    painter.drawRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)));
    m_pen.setColor(QColor(50, 50, 50));
    painter.setPen(m_pen);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));

    // The size the window takes, shown while an edge is dragged.
    m_pen.setColor(QColor(0, 0, 0, 60));
    painter.setPen(m_pen);
    painter.setFont(m_font);
    // Centred text such as 980X500, in a nearly transparent black.
    painter.drawText(rect(), Qt::AlignCenter, QString::number(w) + QLatin1Char('X') + QString::number(h));
}

void CVGMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_contentShown)
        updateContentGeometry();
}

void CVGMainWindow::closeEvent(QCloseEvent *event)
{
    // When nothing answers the query (no content, or one without closeQuery())
    // nothing can object: the window closes.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CVGMainWindow::signalCloseQuery)) || emit signalCloseQuery())
        event->accept();
    else
        event->ignore();
}

#include "cvgdrag.h"

#include "controlslog.h"
#include "cursorpos.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

CVGDragItemRef &CVGDragItemRef::operator=(QGraphicsItem *item)
{
    m_item = item;
    auto *object = dynamic_cast<QObject *>(item);
    m_guard = object;
    m_guarded = object != nullptr;
    return *this;
}

CVGDragItemRef::operator QGraphicsItem *() const
{
    return m_guarded && !m_guard ? nullptr : m_item;
}

CVGDrag::CVGDrag(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The source keeps the mouse and the keyboard: the picture takes neither
    // the focus nor a say in when the program ends.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(128, 128);
    // The focus gone to another program: a window manager may keep the
    // release from the source. The focus moving between the editor's own
    // windows is no end: the source keeps the mouse (a modal one blocks it).
    m_focusWatch = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (m_running && state != Qt::ApplicationActive) {
            qCInfo(lcControls) << "drag called off: the program lost the focus";
            cancel();
        }
    });
}

CVGDrag::~CVGDrag()
{
    disconnect(m_focusWatch);
    disconnect(m_sourceGone);
    watchGesture(false);
}

void CVGDrag::addWidget(QWidget *target)
{
    if (!target)
        return;
    targets.append(target);
    // A target that goes before the window is never called again.
    connect(target, &QObject::destroyed, this, [this](QObject *gone) { targets.removeAll(static_cast<QWidget *>(gone)); });
}

void CVGDrag::setImage(QImage *picture)
{
    image = picture ? picture->convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

void CVGDrag::setImageGeometry(const QRect &rect)
{
    const int w = rect.width();
    const int h = rect.height();
    const int side = std::max(w, h) + 10;
    imageRect = rect;
    imageRect.moveCenter(QPoint((side - 1) / 2, (side - 1) / 2));
    setGeometry(QRect(0, 0, side, side));
    imageOffset = QPoint((side - w) / 2, (side - h) / 2);
}

void CVGDrag::exec(QObject *sourceObject)
{
    source = sourceObject;
    disconnect(m_sourceGone);
    if (sourceObject) {
        m_sourceGone = connect(sourceObject, &QObject::destroyed, this, [this] {
            source = nullptr;
            qCInfo(lcControls) << "drag called off: its source went away";
            cancel();
        });
    }
    m_running = true;
    m_calledOff = false;
    ++m_dragSerial;
    watchGesture(true);
    place();
    show();
}

void CVGDrag::process()
{
    place();
}

void CVGDrag::place()
{
    move(globalCursorPos() - grabOffset - imageOffset);
}

void CVGDrag::release()
{
    endDrag();
    m_calledOff = false;
    watchGesture(false);
    getDropWidget();
    clearCarried();
}

void CVGDrag::cancel()
{
    if (!m_running)
        return;
    endDrag();
    m_calledOff = true;
    clearCarried();
}

void CVGDrag::endDrag()
{
    image = QImage();
    outside = false;
    source = nullptr;
    sourceItems.clear();
    hide();
    m_running = false;
    disconnect(m_sourceGone);
}

void CVGDrag::clearCarried()
{
    fromPage = false;
    pageItem = nullptr;
    sourcePaths.clear();
}

void CVGDrag::watchGesture(bool on)
{
    if (on == m_watching || !qApp)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void CVGDrag::cancelUnreleased(quint64 drag)
{
    if (m_running && drag == m_dragSerial) {
        qCInfo(lcControls) << "drag called off: its source missed the release";
        cancel();
    }
    // The gesture is over: a source may start the next one.
    if (!m_running) {
        m_calledOff = false;
        watchGesture(false);
    }
}

bool CVGDrag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_running && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            qCInfo(lcControls) << "drag called off: Escape";
            cancel();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        // A press with no other button held starts a new gesture.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_calledOff && mouse->buttons() == mouse->button()) {
            m_calledOff = false;
            watchGesture(m_running);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // Looked at once the release has reached its receiver, which ends
        // the drag there when it is the source.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
            const quint64 drag = m_dragSerial;
            QMetaObject::invokeMethod(this, [this, drag] { cancelUnreleased(drag); }, Qt::QueuedConnection);
        }
        break;
    case QEvent::WindowBlocked:
        if (m_running) {
            qCInfo(lcControls) << "drag called off: a modal window blocks" << watched;
            cancel();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *CVGDrag::getDropWidget()
{
    releasePos = globalCursorPos();
    QWidget *last = nullptr;
    // A copy: a target may register another one from its slot.
    const QList<QWidget *> list = targets;
    for (QWidget *target : list) {
        const QRect onScreen(target->mapToGlobal(QPoint(0, 0)), target->rect().size());
        if (!onScreen.contains(releasePos))
            continue;
        if (!connect(this, SIGNAL(drop()), target, SLOT(dropEvent())))
            continue;
        emit drop();
        disconnect(this, SIGNAL(drop()), target, SLOT(dropEvent()));
        last = target;
    }
    return last;
}

void CVGDrag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::AbsoluteSize);
    QPen pen(QColor(0, 0, 200, 100));
    pen.setWidth(2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setOpacity(0.5);
    painter.fillPath(path, QBrush(QColor(0, 0, 200, 50)));
    painter.strokePath(path, pen);
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(imageRect), image, QRectF(0, 0, image.width(), image.height()));
    }
}

QList<QGraphicsItem *> CVGDrag::getSourceContent() const
{
    return sourceItems;
}

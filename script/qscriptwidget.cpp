// Construction, lifetime, event filter, painting and modal loops of the script
// widget; its script methods are in qscriptwidget_methods.cpp.
#include "qscriptwidget.h"

#include "cvgscriptengine.h"
#include "enumnames.h"
#include "qscriptpainter.h"
#include "scriptargs_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScriptContext>
#include <QWheelEvent>
#include <QWidget>

QScriptWidget::QScriptWidget(QScriptEngine *engine, QWidget *widget, Ownership ownership)
    : m_engine(engine)
    , m_widget(widget)
    , m_ownership(ownership)
{
    // Owning constructions collect before they register anything: a script
    // widget nothing references goes by the time the next one is made.
    if (ownership == Owned && engine)
        engine->collectGarbage();
    if (!widget)
        return;
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, qOverload<QObject *>(&QScriptWidget::destroyWidget));
    m_table = qobject_cast<CVGScriptEngine *>(engine);
    if (m_table) {
        m_key = quint64(quintptr(widget));
        m_table->enterWrapper(this, m_key);
    }
}

QScriptWidget::~QScriptWidget()
{
    if (m_table)
        m_table->forgetWrapper(this, m_key);
    QWidget *widget = m_widget.data();
    if (!widget)
        return;
    widget->removeEventFilter(this);
    disconnect(widget, nullptr, this, nullptr);
    if (m_ownership != Owned)
        return;
    // A collection may run inside a handler of this widget's own event; only
    // the engine's teardown runs outside every handler.
    if (m_engineClosing)
        delete widget;
    else
        widget->deleteLater();
}

void QScriptWidget::detachFromEngine()
{
    m_table = nullptr;
    m_engineClosing = true;
    if (QWidget *widget = m_widget.data()) {
        widget->removeEventFilter(this);
        // The controls' notifications, forwarded to script signals.
        disconnect(widget, nullptr, this, nullptr);
    }
}

QScriptPainter *QScriptWidget::painter() const
{
    return m_painter.data();
}

QScriptWidget *QScriptWidget::fromValue(const QScriptValue &value)
{
    return scriptargs::objectOf<QScriptWidget>(value);
}

QWidget *QScriptWidget::widgetOf(const QScriptValue &value)
{
    const QScriptWidget *wrapper = fromValue(value);
    return wrapper ? wrapper->widget() : nullptr;
}

QScriptValue QScriptWidget::wrap(QScriptEngine *engine, QScriptWidget *wrapper)
{
    return scriptargs::wrap(engine, wrapper);
}

void QScriptWidget::destroyWidget(QObject *obj)
{
    if (obj && m_table)
        m_table->leaveWrapper(this, quint64(quintptr(obj)));
    deleteLater();
}

void QScriptWidget::destroyWidget()
{
    deleteLater();
}

bool QScriptWidget::isOwnWidget(const QObject *watched) const
{
    return watched && watched == m_widget.data();
}

bool QScriptWidget::passesInputOn() const
{
    return !m_widget->parentWidget() && (int(m_widget->windowFlags()) & 0x9) != 0;
}

// Each case decides what it answers before it emits: a handler may take this
// wrapper, its widget or its painter away.
bool QScriptWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (!isOwnWidget(watched))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *e = static_cast<QMouseEvent *>(event);
        const bool consumed = !passesInputOn();
        emit signalMousePress(e->x(), e->y(), int(e->button()));
        return consumed;
    }
    case QEvent::MouseButtonRelease: {
        const auto *e = static_cast<QMouseEvent *>(event);
        emit signalMouseRelease(e->x(), e->y());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const auto *e = static_cast<QMouseEvent *>(event);
        emit signalMouseDoubleClick(e->x(), e->y(), int(e->button()));
        return true;
    }
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        emit signalMouseMove(e->x(), e->y());
        return true;
    }
    case QEvent::KeyPress: {
        const bool consumed = !passesInputOn();
        emit signalKeyPress(static_cast<QKeyEvent *>(event)->key());
        return consumed;
    }
    case QEvent::KeyRelease:
        emit signalKeyRelease();
        return true;
    case QEvent::Wheel: {
        // Qt 4's delta: the vertical step, else the horizontal one.
        const QPoint angle = static_cast<QWheelEvent *>(event)->angleDelta();
        emit signalWheel(angle.y() != 0 ? angle.y() : angle.x());
        return true;
    }
    case QEvent::Paint:
        return paintEvent();
    default:
        return commonEvent(event);
    }
}

bool QScriptWidget::controlEventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !isOwnWidget(watched))
        return false;
    return commonEvent(event);
}

bool QScriptWidget::commonEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        emit signalEnter();
        return true;
    case QEvent::Leave:
        emit signalLeave();
        return true;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        emit signalResize(size.width(), size.height());
        return false;
    }
    case QEvent::Show:
        emit signalShow();
        return true;
    case QEvent::Hide:
        emit signalHide();
        return true;
    case QEvent::Close:
        // Accepted whatever the handlers do, so the widget still closes.
        event->accept();
        emit signalClose();
        return true;
    case QEvent::ActivationChange:
        emit signalActivationChange();
        return true;
    case QEvent::ToolTip:
        emit signalToolTip();
        return true;
    default:
        return false;
    }
}

// One signalPaint per paint event, with a painter that lives only while the
// signal is delivered; none while a painter is already open.
bool QScriptWidget::paintEvent()
{
    if (m_painter)
        return true;
    auto *painter = new QScriptPainter(m_engine, this, m_widget.data());
    m_painter = painter;
    const QPointer<QScriptPainter> guard(painter);
    emit signalPaint(scriptargs::wrap(m_engine, painter));
    // This wrapper may be gone: only the guard is read.
    delete guard.data();
    return true;
}

void QScriptWidget::waitForClose(bool makeWindowModal)
{
    const QPointer<QWidget> widget = m_widget;
    const Qt::WindowModality before = widget->windowModality();
    if (makeWindowModal)
        widget->setWindowModality(Qt::WindowModal);

    QEventLoop loop;
    bool closed = false;
    connect(this, &QScriptWidget::signalClose, &loop, [&loop, &closed]() {
        closed = true;
        loop.quit();
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(widget.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    const QPointer<QScriptWidget> self(this);
    widget->show();
    // A show handler may already have closed or destroyed it. Quitting the
    // application ends the loop too (exec returns at once once it is asked).
    if (!closed && self && widget) {
        // The wait does not count against the waiting script's time limit.
        const CVGScriptEngine::WaitScope wait(m_engine);
        loop.exec();
    }
    if (makeWindowModal && widget)
        widget->setWindowModality(before);
}

void QScriptWidget::show()
{
    if (!m_widget)
        return;
    if (m_widget->windowModality() == Qt::NonModal) {
        m_widget->show();
        return;
    }
    waitForClose(false);
}

void QScriptWidget::showModal()
{
    if (m_widget)
        waitForClose(true);
}

QScriptValue newScriptWidget(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    const QScriptValue first = context->argument(0);
    QWidget *parent = nullptr;
    Qt::WindowFlags flags;
    if (count == 1 && first.isQObject()) {
        parent = QScriptWidget::widgetOf(first);
    } else if (count == 1 && first.isString()) {
        flags = strToWindowFlags(first.toString());
    } else if (count == 2 && first.isQObject() && context->argument(1).isString()) {
        parent = QScriptWidget::widgetOf(first);
        flags = strToWindowFlags(context->argument(1).toString());
    }
    auto *wrapper = new QScriptWidget(engine, new QWidget(parent, flags), QScriptWidget::Owned);
    return QScriptWidget::wrap(engine, wrapper);
}

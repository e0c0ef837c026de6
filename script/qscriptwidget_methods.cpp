// The script widget's script methods: related widgets, settings as names,
// geometry as script values, and the plain forwards to QWidget.
#include "qscriptwidget.h"

#include "cvgscriptengine.h"
#include "enumnames.h"
#include "qscriptboxlayout.h"
#include "qscriptmargins.h"
#include "qscriptpoint.h"
#include "qscriptrect.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"
#include "scriptforward_p.h"

#include <QCursor>
#include <QWidget>

namespace {

// Qt's mapFrom and mapTo walk the parent chain and run off its end (a null
// dereference in release builds) when the other widget is no ancestor.
QPoint mapFromWidget(const QWidget *self, const QWidget *other, const QPoint &pos)
{
    // Qt's mapFrom works when other is this widget or one of its ancestors. The same widget
    // returns pos unchanged. If self sits at (10,5) inside other, other's (30,20) becomes (20,15).
    if (other == self || other->isAncestorOf(self))
        return self->mapFrom(other, pos);
    // For any other widget, the point goes to screen coordinates through other and back through
    // self. If other's origin is at global (100,100) and self's at (90,80), other's (5,5) becomes
    // global (105,105) and then self's (15,25). For widgets in separate windows, the answer
    // depends on where those windows are on screen.
    return self->mapFromGlobal(other->mapToGlobal(pos));
}

QPoint mapToWidget(const QWidget *self, const QWidget *other, const QPoint &pos)
{
    // This mirrors mapFromWidget: mapTo adds up positions from self upward until it reaches other,
    // which must be self or an ancestor.
    if (other == self || other->isAncestorOf(self))
        return self->mapTo(other, pos);
    // Outside the ancestor chain, self's point goes to global coordinates and then into other's.
    // Using the same origins as in mapFromWidget, self's (15,25) becomes other's (5,5).
    return other->mapFromGlobal(self->mapToGlobal(pos));
}

} // namespace

// ---- Related widgets

QScriptValue QScriptWidget::related(QWidget *other) const
{
    // A widget the getter could not find (a window's parentWidget, an unset focusProxy, an empty
    // childAt) and a wrapper with no engine both give script null. They never give a wrapper of
    // nothing.
    if (!other || !m_engine)
        return QScriptValue::NullValue;
    // m_table is set only when the engine is a CVGScriptEngine, so other engines always get a new
    // borrowed wrapper here.
    if (m_table) {
        // If the widget already has a wrapper in the table and that wrapper has a script global,
        // the script gets that existing value back. Handlers and properties attached to it then
        // stay reachable through the getter.
        if (QScriptWidget *known = m_table->wrapperOf(other)) {
            const QScriptValue global = m_table->scriptValueByObject(known);
            // A known wrapper without a published global is not reused. The code falls through and
            // makes a new borrowed wrapper for the same widget.
            if (!global.isNull())
                return global;
        }
    }
    // The script did not make this widget: the wrapper never deletes it, and
    // making it runs no collection (getters run in mouse-move handlers).
    return wrap(m_engine, new QScriptWidget(m_engine, other, Borrowed));
}

// For a widget that is itself a window, Qt's window() returns the widget, so this can answer this
// wrapper's own global.
QScriptValue QScriptWidget::window() const
{
    return m_widget ? related(m_widget->window()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::parentWidget() const
{
    // A parentless window has no parentWidget, so this answers script null.
    return m_widget ? related(m_widget->parentWidget()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::nativeParentWidget() const
{
    return m_widget ? related(m_widget->nativeParentWidget()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::focusProxy() const
{
    return m_widget ? related(m_widget->focusProxy()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::focusWidget() const
{
    return m_widget ? related(m_widget->focusWidget()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::nextInFocusChain() const
{
    return m_widget ? related(m_widget->nextInFocusChain()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::previousInFocusChain() const
{
    return m_widget ? related(m_widget->previousInFocusChain()) : QScriptValue(QScriptValue::NullValue);
}

// x and y are in this widget's coordinates. Qt returns the visible child at that point; the point
// landing on the widget itself or outside it gives null.
QScriptValue QScriptWidget::childAt(int x, int y) const
{
    return m_widget ? related(m_widget->childAt(x, y)) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::childAt(const QScriptValue &point) const
{
    QPoint p;
    // A value that QScriptValueToPoint cannot read answers null, the same as a gone widget.
    if (!m_widget || !QScriptValueToPoint(point, p))
        return QScriptValue::NullValue;
    return related(m_widget->childAt(p));
}

// ---- Settings as names

QString QScriptWidget::windowType() const
{
    // The name strings come from the enumnames converters. A gone widget gives the empty string,
    // never a name.
    return m_widget ? windowTypeToStr(m_widget->windowType()) : QString();
}

QString QScriptWidget::windowFlags() const
{
    return m_widget ? windowFlagsToStr(m_widget->windowFlags()) : QString();
}

QString QScriptWidget::windowState() const
{
    // A window state is a combination of flags, so the text may name several states at once.
    return m_widget ? windowStatesToStr(m_widget->windowState()) : QString();
}

QString QScriptWidget::windowModality() const
{
    return m_widget ? windowModalityToStr(m_widget->windowModality()) : QString();
}

QString QScriptWidget::contextMenuPolicy() const
{
    return m_widget ? contextMenuPolicyToStr(m_widget->contextMenuPolicy()) : QString();
}

QString QScriptWidget::focusPolicy() const
{
    return m_widget ? focusPolicyToStr(m_widget->focusPolicy()) : QString();
}

bool QScriptWidget::testAttribute(const QString &name) const
{
    // The name check runs first and short-circuits. An unknown name answers false instead of the
    // state of whatever attribute strToWidgetAttribute would fall back to.
    return m_widget && isWidgetAttributeName(name) && m_widget->testAttribute(strToWidgetAttribute(name));
}

void QScriptWidget::setWindowFlags(const QString &value)
{
    // A name that isRemovedQtName accepts leaves the flags as they are. For a shown window, Qt's
    // setWindowFlags re-parents and so hides it; the script must call show again.
    if (m_widget && !isRemovedQtName(value))
        m_widget->setWindowFlags(strToWindowFlags(value));
}

void QScriptWidget::setWindowState(const QString &value)
{
    // Unlike flags and attributes, the remaining setters pass any text straight to their
    // converter. What an unrecognised name becomes is decided in enumnames.
    if (m_widget)
        m_widget->setWindowState(strToWindowStates(value));
}

void QScriptWidget::setWindowModality(const QString &value)
{
    if (m_widget)
        m_widget->setWindowModality(strToWindowModality(value));
}

void QScriptWidget::setContextMenuPolicy(const QString &value)
{
    if (m_widget)
        m_widget->setContextMenuPolicy(strToContextMenuPolicy(value));
}

void QScriptWidget::setFocusPolicy(const QString &value)
{
    if (m_widget)
        m_widget->setFocusPolicy(strToFocusPolicy(value));
}

// The table's fallback for unknown names is WA_Disabled, which Qt sets only
// through setEnabled: an unknown name must not reach the widget.
void QScriptWidget::setAttribute(const QString &name, bool on)
{
    if (m_widget && isWidgetAttributeName(name))
        m_widget->setAttribute(strToWidgetAttribute(name), on);
}

void QScriptWidget::setAttribute(const QString &name)
{
    // The one-argument form turns the attribute on, like Qt's own default for setAttribute.
    setAttribute(name, true);
}

void QScriptWidget::setFocus(const QString &reason)
{
    if (m_widget)
        m_widget->setFocus(strToFocusReason(reason));
}

void QScriptWidget::setFocus()
{
    // This uses OtherFocusReason, the reason Qt's own no-argument setFocus uses.
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

void QScriptWidget::setSizePolicy(const QString &hor, const QString &vert)
{
    // Both directions are converted and applied together as one policy pair.
    if (m_widget)
        m_widget->setSizePolicy(strToQSizePolicy(hor), strToQSizePolicy(vert));
}

void QScriptWidget::setCursor(const QString &shape)
{
    if (m_widget)
        m_widget->setCursor(QCursor(strToCursorShape(shape)));
}

// ---- Other script widgets

bool QScriptWidget::isAncestorOf(const QScriptValue &other) const
{
    // widgetOf gives null for values that are not script widgets and for wrappers whose widget is
    // gone, so such arguments answer false.
    const QWidget *w = widgetOf(other);
    return m_widget && w && m_widget->isAncestorOf(w);
}

bool QScriptWidget::isEnabledTo(const QScriptValue &other) const
{
    const QWidget *w = widgetOf(other);
    return m_widget && w && m_widget->isEnabledTo(w);
}

bool QScriptWidget::isVisibleTo(const QScriptValue &other) const
{
    const QWidget *w = widgetOf(other);
    return m_widget && w && m_widget->isVisibleTo(w);
}

void QScriptWidget::setParent(const QScriptValue &value)
{
    if (!m_widget)
        return;
    // A value that is not a live script widget gives a null parent. The widget then becomes a
    // window. Qt hides a widget whose parent changes, so it needs show afterwards.
    QWidget *parent = widgetOf(value);
    // A parent below the widget would make a cycle of owners.
    if (parent && (parent == m_widget || m_widget->isAncestorOf(parent)))
        return;
    m_widget->setParent(parent);
}

void QScriptWidget::setFocusProxy(const QScriptValue &value)
{
    // A value that is not a live script widget passes null, which clears any focus proxy the
    // widget had.
    if (m_widget)
        m_widget->setFocusProxy(widgetOf(value));
}

void QScriptWidget::setLayout(const QScriptValue &value)
{
    // objectOf gives null for anything but a script box layout. Qt itself declines a second layout
    // on a widget that already has one.
    QScriptBoxLayout *layout = scriptargs::objectOf<QScriptBoxLayout>(value);
    if (m_widget && layout && layout->canInstallOn(m_widget))
        m_widget->setLayout(layout);
}

// ---- Geometry as script values

QScriptValue QScriptWidget::newPoint(const QPoint &point) const
{
    // Every call builds a new script point object, so two calls of pos give two distinct script
    // values.
    return scriptargs::wrap(m_engine, new QScriptPoint(m_engine, point));
}

QScriptValue QScriptWidget::newRect(const QRect &rect) const
{
    return scriptargs::wrap(m_engine, new QScriptRect(m_engine, rect));
}

QScriptValue QScriptWidget::pos() const
{
    // For a child this is the position in the parent. For a window, Qt includes the window frame.
    return m_widget ? newPoint(m_widget->pos()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::rect() const
{
    return m_widget ? newRect(m_widget->rect()) : QScriptValue(QScriptValue::NullValue);
}

// This is the bounding rectangle of the visible children; it is empty when there are none.
QScriptValue QScriptWidget::childrenRect() const
{
    return m_widget ? newRect(m_widget->childrenRect()) : QScriptValue(QScriptValue::NullValue);
}

// This is rect minus the contents margins. For example, a 100x50 widget with 5 on every side gives
// (5,5) with size 90x40.
QScriptValue QScriptWidget::contentsRect() const
{
    return m_widget ? newRect(m_widget->contentsRect()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::geometry() const
{
    return m_widget ? newRect(m_widget->geometry()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::frameGeometry() const
{
    return m_widget ? newRect(m_widget->frameGeometry()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::normalGeometry() const
{
    // Qt keeps a normal geometry only for windows and answers an empty rectangle for child
    // widgets.
    return m_widget ? newRect(m_widget->normalGeometry()) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue QScriptWidget::contentsMargins() const
{
    if (!m_widget)
        return QScriptValue::NullValue;
    const QMargins m = m_widget->contentsMargins();
    // The four margins are handed over one by one into a new script margins object.
    return scriptargs::wrap(m_engine, new QScriptMargins(m_engine, m.left(), m.top(), m.right(), m.bottom()));
}

void QScriptWidget::setGeometry(const QScriptValue &rect)
{
    QRect r;
    // A value that QScriptValueToRect cannot read leaves the geometry unchanged.
    if (m_widget && QScriptValueToRect(rect, r))
        m_widget->setGeometry(r);
}

void QScriptWidget::update(const QScriptValue &rect)
{
    QRect r;
    if (m_widget && QScriptValueToRect(rect, r))
        m_widget->update(r);
}

void QScriptWidget::repaint(const QScriptValue &rect)
{
    QRect r;
    if (m_widget && QScriptValueToRect(rect, r))
        m_widget->repaint(r);
}

void QScriptWidget::move(const QScriptValue &point)
{
    QPoint p;
    if (m_widget && QScriptValueToPoint(point, p))
        m_widget->move(p);
}

void QScriptWidget::setContentsMargins(const QScriptValue &margins)
{
    const QScriptMargins *m = scriptargs::objectOf<QScriptMargins>(margins);
    // Only a value that objectOf reads as a QScriptMargins is applied; anything else changes
    // nothing.
    if (m_widget && m)
        m_widget->setContentsMargins(*m);
}

QScriptValue QScriptWidget::mapFrom(const QScriptValue &parent, const QScriptValue &pos) const
{
    const QWidget *other = widgetOf(parent);
    QPoint p;
    // The other widget, a live widget and a readable point are all required; missing any one
    // answers null.
    if (!m_widget || !other || !QScriptValueToPoint(pos, p))
        return QScriptValue::NullValue;
    // mapFromWidget chooses between the parent-chain walk and the global round trip.
    return newPoint(mapFromWidget(m_widget, other, p));
}

QScriptValue QScriptWidget::mapTo(const QScriptValue &parent, const QScriptValue &pos) const
{
    const QWidget *other = widgetOf(parent);
    QPoint p;
    if (!m_widget || !other || !QScriptValueToPoint(pos, p))
        return QScriptValue::NullValue;
    return newPoint(mapToWidget(m_widget, other, p));
}

QScriptValue QScriptWidget::mapFromParent(const QScriptValue &pos) const
{
    QPoint p;
    if (!m_widget || !QScriptValueToPoint(pos, p))
        return QScriptValue::NullValue;
    return newPoint(m_widget->mapFromParent(p));
}

QScriptValue QScriptWidget::mapFromGlobal(const QScriptValue &pos) const
{
    QPoint p;
    if (!m_widget || !QScriptValueToPoint(pos, p))
        return QScriptValue::NullValue;
    return newPoint(m_widget->mapFromGlobal(p));
}

QScriptValue QScriptWidget::mapToParent(const QScriptValue &pos) const
{
    QPoint p;
    if (!m_widget || !QScriptValueToPoint(pos, p))
        return QScriptValue::NullValue;
    return newPoint(m_widget->mapToParent(p));
}

QScriptValue QScriptWidget::mapToGlobal(const QScriptValue &pos) const
{
    QPoint p;
    if (!m_widget || !QScriptValueToPoint(pos, p))
        return QScriptValue::NullValue;
    return newPoint(m_widget->mapToGlobal(p));
}

bool QScriptWidget::close()
{
    // The widget may refuse its close event; the answer then is false. Close handlers can run
    // before this returns.
    return m_widget && m_widget->close();
}

// ---- Forwarded to the widget

void QScriptWidget::setObjectName(const QString &name)
{
    // The name goes on the wrapper as well as the widget, so the wrapper keeps it after the widget
    // is gone. The script getter objectName still reads the widget and then answers "".
    QObject::setObjectName(name);
    if (m_widget)
        m_widget->setObjectName(name);
}

void QScriptWidget::setMouseTracking(bool enable)
{
    // Without tracking, Qt delivers mouse moves, and so signalMouseMove, only while a button is
    // held.
    if (m_widget)
        m_widget->setMouseTracking(enable);
}

// Getters: the widget's answer, or the empty value of the type.

PB_FORWARD_GET(QScriptWidget, m_widget, QString, objectName)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, windowTitle)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, windowRole)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, windowIconText)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, windowFilePath)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, toolTip)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, acceptDrops)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, accessibleDescription)
PB_FORWARD_GET(QScriptWidget, m_widget, QString, accessibleName)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, updatesEnabled)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, autoFillBackground)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, hasFocus)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, hasMouseTracking)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isActiveWindow)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isEnabled)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isFullScreen)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isHidden)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isMaximized)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isMinimized)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isModal)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isVisible)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isWindow)
PB_FORWARD_GET(QScriptWidget, m_widget, bool, isWindowModified)
PB_FORWARD_GET(QScriptWidget, m_widget, qreal, windowOpacity)
PB_FORWARD_GET(QScriptWidget, m_widget, int, x)
PB_FORWARD_GET(QScriptWidget, m_widget, int, y)
PB_FORWARD_GET(QScriptWidget, m_widget, int, width)
PB_FORWARD_GET(QScriptWidget, m_widget, int, height)
PB_FORWARD_GET(QScriptWidget, m_widget, int, minimumWidth)
PB_FORWARD_GET(QScriptWidget, m_widget, int, maximumWidth)
PB_FORWARD_GET(QScriptWidget, m_widget, int, maximumHeight)
PB_FORWARD_GET(QScriptWidget, m_widget, int, minimumHeight)

int QScriptWidget::heightForWidth(int w) const
{
    // Qt answers -1 when the widget has no height-for-width dependence, so a gone widget's 0
    // differs from that.
    return m_widget ? m_widget->heightForWidth(w) : 0;
}

// Setters and actions: nothing while the widget is gone.

PB_FORWARD_CALL(QScriptWidget, m_widget, setWindowTitle, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setAccessibleName, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setAccessibleDescription, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setStatusTip, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setToolTip, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setWhatsThis, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setWindowFilePath, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setWindowIconText, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setWindowRole, (const QString &value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setDisabled, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setEnabled, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setHidden, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setVisible, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setWindowModified, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setAutoFillBackground, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setAcceptDrops, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setUpdatesEnabled, (bool value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setWindowOpacity, (qreal value), (value))
PB_FORWARD_CALL(QScriptWidget, m_widget, setSizeIncrement, (int w, int h), (w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setBaseSize, (int w, int h), (w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setFixedWidth, (int w), (w))
PB_FORWARD_CALL(QScriptWidget, m_widget, setFixedHeight, (int h), (h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setFixedSize, (int w, int h), (w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setMaximumWidth, (int w), (w))
PB_FORWARD_CALL(QScriptWidget, m_widget, setMaximumHeight, (int h), (h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setMaximumSize, (int w, int h), (w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setMinimumWidth, (int w), (w))
PB_FORWARD_CALL(QScriptWidget, m_widget, setMinimumHeight, (int h), (h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setMinimumSize, (int w, int h), (w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setContentsMargins, (int left, int top, int right, int bottom), (left, top, right, bottom))
PB_FORWARD_CALL(QScriptWidget, m_widget, setShortcutEnabled, (int id, bool enable), (id, enable))
PB_FORWARD_CALL(QScriptWidget, m_widget, setShortcutAutoRepeat, (int id, bool enable), (id, enable))
PB_FORWARD_CALL(QScriptWidget, m_widget, setGeometry, (int x, int y, int w, int h), (x, y, w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, setStyleSheet, (const QString &styleSheet), (styleSheet))
PB_FORWARD_CALL(QScriptWidget, m_widget, showFullScreen, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, showMaximized, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, showMinimized, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, showNormal, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, hide, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, lower, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, raise, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, update, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, update, (int x, int y, int w, int h), (x, y, w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, updateGeometry, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, repaint, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, repaint, (int x, int y, int w, int h), (x, y, w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, adjustSize, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, clearFocus, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, clearMask, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, ensurePolished, (), ())
PB_FORWARD_CALL(QScriptWidget, m_widget, resize, (int w, int h), (w, h))
PB_FORWARD_CALL(QScriptWidget, m_widget, move, (int x, int y), (x, y))

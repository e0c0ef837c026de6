// The script's handle on a native widget ("QWidget"): the widget's events as
// script signals, painting through a script painter, modal loops, and the
// widget's interface with enumerations as names and geometry as script values.
#ifndef QSCRIPTWIDGET_H
#define QSCRIPTWIDGET_H

#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QString>

class CVGScriptEngine;
class QEvent;
class QScriptContext;
class QScriptEngine;
class QScriptPainter;
class QWidget;

// GUI thread only.
//
// Ownership: a wrapper made with Owned (the "QWidget" constructor and the
// input controls) deletes its widget when it goes: with deleteLater, since a
// collection may run inside a handler of that widget's own event, and at once
// only while its engine is being destroyed. A Borrowed wrapper (published
// tool boxes, the related-widget getters) never deletes its widget: no
// editor widget is deleted through a script.
//
// Re-entrancy: every signal may run script code that collects this wrapper,
// destroys the widget or the painter; after each emit the filter and the
// paint handling touch only what they guarded.
//
// Every script method does nothing, or answers "", false, 0 or null, while
// the widget is gone, and ignores arguments of the wrong kind.
class QScriptWidget : public QObject
{
    Q_OBJECT

public:
    enum Ownership { Borrowed, Owned };

    // Only an owning construction runs a full garbage collection first (so
    // unreferenced script widgets go at the latest when the next one is
    // made); a borrowed one is cheap. Installs the event filter and enters the
    // engine's widget table when the engine is a CVGScriptEngine.
    QScriptWidget(QScriptEngine *engine, QWidget *widget, Ownership ownership);
    ~QScriptWidget() override;

    QWidget *widget() const { return m_widget.data(); }
    QScriptEngine *engine() const { return m_engine; }
    bool ownsWidget() const { return m_ownership == Owned; }
    // The script painter open on the widget during signalPaint, or null.
    QScriptPainter *painter() const;

    // The one reader of script-widget arguments: the wrapper a value stands
    // for (this class or a control), and its live widget; null otherwise.
    static QScriptWidget *fromValue(const QScriptValue &value);
    static QWidget *widgetOf(const QScriptValue &value);
    // A new wrapper handed to the script: script ownership, own members only.
    static QScriptValue wrap(QScriptEngine *engine, QScriptWidget *wrapper);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalActivationChange();
    void signalEnter();
    void signalLeave();
    void signalResize(int width, int height);
    void signalMouseMove(int x, int y);
    void signalMousePress(int x, int y, int btn);
    void signalMouseRelease(int x, int y);
    void signalMouseDoubleClick(int x, int y, int btn);
    void signalWheel(int delta);
    void signalKeyPress(int key);
    void signalKeyRelease();
    void signalShow();
    void signalHide();
    void signalClose();
    void signalToolTip();
    void signalPaint(QScriptValue value);

public slots:
    // Removes obj's table entry (when it names this wrapper) and deletes the
    // wrapper on the next pass of the event loop.
    void destroyWidget(QObject *obj);
    void destroyWidget();

public:
    // ---- Related widgets: a global that wraps the widget's newest wrapper,
    // else a new borrowed wrapper; null when there is none.
    Q_INVOKABLE QScriptValue window() const;
    Q_INVOKABLE QScriptValue parentWidget() const;
    Q_INVOKABLE QScriptValue nativeParentWidget() const;
    Q_INVOKABLE QScriptValue focusProxy() const;
    Q_INVOKABLE QScriptValue focusWidget() const;
    Q_INVOKABLE QScriptValue nextInFocusChain() const;
    Q_INVOKABLE QScriptValue previousInFocusChain() const;
    Q_INVOKABLE QScriptValue childAt(int x, int y) const;
    Q_INVOKABLE QScriptValue childAt(const QScriptValue &point) const;

    // ---- Settings as names
    Q_INVOKABLE QString windowType() const;
    Q_INVOKABLE QString windowFlags() const;
    Q_INVOKABLE QString windowState() const;
    Q_INVOKABLE QString windowModality() const;
    Q_INVOKABLE QString contextMenuPolicy() const;
    Q_INVOKABLE QString focusPolicy() const;
    // Names outside the attribute table and Qt 4-only names answer false.
    Q_INVOKABLE bool testAttribute(const QString &name) const;
    Q_INVOKABLE void setWindowFlags(const QString &value);
    Q_INVOKABLE void setWindowState(const QString &value);
    Q_INVOKABLE void setWindowModality(const QString &value);
    Q_INVOKABLE void setContextMenuPolicy(const QString &value);
    Q_INVOKABLE void setFocusPolicy(const QString &value);
    // Names outside the attribute table and Qt 4-only names change nothing.
    Q_INVOKABLE void setAttribute(const QString &name, bool on);
    Q_INVOKABLE void setAttribute(const QString &name);
    Q_INVOKABLE void setFocus(const QString &reason);
    Q_INVOKABLE void setFocus();
    Q_INVOKABLE void setSizePolicy(const QString &hor, const QString &vert);
    Q_INVOKABLE void setCursor(const QString &shape);

    // ---- Other script widgets
    Q_INVOKABLE bool isAncestorOf(const QScriptValue &other) const;
    Q_INVOKABLE bool isEnabledTo(const QScriptValue &other) const;
    Q_INVOKABLE bool isVisibleTo(const QScriptValue &other) const;
    // Another script widget's widget, or none (the widget becomes a window).
    // A descendant of the widget, or the widget itself, changes nothing.
    Q_INVOKABLE void setParent(const QScriptValue &value);
    Q_INVOKABLE void setFocusProxy(const QScriptValue &value);
    // Only a script box layout; one that holds this widget or an ancestor of
    // it changes nothing.
    Q_INVOKABLE void setLayout(const QScriptValue &value);

    // ---- Geometry as script values
    Q_INVOKABLE QScriptValue pos() const;
    Q_INVOKABLE QScriptValue rect() const;
    Q_INVOKABLE QScriptValue childrenRect() const;
    Q_INVOKABLE QScriptValue contentsRect() const;
    Q_INVOKABLE QScriptValue geometry() const;
    Q_INVOKABLE QScriptValue frameGeometry() const;
    Q_INVOKABLE QScriptValue normalGeometry() const;
    Q_INVOKABLE QScriptValue contentsMargins() const;
    Q_INVOKABLE void setGeometry(const QScriptValue &rect);
    Q_INVOKABLE void update(const QScriptValue &rect);
    Q_INVOKABLE void repaint(const QScriptValue &rect);
    Q_INVOKABLE void move(const QScriptValue &point);
    Q_INVOKABLE void setContentsMargins(const QScriptValue &margins);
    // From or to another script widget's coordinates; a widget outside this
    // one's parent chain is mapped through global coordinates.
    Q_INVOKABLE QScriptValue mapFrom(const QScriptValue &parent, const QScriptValue &pos) const;
    Q_INVOKABLE QScriptValue mapTo(const QScriptValue &parent, const QScriptValue &pos) const;
    Q_INVOKABLE QScriptValue mapFromParent(const QScriptValue &pos) const;
    Q_INVOKABLE QScriptValue mapFromGlobal(const QScriptValue &pos) const;
    Q_INVOKABLE QScriptValue mapToParent(const QScriptValue &pos) const;
    Q_INVOKABLE QScriptValue mapToGlobal(const QScriptValue &pos) const;

    // ---- Showing
    // A modal widget's show waits until the widget closes (or it or this
    // wrapper is destroyed, or the application quits); showModal makes it
    // window modal for that wait.
    Q_INVOKABLE void show();
    Q_INVOKABLE void showModal();
    Q_INVOKABLE bool close();

    // ---- Forwarded to the widget
    Q_INVOKABLE void setObjectName(const QString &name);
    Q_INVOKABLE void setMouseTracking(bool enable);
    Q_INVOKABLE QString objectName() const;
    Q_INVOKABLE QString windowTitle() const;
    Q_INVOKABLE QString windowRole() const;
    Q_INVOKABLE QString windowIconText() const;
    Q_INVOKABLE QString windowFilePath() const;
    Q_INVOKABLE QString toolTip() const;
    Q_INVOKABLE bool acceptDrops() const;
    Q_INVOKABLE QString accessibleDescription() const;
    Q_INVOKABLE QString accessibleName() const;
    Q_INVOKABLE bool updatesEnabled() const;
    Q_INVOKABLE bool autoFillBackground() const;
    Q_INVOKABLE bool hasFocus() const;
    Q_INVOKABLE bool hasMouseTracking() const;
    Q_INVOKABLE bool isActiveWindow() const;
    Q_INVOKABLE bool isEnabled() const;
    Q_INVOKABLE bool isFullScreen() const;
    Q_INVOKABLE bool isHidden() const;
    Q_INVOKABLE bool isMaximized() const;
    Q_INVOKABLE bool isMinimized() const;
    Q_INVOKABLE bool isModal() const;
    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE bool isWindow() const;
    Q_INVOKABLE bool isWindowModified() const;
    Q_INVOKABLE qreal windowOpacity() const;
    Q_INVOKABLE int x() const;
    Q_INVOKABLE int y() const;
    Q_INVOKABLE int width() const;
    Q_INVOKABLE int height() const;
    Q_INVOKABLE int minimumWidth() const;
    Q_INVOKABLE int maximumWidth() const;
    Q_INVOKABLE int maximumHeight() const;
    Q_INVOKABLE int minimumHeight() const;
    Q_INVOKABLE int heightForWidth(int w) const;
    Q_INVOKABLE void setWindowTitle(const QString &value);
    Q_INVOKABLE void setAccessibleName(const QString &value);
    Q_INVOKABLE void setAccessibleDescription(const QString &value);
    Q_INVOKABLE void setStatusTip(const QString &value);
    Q_INVOKABLE void setToolTip(const QString &value);
    Q_INVOKABLE void setWhatsThis(const QString &value);
    Q_INVOKABLE void setWindowFilePath(const QString &value);
    Q_INVOKABLE void setWindowIconText(const QString &value);
    Q_INVOKABLE void setWindowRole(const QString &value);
    Q_INVOKABLE void setDisabled(bool value);
    Q_INVOKABLE void setEnabled(bool value);
    Q_INVOKABLE void setHidden(bool value);
    Q_INVOKABLE void setVisible(bool value);
    Q_INVOKABLE void setWindowModified(bool value);
    Q_INVOKABLE void setAutoFillBackground(bool value);
    Q_INVOKABLE void setAcceptDrops(bool value);
    Q_INVOKABLE void setUpdatesEnabled(bool value);
    Q_INVOKABLE void setWindowOpacity(qreal value);
    Q_INVOKABLE void setSizeIncrement(int w, int h);
    Q_INVOKABLE void setBaseSize(int w, int h);
    Q_INVOKABLE void setFixedWidth(int w);
    Q_INVOKABLE void setFixedHeight(int h);
    Q_INVOKABLE void setFixedSize(int w, int h);
    Q_INVOKABLE void setMaximumWidth(int w);
    Q_INVOKABLE void setMaximumHeight(int h);
    Q_INVOKABLE void setMaximumSize(int w, int h);
    Q_INVOKABLE void setMinimumWidth(int w);
    Q_INVOKABLE void setMinimumHeight(int h);
    Q_INVOKABLE void setMinimumSize(int w, int h);
    Q_INVOKABLE void setContentsMargins(int left, int top, int right, int bottom);
    Q_INVOKABLE void setShortcutEnabled(int id, bool enable);
    Q_INVOKABLE void setShortcutAutoRepeat(int id, bool enable);
    Q_INVOKABLE void setGeometry(int x, int y, int w, int h);
    Q_INVOKABLE void setStyleSheet(const QString &styleSheet);
    Q_INVOKABLE void showFullScreen();
    Q_INVOKABLE void showMaximized();
    Q_INVOKABLE void showMinimized();
    Q_INVOKABLE void showNormal();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void lower();
    Q_INVOKABLE void raise();
    Q_INVOKABLE void update();
    Q_INVOKABLE void update(int x, int y, int w, int h);
    Q_INVOKABLE void updateGeometry();
    Q_INVOKABLE void repaint();
    Q_INVOKABLE void repaint(int x, int y, int w, int h);
    Q_INVOKABLE void adjustSize();
    Q_INVOKABLE void clearFocus();
    Q_INVOKABLE void clearMask();
    Q_INVOKABLE void ensurePolished();
    Q_INVOKABLE void resize(int w, int h);
    Q_INVOKABLE void move(int x, int y);

protected:
    // The input controls' filter: only the events that every script widget
    // turns into signals (enter, leave, resize, show, hide, close, activation
    // change, tool tip); the controls keep their own input and painting.
    bool controlEventFilter(QObject *watched, QEvent *event);

private:
    friend class CVGScriptEngine;

    // The engine is going: stop filtering and forwarding, drop the table;
    // an owned widget is then deleted at once with the wrapper.
    void detachFromEngine();
    // watched is this wrapper's live widget.
    bool isOwnWidget(const QObject *watched) const;
    // The events shared with the controls; false for the rest.
    bool commonEvent(QEvent *event);
    bool paintEvent();
    // Whether input events also reach the widget: a parentless window.
    bool passesInputOn() const;
    QScriptValue related(QWidget *other) const;
    QScriptValue newPoint(const QPoint &point) const;
    QScriptValue newRect(const QRect &rect) const;
    // Runs a local event loop from start() until signalClose, the widget's or
    // this wrapper's destruction, or the application's quit.
    void waitForClose(bool makeWindowModal);

    QScriptEngine *m_engine;
    QPointer<QWidget> m_widget;
    QPointer<QScriptPainter> m_painter;
    // The engine's table while it lives; null for other engines.
    CVGScriptEngine *m_table = nullptr;
    // The table key: the widget's address when wrapped.
    quint64 m_key = 0;
    Ownership m_ownership;
    bool m_engineClosing = false;
};

// "QWidget": (script widget) a child of it, (text) a window with the named
// flags, (object, text) both; anything else a plain parentless widget. The
// new wrapper owns the widget.
QScriptValue newScriptWidget(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTWIDGET_H

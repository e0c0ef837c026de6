// The editor's one script engine: runs the interface's control script with the
// global functions and the script classes' constructors, publishes native
// objects, and reports what the scripts get wrong.
#ifndef CVGSCRIPTENGINE_H
#define CVGSCRIPTENGINE_H

#include <QHash>
#include <QObject>
#include <QScriptEngine>
#include <QScriptValue>
#include <QScriptValueList>
#include <QSet>
#include <QString>

class CVGScriptMonitor;
class QScriptWidget;
class QWidget;

// GUI thread only: the engine, its globals and every script object.
//
// Failures never reach the user as script errors of ours: every uncaught
// exception of a run (runFile, runScript), of an included file, of a signal
// handler or of callFunction is written once to Qt's warning output
// (category "editor.script") with its file, line and backtrace, and cleared.
// A run or handler that computes longer than timeLimit() is aborted and
// reported the same way; time spent in modal waits (WaitScope) does not count.
// During a long run the engine lets events through (that is how the abort
// arrives), at most once a second.
class CVGScriptEngine : public QScriptEngine
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGScriptEngine)

public:
    static const int kTimeLimitMs = 10000;

    // What the shell's JSON popups provide: a new popup from its description
    // and parent (null for none). The engine never deletes it.
    using PopupConstructor = QObject *(*)(const QString &json, QWidget *parent);

    // The global functions and constructors are registered in their fixed
    // order; none is read-only, so a script may replace any of them.
    CVGScriptEngine();
    // Deletes every object the scripts own; clears scriptEngine if it is this.
    // Script widgets' own widgets go at once; editor widgets they stand for
    // are never deleted.
    ~CVGScriptEngine() override;

    // Publishes object under name with Qt ownership (the engine never deletes
    // it), its own class's members only. Null objects and empty names are
    // ignored.
    void addGlobalObject(QObject *object, const QString &name);
    // Publishes an editor widget (a tool box) under name as an undeletable
    // script widget; the widget and the wrapper are both named name. The
    // wrapper never deletes the widget. Null widgets and empty names are
    // ignored.
    void addGlobalWidget(QWidget *widget, const QString &name);
    // The widget table: the newest live wrapper made on this engine for
    // widget, or null. Wrappers enter at construction and leave when they or
    // their widget go, so an entry never names a dead wrapper.
    QScriptWidget *wrapperOf(const QWidget *widget) const;

    // The first global, in enumeration order and not skipped in enumeration,
    // whose value wraps exactly object; the null value when none does.
    QScriptValue scriptValueByObject(QObject *object);

    // Runs a UTF-8 script file in the global scope with its path as the file
    // name: the control script, the tests' scripts. An unreadable file gives
    // false and a warning naming it.
    QScriptValue runFile(const QString &path);
    QScriptValue runScript(const QString &text, const QString &fileName);
    // Calls a script function from native code (the close query, menu
    // queries), with the same reporting and time limit.
    QScriptValue callFunction(const QScriptValue &function, const QScriptValue &thisObject = QScriptValue(),
                              const QScriptValueList &args = QScriptValueList());

    // Script code of this engine runs now: a run, a handler, a native call,
    // and what they let through while they compute (modal waits excepted).
    bool isRunning() const;

    // The limit on one run or handler, in milliseconds; tests shorten it.
    int timeLimit() const;
    void setTimeLimit(int ms);

    // While one lives, a modal wait runs (alert, the colour dialog, a script
    // widget's show or showModal): its time does not count against the run
    // that waits, and handlers that run meanwhile get limits of their own.
    class WaitScope
    {
    public:
        explicit WaitScope(QScriptEngine *engine);
        ~WaitScope();
        Q_DISABLE_COPY(WaitScope)

    private:
        CVGScriptEngine *m_engine;
    };

    // Reports the engine's uncaught exception, if any, once and clears it;
    // fileName names the file when the exception does not. A pending abort is
    // left to the run it belongs to.
    void reportUncaughtException(const QString &fileName);

    // The popup constructors, registered once by the shell; without them
    // "CDXMessageBox" and "CDXContextMenu" answer null.
    static void setMessageBoxConstructor(PopupConstructor constructor);
    static void setContextMenuConstructor(PopupConstructor constructor);
    static PopupConstructor messageBoxConstructor();
    static PopupConstructor contextMenuConstructor();

    // The widget that a parent argument stands for: only a value wrapping a
    // script widget with a live widget has one; null for anything else.
    // (The one reader of script-widget arguments: QScriptWidget::widgetOf.)
    static QWidget *parentWidget(const QScriptValue &value);

    // Reads a UTF-8 script file; false when it cannot be opened.
    static bool readScriptFile(const QString &path, QString *text);

private:
    friend class QScriptWidget;
    // Called by QScriptWidget only.
    void enterWrapper(QScriptWidget *wrapper, quint64 key);
    void leaveWrapper(QScriptWidget *wrapper, quint64 key);
    void forgetWrapper(QScriptWidget *wrapper, quint64 key);
    // Before the base deletes the script-owned objects: every wrapper stops
    // filtering and signalling and lets go of this engine's table.
    void detachWrappers();

    void finishRun(bool began, const QString &fileName);
    void handlerException(const QScriptValue &exception);
    void reportAbort();

    // Owned by the QScriptEngine base, which deletes its agents.
    CVGScriptMonitor *m_monitor;
    // Widget address -> newest wrapper; not owned.
    QHash<quint64, QScriptWidget *> m_widgetTable;
    // Every live wrapper made on this engine; not owned.
    QSet<QScriptWidget *> m_wrappers;
};

// The editor's engine, set by the root after the control script's first run
// (null until then); cleared when that engine is destroyed.
extern CVGScriptEngine *scriptEngine;

#endif // CVGSCRIPTENGINE_H

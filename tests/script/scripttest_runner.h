// Runs a test script in a CVGScriptEngine as the editor runs its control
// script: the storage published as "storage", a stand-in of the editor's
// published objects as "app", the popups' constructors replaced by recorders,
// and a driver "test" that collects one result per row.
//
// Used by the script tests and by the script_runner program; other test
// programs add driver objects of their own with addGlobal.
#ifndef SCRIPTTEST_RUNNER_H
#define SCRIPTTEST_RUNNER_H

#include "script/cvgscriptengine.h"
#include "storage/cvgstorage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QScriptValue>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantList>
#include <QVector>

#include <memory>

namespace scripttest {

struct RowResult
{
    QString file;
    QString row;
    bool passed = false;
    QString detail;
};

class ScriptTestRunner;

// A published object with a signal that the test fires from the event loop
// (so its handlers run as runs of their own) or from inside a run.
class ScriptTestStandIn : public QObject
{
    Q_OBJECT

public:
    explicit ScriptTestStandIn(ScriptTestRunner *runner);

signals:
    void signalTest(int value);

public slots:
    void fire(int value) { emit signalTest(value); }
    void fireLater(int ms, int value);

private:
    ScriptTestRunner *m_runner;
};

// "test": the rows' checks and the hooks a test script needs.
class ScriptTestDriver : public QObject
{
    Q_OBJECT

public:
    explicit ScriptTestDriver(ScriptTestRunner *runner);

public slots:
    void ok(const QString &row, bool condition, const QString &detail = QString());
    void eq(const QString &row, const QScriptValue &actual, const QScriptValue &expected);
    void near(const QString &row, double actual, double expected, double tolerance);

    // Messages written since the last call, as objects {type, category, text};
    // type is "debug", "warning" or "critical".
    QVariantList takeMessages();
    // The number of taken messages whose text contains part.
    int count(const QVariantList &messages, const QString &part) const;

    // Calls fn from the event loop after ms, as native code calls script
    // functions, once no script runs (a long run lets timers through); the
    // runner waits for it.
    void later(int ms, const QScriptValue &fn);
    // Closes the modal widget that is open after ms: accepts or rejects it; a
    // colour dialog accepted takes (r, g, b) first.
    void closeModalAfter(int ms, bool accept);
    void chooseColorAfter(int ms, int r, int g, int b);
    // The window title of the last modal widget closed so, and what kind of
    // widget it was ("QMessageBox", "QColorDialog").
    QString lastModalTitle() const { return m_modalTitle; }
    QString lastModalClass() const { return m_modalClass; }
    // Sets the working folder (relative paths resolve against it).
    void setCurrentDir(const QString &path);
    QString currentDir() const;

    void setTimeLimit(int ms);
    QScriptValue runFile(const QString &path);
    // The line of the current test file that holds marker (1-based), 0 when none.
    int lineOf(const QString &marker) const;
    QString dataPath(const QString &name) const;
    // A file of the source tree, by its path from the top.
    QString sourcePath(const QString &path) const;
    // Native views of script objects: a pixel as "#aarrggbb" (empty when the
    // value is no image or the pixel lies outside), whether every byte of an
    // image is 0, a gradient's stops as "position:#aarrggbb" joined by " ".
    QString pixel(const QScriptValue &image, int x, int y) const;
    bool allBytesZero(const QScriptValue &image) const;
    QString stops(const QScriptValue &gradient) const;
    // Deletes the native object of a script value, as the collector does.
    void deleteObject(const QScriptValue &value);
    QString tempPath(const QString &name) const;
    QString currentFile() const;
    // What the popup recorders were given: objects {kind, json, hasParent}.
    QVariantList popups() const;

private:
    struct Scheduled
    {
        qint64 due; // ms on m_clock
        QScriptValue fn;
    };

    void closeModal(bool accept, const QColor *color);
    void dispatch();

    ScriptTestRunner *m_runner;
    // Callbacks of later(), run in order of their due times.
    QVector<Scheduled> m_scheduled;
    QElapsedTimer m_clock;
    QTimer m_dispatcher;
    QString m_modalTitle;
    QString m_modalClass;
};

class ScriptTestRunner
{
public:
    ScriptTestRunner();
    ~ScriptTestRunner();

    CVGScriptEngine &engine() { return *m_engine; }
    CVGStorage &storage() { return *m_storage; }
    ScriptTestStandIn &app() { return *m_app; }
    // Publishes a further driver object under name.
    void addGlobal(QObject *object, const QString &name);

    // Runs the file, then lets the event loop run until everything the
    // script scheduled has happened (at most timeoutMs); prints one line per
    // row. The results of this file.
    QVector<RowResult> runFile(const QString &path, int timeoutMs = 60000);

    // Messages captured from Qt's message handler since the last take.
    QVariantList takeMessages();

    // Bookkeeping of scheduled callbacks.
    void schedule() { ++m_pending; }
    void done() { --m_pending; }

    void record(const QString &row, bool passed, const QString &detail);
    const QString &currentFile() const { return m_file; }
    QString tempDir() const { return m_temp.path(); }

private:
    std::unique_ptr<CVGStorage> m_storage;
    std::unique_ptr<CVGScriptEngine> m_engine;
    std::unique_ptr<ScriptTestStandIn> m_app;
    std::unique_ptr<ScriptTestDriver> m_driver;
    QTemporaryDir m_temp;
    QString m_file;
    QVector<RowResult> m_results;
    int m_pending = 0;
};

// The popups the recorders made (kind "CDXMessageBox" or "CDXContextMenu").
QVariantList recordedPopups();

} // namespace scripttest

#endif // SCRIPTTEST_RUNNER_H

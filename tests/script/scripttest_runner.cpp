/*
 * Runs a test script in a CVGScriptEngine and turns its checks into rows of pass or fail. The
 * runner's constructor installs a Qt message handler that copies every message into a shared list,
 * and replaces the engine's message-box and context-menu constructors with recorders that keep
 * plain QObjects in a shared list; the destructor undoes both. Script calls to the driver's ok, eq
 * and near reach record(), which stores a RowResult and prints a line. later() and fireLater()
 * raise the runner's pending count and lower it once their callback has run, and runFile() keeps
 * the event loop turning until that count is zero or the limit passes. The message and popup lists
 * are file-level statics, so any runners alive at once share them.
 */
#include "scripttest_runner.h"

#include "../common/testtime.h"

#include "script/qscriptconicalgradient.h"
#include "script/qscriptimage.h"
#include "script/qscriptlineargradient.h"
#include "script/qscriptradialgradient.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <cstdio>
#include <list>

namespace scripttest {

namespace {

// Guards s_messages, because Qt may call a message handler from any thread.
QMutex s_messagesLock;
QVariantList s_messages;
// The handler that was in place before the runner; messages are passed on to it so they still
// appear as usual.
QtMessageHandler s_previousHandler = nullptr;

// Maps each message to {type, category, text}. Any type other than debug, info or warning, fatal
// included, is named "critical".
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const char *name = type == QtDebugMsg ? "debug" : type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning"
                                                                                                       : "critical";
    {
        QMutexLocker lock(&s_messagesLock);
        QVariantMap message;
        message.insert(QStringLiteral("type"), QString::fromLatin1(name));
        // A message with no category gets an empty string.
        message.insert(QStringLiteral("category"), QString::fromLatin1(context.category ? context.category : ""));
        message.insert(QStringLiteral("text"), text);
        s_messages << message;
    }
    // Forwarded after the lock is released, so the lock is not held while the previous handler
    // runs.
    if (s_previousHandler)
        s_previousHandler(type, context, text);
}

// The shell's popups, replaced by objects that remember what they were given.
std::list<std::unique_ptr<QObject>> s_popups;

// The JSON goes into the object name, and the kind and whether a parent was given go into dynamic
// properties. s_popups owns the object; a std::list keeps the returned pointer valid until the
// list is cleared in the runner's destructor.
QObject *recordPopup(const char *kind, const QString &json, QWidget *parent)
{
    auto popup = std::make_unique<QObject>();
    popup->setObjectName(json);
    popup->setProperty("kind", QString::fromLatin1(kind));
    popup->setProperty("hasParent", parent != nullptr);
    s_popups.push_back(std::move(popup));
    return s_popups.back().get();
}

QObject *recordMessageBox(const QString &json, QWidget *parent)
{
    return recordPopup("CDXMessageBox", json, parent);
}

QObject *recordContextMenu(const QString &json, QWidget *parent)
{
    return recordPopup("CDXContextMenu", json, parent);
}

// Quotes strings, so a failed eq reports "5" for a string and 5 for a number.
QString show(const QScriptValue &value)
{
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return value.toString();
}

} // namespace

// Reads the recorders' objects back in the order they were made.
QVariantList recordedPopups()
{
    QVariantList list;
    for (const auto &popup : s_popups) {
        QVariantMap entry;
        entry.insert(QStringLiteral("kind"), popup->property("kind"));
        entry.insert(QStringLiteral("json"), popup->objectName());
        entry.insert(QStringLiteral("hasParent"), popup->property("hasParent"));
        list << entry;
    }
    return list;
}

ScriptTestStandIn::ScriptTestStandIn(ScriptTestRunner *runner)
    : m_runner(runner)
{
}

// The count is raised before the timer starts, so runFile() waits for this signal. done() comes
// after the emit, so the count drops only once every handler has returned. Because the emit comes
// from the event loop, those handlers run outside any script run.
void ScriptTestStandIn::fireLater(int ms, int value)
{
    m_runner->schedule();
    QTimer::singleShot(ms, this, [this, value]() {
        emit signalTest(value);
        m_runner->done();
    });
}

// m_clock is the base of every due time. While callbacks wait, the dispatcher polls every 5 ms.
ScriptTestDriver::ScriptTestDriver(ScriptTestRunner *runner)
    : m_runner(runner)
{
    m_clock.start();
    m_dispatcher.setInterval(5);
    connect(&m_dispatcher, &QTimer::timeout, this, &ScriptTestDriver::dispatch);
}

void ScriptTestDriver::ok(const QString &row, bool condition, const QString &detail)
{
    m_runner->record(row, condition, detail);
}

// Numbers are also compared through toNumber(), so two numbers equal as doubles pass even where
// strictlyEquals says no. NaN fails both tests.
void ScriptTestDriver::eq(const QString &row, const QScriptValue &actual, const QScriptValue &expected)
{
    const bool same = actual.strictlyEquals(expected)
        || (actual.isNumber() && expected.isNumber() && actual.toNumber() == expected.toNumber());
    m_runner->record(row, same, QStringLiteral("got %1, expected %2").arg(show(actual), show(expected)));
}

// The tolerance is inclusive: got 3, expected 2.5, tolerance 0.5 passes. A NaN on either side
// always fails.
void ScriptTestDriver::near(const QString &row, double actual, double expected, double tolerance)
{
    m_runner->record(row, std::abs(actual - expected) <= tolerance,
                     QStringLiteral("got %1, expected %2 within %3").arg(actual).arg(expected).arg(tolerance));
}

// Draining: a second call returns only the messages written since the first.
QVariantList ScriptTestDriver::takeMessages()
{
    return m_runner->takeMessages();
}

// A case-sensitive substring match against each message's "text".
int ScriptTestDriver::count(const QVariantList &messages, const QString &part) const
{
    int n = 0;
    for (const QVariant &message : messages) {
        if (message.toMap().value(QStringLiteral("text")).toString().contains(part))
            ++n;
    }
    return n;
}

// An insertion sort from the back. With due times [10, 20, 20, 30] and a new due time of 20, at
// steps back past 30 only and the entry goes in at index 3, after both 20s. start() restarts the
// interval when the timer is already running.
void ScriptTestDriver::later(int ms, const QScriptValue &fn)
{
    m_runner->schedule();
    const qint64 due = m_clock.elapsed() + ms;
    // After every callback due no later: equal times keep their order.
    int at = m_scheduled.size();
    while (at > 0 && m_scheduled.at(at - 1).due > due)
        --at;
    m_scheduled.insert(at, Scheduled{due, fn});
    m_dispatcher.start();
}

// Runs at most one callback per tick, and only once its due time has passed. done() follows the
// call, so the pending count drops only after the callback has returned.
void ScriptTestDriver::dispatch()
{
    // A long run lets timers through: what is due waits until it is over.
    if (m_runner->engine().isRunning())
        return;
    // The timer stops once the queue is empty; the next later() starts it again.
    if (m_scheduled.isEmpty()) {
        m_dispatcher.stop();
        return;
    }
    if (m_scheduled.first().due > m_clock.elapsed())
        return;
    const QScriptValue fn = m_scheduled.takeFirst().fn;
    m_runner->engine().callFunction(fn);
    m_runner->done();
}

// Only a QDialog is closed. When there is none, title and class are cleared, so lastModalTitle()
// reads empty and the script can tell that nothing was closed. The colour is set before accept()
// so the dialog returns it.
void ScriptTestDriver::closeModal(bool accept, const QColor *color)
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog) {
        m_modalTitle.clear();
        m_modalClass.clear();
        return;
    }
    m_modalTitle = dialog->windowTitle();
    m_modalClass = QString::fromLatin1(dialog->metaObject()->className());
    if (auto *colors = qobject_cast<QColorDialog *>(dialog); colors && color)
        colors->setCurrentColor(*color);
    if (accept)
        dialog->accept();
    else
        dialog->reject();
}

void ScriptTestDriver::closeModalAfter(int ms, bool accept)
{
    QTimer::singleShot(ms, this, [this, accept]() { closeModal(accept, nullptr); });
}

// The lambda holds its own copy of color, so the pointer passed to closeModal stays valid for the
// whole call.
void ScriptTestDriver::chooseColorAfter(int ms, int r, int g, int b)
{
    const QColor color(r, g, b);
    QTimer::singleShot(ms, this, [this, color]() { closeModal(true, &color); });
}

// Changes the working folder of the whole process, not just the script's.
void ScriptTestDriver::setCurrentDir(const QString &path)
{
    QDir::setCurrent(path);
}

QString ScriptTestDriver::currentDir() const
{
    return QDir::currentPath();
}

void ScriptTestDriver::setTimeLimit(int ms)
{
    m_runner->engine().setTimeLimit(ms);
}

QScriptValue ScriptTestDriver::runFile(const QString &path)
{
    return m_runner->engine().runFile(path);
}

// Reads the file from disk again on each call and returns the first matching line. An unreadable
// file gives 0, the same as no match.
int ScriptTestDriver::lineOf(const QString &marker) const
{
    QFile file(m_runner->currentFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(marker))
            return i + 1;
    }
    return 0;
}

// PB_SOURCE_DIR is fixed at compile time; name may contain subfolders.
QString ScriptTestDriver::dataPath(const QString &name) const
{
    return QStringLiteral(PB_SOURCE_DIR "/tests/data/script/") + name;
}

QString ScriptTestDriver::sourcePath(const QString &path) const
{
    return QStringLiteral(PB_SOURCE_DIR "/") + path;
}

// The QImage:: qualifier calls the base class's bounds check rather than any member of the same
// name in QScriptImage. An opaque red pixel gives "#ffff0000".
QString ScriptTestDriver::pixel(const QScriptValue &image, int x, int y) const
{
    const QScriptImage *img = image.isQObject() ? qobject_cast<QScriptImage *>(image.toQObject()) : nullptr;
    if (!img || !img->QImage::valid(x, y))
        return QString();
    return QColor::fromRgba(img->pixel(x, y)).name(QColor::HexArgb);
}

// A null image gives false, so an image with no bytes never counts as all zero. The scan covers
// sizeInBytes(), row padding included.
bool ScriptTestDriver::allBytesZero(const QScriptValue &image) const
{
    const QScriptImage *img = image.isQObject() ? qobject_cast<QScriptImage *>(image.toQObject()) : nullptr;
    if (!img || img->QImage::isNull())
        return false;
    const uchar *bits = img->constBits();
    for (qsizetype i = 0; i < img->sizeInBytes(); ++i) {
        if (bits[i])
            return false;
    }
    return true;
}

// Tries the three script gradient classes in turn; any other value gives an empty string. A
// red-to-blue gradient reads "0:#ffff0000 1:#ff0000ff", and a stop with an invalid colour reads
// "invalid".
QString ScriptTestDriver::stops(const QScriptValue &gradient) const
{
    QObject *object = gradient.isQObject() ? gradient.toQObject() : nullptr;
    const QGradient *g = nullptr;
    if (auto *linear = qobject_cast<QScriptLinearGradient *>(object))
        g = linear;
    else if (auto *radial = qobject_cast<QScriptRadialGradient *>(object))
        g = radial;
    else if (auto *conical = qobject_cast<QScriptConicalGradient *>(object))
        g = conical;
    if (!g)
        return QString();
    QStringList parts;
    for (const QGradientStop &stop : g->stops())
        parts << QStringLiteral("%1:%2").arg(stop.first).arg(stop.second.isValid() ? stop.second.name(QColor::HexArgb)
                                                                                     : QStringLiteral("invalid"));
    return parts.join(QLatin1Char(' '));
}

// Values that hold no QObject are ignored.
void ScriptTestDriver::deleteObject(const QScriptValue &value)
{
    if (value.isQObject())
        delete value.toQObject();
}

// The folder belongs to the runner's QTemporaryDir and is removed along with the runner; name is
// appended as given.
QString ScriptTestDriver::tempPath(const QString &name) const
{
    return m_runner->tempDir() + QLatin1Char('/') + name;
}

QString ScriptTestDriver::currentFile() const
{
    return m_runner->currentFile();
}

QVariantList ScriptTestDriver::popups() const
{
    return recordedPopups();
}

ScriptTestRunner::ScriptTestRunner()
    : m_storage(std::make_unique<CVGStorage>())
    , m_engine(std::make_unique<CVGScriptEngine>())
    , m_app(std::make_unique<ScriptTestStandIn>(this))
    , m_driver(std::make_unique<ScriptTestDriver>(this))
{
    s_previousHandler = qInstallMessageHandler(captureMessage);
    CVGScriptEngine::setMessageBoxConstructor(recordMessageBox);
    CVGScriptEngine::setContextMenuConstructor(recordContextMenu);
    m_storage->setObjectName(QStringLiteral("storage"));
    m_app->setObjectName(QStringLiteral("app"));
    m_engine->addGlobalObject(m_storage.get(), QStringLiteral("storage"));
    m_engine->addGlobalObject(m_app.get(), QStringLiteral("app"));
    m_engine->addGlobalObject(m_driver.get(), QStringLiteral("test"));
}

ScriptTestRunner::~ScriptTestRunner()
{
    m_engine.reset();
    CVGScriptEngine::setMessageBoxConstructor(nullptr);
    CVGScriptEngine::setContextMenuConstructor(nullptr);
    s_popups.clear();
    qInstallMessageHandler(s_previousHandler);
    s_previousHandler = nullptr;
    QMutexLocker lock(&s_messagesLock);
    s_messages.clear();
}

// The runner does not take ownership of object.
void ScriptTestRunner::addGlobal(QObject *object, const QString &name)
{
    m_engine->addGlobalObject(object, name);
}

// The swap empties the shared list under the lock, so every message is returned exactly once.
QVariantList ScriptTestRunner::takeMessages()
{
    QMutexLocker lock(&s_messagesLock);
    QVariantList messages;
    messages.swap(s_messages);
    return messages;
}

// Prints the file's base name: for ".../js/image.js" and row "crop" it prints "ok   image.js:
// crop". The flush keeps each line in order with other output even when stdout is buffered.
void ScriptTestRunner::record(const QString &row, bool passed, const QString &detail)
{
    RowResult result;
    result.file = m_file;
    result.row = row;
    result.passed = passed;
    result.detail = detail;
    m_results << result;
    const QString name = m_file.mid(m_file.lastIndexOf(QLatin1Char('/')) + 1);
    const QString line = passed ? QStringLiteral("ok   %1: %2").arg(name, row)
                                : QStringLiteral("FAIL %1: %2: %3").arg(name, row, detail);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Results are cleared and older messages drained first, so the file sees only what it causes
// itself. The loop runs 10 ms event loops so that timers and the dispatcher can fire. Work still
// pending at the limit adds one failed row to the results that are returned.
QVector<RowResult> ScriptTestRunner::runFile(const QString &path, int timeoutMs)
{
    m_file = path;
    m_results.clear();
    takeMessages();
    m_engine->runFile(path);
    const int limit = scaledMs(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    while (m_pending > 0 && clock.elapsed() < limit) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (m_pending > 0)
        record(QStringLiteral("everything scheduled has run"), false,
               QStringLiteral("%1 still pending after %2 ms").arg(m_pending).arg(limit));
    return m_results;
}

} // namespace scripttest

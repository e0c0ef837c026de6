/*
 * Implements the editor's script engine on QScriptEngine. The constructor registers the globals
 * from one table, installs a monitor agent that times runs, and routes signal-handler exceptions
 * to reporting. Each entry from native code (runScript, runFile through it, and callFunction)
 * brackets the evaluation with the monitor's beginEntry and endEntry, then calls finishRun.
 * finishRun reports either the abort, from the entry that began it, or the uncaught exception with
 * its file, line and backtrace, and clears it. The popup constructors are process-wide statics set
 * by the shell.
 */
#include "cvgscriptengine.h"
#include "cvgscriptengine_p.h"

#include "qscriptboxlayout.h"
#include "qscriptbrush.h"
#include "qscriptcolor.h"
#include "qscriptcombobox.h"
#include "qscriptconicalgradient.h"
#include "qscriptdoublespinbox.h"
#include "qscriptfont.h"
#include "qscriptfontmetricsf.h"
#include "qscriptimage.h"
#include "qscriptlineargradient.h"
#include "qscriptmargins.h"
#include "qscriptpainter.h"
#include "qscriptpen.h"
#include "qscriptpoint.h"
#include "qscriptpointf.h"
#include "qscriptradialgradient.h"
#include "qscriptrect.h"
#include "qscriptrectf.h"
#include "qscriptsimpletextedit.h"
#include "qscriptslider.h"
#include "qscriptwidget.h"
#include "qscriptxmlstreamreader.h"
#include "scriptargs_p.h"

#include <QFile>
#include <QScriptValueIterator>

#include <algorithm>

Q_LOGGING_CATEGORY(lcScript, "editor.script")

CVGScriptEngine *scriptEngine = nullptr;

namespace {

// A name and a native function; each entry becomes a global property holding a new function
// object.
struct Global
{
    const char *name;
    QScriptEngine::FunctionSignature function;
};

// The seven global functions, then the 22 constructors, in this order.
const Global kGlobals[] = {
    {"qDebug", scriptDebug},
    {"alert", scriptAlert},
    {"CDXMessageBox", scriptMessageBox},
    {"CDXContextMenu", scriptContextMenu},
    {"include", scriptInclude},
    {"collectGarbage", scriptCollectGarbage},
    {"getColorFromDialog", getColorFromDialog},
    {"QPoint", newScriptPoint},
    {"QPointF", newScriptPointF},
    {"QRect", newScriptRect},
    {"QRectF", newScriptRectF},
    {"QColor", newScriptColor},
    {"QImage", newScriptImage},
    {"QLinearGradient", newScriptLinearGradient},
    {"QRadialGradient", newScriptRadialGradient},
    {"QConicalGradient", newScriptConicalGradient},
    {"QBrush", newScriptBrush},
    {"QPen", newScriptPen},
    {"QFont", newScriptFont},
    {"QMargins", newScriptMargins},
    {"QFontMetricsF", newScriptFontMetricsF},
    {"QBoxLayout", newScriptBoxLayout},
    {"QPainter", newScriptPainter},
    {"QWidget", newScriptWidget},
    {"QSlider", newScriptSlider},
    {"QDoubleSpinBox", newScriptDoubleSpinBox},
    {"QComboBox", newScriptComboBox},
    {"QSimpleTextEdit", newScriptSimpleTextEdit},
    {"QXmlStreamReader", newScriptXmlStreamReader},
};

// Shared by every engine in the process; null until the shell sets them.
CVGScriptEngine::PopupConstructor s_messageBox = nullptr;
CVGScriptEngine::PopupConstructor s_contextMenu = nullptr;

// How often a long run lets events through (and so the watchdog's timer).
int eventsInterval(int limitMs)
{
    // A quarter of the limit, kept between 10 ms and 1 s: the default 10000 ms gives 1000, and a
    // 20 ms test limit gives 10.
    return std::clamp(limitMs / 4, 10, 1000);
}

QString seconds(int ms)
{
    // Three significant digits: 10000 ms prints as 10, 2500 as 2.5.
    return QString::number(ms / 1000.0, 'g', 3);
}

void writeReport(const CVGScriptPlace &place, const QString &message)
{
    // One warning: file:line: message, then each backtrace frame on its own indented line.
    QString text = QStringLiteral("%1:%2: %3").arg(place.file).arg(place.line).arg(message);
    for (const QString &frame : place.backtrace)
        text += QLatin1String("\n    ") + frame;
    qCWarning(lcScript).noquote() << text;
}

} // namespace

CVGScriptEngine::CVGScriptEngine()
    : m_monitor(new CVGScriptMonitor(this))
{
    setAgent(m_monitor);
    setTimeLimit(kTimeLimitMs); // also how often a long run lets events through

    QScriptValue global = globalObject();
    // Properties get default flags, so a script can overwrite any global; 0 is the declared
    // argument count.
    for (const Global &g : kGlobals)
        global.setProperty(QLatin1String(g.name), newFunction(g.function, 0));
    // Exceptions thrown in script signal handlers do not come back through evaluate or call, so
    // they are reported from this signal.
    connect(this, &QScriptEngine::signalHandlerException, this, &CVGScriptEngine::handlerException);
}

CVGScriptEngine::~CVGScriptEngine()
{
    // The global pointer is cleared only when it names this engine, so destroying another engine
    // leaves the editor's engine published.
    if (scriptEngine == this)
        scriptEngine = nullptr;
    detachWrappers();
    // The base deletes the script-owned objects after this body: nothing may
    // reach the monitor's state any more.
    setAgent(nullptr);
}

void CVGScriptEngine::addGlobalObject(QObject *object, const QString &name)
{
    if (!object || name.isEmpty())
        return;
    globalObject().setProperty(name, newQObject(object, QtOwnership, scriptargs::kOwnMembers));
}

QScriptValue CVGScriptEngine::scriptValueByObject(QObject *object)
{
    if (object) {
        // Only the global object's own properties are visited; a match on its prototype chain is
        // not found.
        QScriptValueIterator it(globalObject());
        while (it.hasNext()) {
            it.next();
            if (it.flags() & QScriptValue::SkipInEnumeration)
                continue;
            const QScriptValue value = it.value();
            if (value.isQObject() && value.toQObject() == object)
                return value;
        }
    }
    return nullValue();
}

bool CVGScriptEngine::readScriptFile(const QString &path, QString *text)
{
    QFile file(path);
    // On failure `text` is left untouched.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromUtf8(file.readAll());
    return true;
}

QScriptValue CVGScriptEngine::runFile(const QString &path)
{
    QString text;
    if (!readScriptFile(path, &text)) {
        qCWarning(lcScript).noquote() << QStringLiteral("cannot read the script file \"%1\"").arg(path);
        return QScriptValue(false);
    }
    return runScript(text, path);
}

QScriptValue CVGScriptEngine::runScript(const QString &text, const QString &fileName)
{
    // `began` is handed to endEntry and finishRun; only an entry whose `began` is true reports an
    // abort, so a nested entry leaves the report to the one that started it.
    const bool began = m_monitor->beginEntry();
    const QScriptValue result = evaluate(text, fileName, 1);
    m_monitor->endEntry(began);
    finishRun(began, fileName);
    return result;
}

QScriptValue CVGScriptEngine::callFunction(const QScriptValue &function, const QScriptValue &thisObject,
                                           const QScriptValueList &args)
{
    const bool began = m_monitor->beginEntry();
    // call() is not const, hence the copy of the handle.
    QScriptValue fn = function;
    const QScriptValue result = fn.call(thisObject, args);
    m_monitor->endEntry(began);
    finishRun(began, QString());
    return result;
}

void CVGScriptEngine::finishRun(bool began, const QString &fileName)
{
    if (m_monitor->isAborting()) {
        // An abort ends the whole run: the run that began it reports it.
        if (began)
            reportAbort();
        return;
    }
    reportUncaughtException(fileName);
}

void CVGScriptEngine::handlerException(const QScriptValue &)
{
    if (m_monitor->isAborting()) {
        // A handler that was a run of its own; one called inside a run is
        // ended with that run.
        if (!m_monitor->isRunning())
            reportAbort();
        return;
    }
    reportUncaughtException(QString());
}

void CVGScriptEngine::reportAbort()
{
    CVGScriptPlace place;
    // When the monitor hands over no place for the abort, nothing is written.
    if (!m_monitor->takeAbort(&place))
        return;
    writeReport(place, QStringLiteral("the script ran longer than %1 s and was aborted").arg(seconds(timeLimit())));
    // Clearing the abort's exception keeps reportUncaughtException from writing it as an ordinary
    // error.
    clearExceptions();
    // The engine stays marked for abortion until its next evaluate(), and
    // would abort the next handler at once.
    evaluate(QString());
}

void CVGScriptEngine::reportUncaughtException(const QString &fileName)
{
    // An abort's exception is left to reportAbort, which finishRun or handlerException calls.
    if (!hasUncaughtException() || m_monitor->isAborting())
        return;
    const QScriptValue exception = uncaughtException();
    CVGScriptPlace place;
    // The monitor's recorded place is used first; without it or its file, the exception's own
    // fileName property is used, and otherwise the caller's name, which is empty for callFunction
    // and handlers.
    if (!m_monitor->placeOf(exception, &place) || place.file.isEmpty()) {
        // Error objects carry their file; thrown plain values do not.
        const QScriptValue file = exception.property(QStringLiteral("fileName"));
        place.file = file.isString() ? file.toString() : fileName;
    }
    if (place.backtrace.isEmpty())
        place.backtrace = uncaughtExceptionBacktrace();
    // A line of 0 or less means the engine knows none, so the monitor's line is kept.
    const int line = uncaughtExceptionLineNumber();
    if (line > 0)
        place.line = line;
    writeReport(place, exception.toString());
    // Once cleared, the same exception is not reported again by an enclosing run's finishRun.
    clearExceptions();
}

bool CVGScriptEngine::isRunning() const
{
    return m_monitor->isRunning();
}

int CVGScriptEngine::timeLimit() const
{
    return m_monitor->limit();
}

void CVGScriptEngine::setTimeLimit(int ms)
{
    m_monitor->setLimit(ms);
    // The events interval follows the limit, since the abort can arrive only while events are let
    // through.
    setProcessEventsInterval(eventsInterval(ms));
    QScriptValue error = globalObject().property(QStringLiteral("Error"));
    const QString message = QStringLiteral("the script ran longer than %1 s and was aborted").arg(seconds(ms));
    // The abort value is rebuilt for each limit as an Error whose message names it: 10000 ms gives
    // "the script ran longer than 10 s and was aborted".
    m_monitor->setAbortValue(error.construct(QScriptValueList() << QScriptValue(message)));
}

CVGScriptEngine::WaitScope::WaitScope(QScriptEngine *engine)
    : m_engine(qobject_cast<CVGScriptEngine *>(engine))
{
    if (m_engine)
        m_engine->m_monitor->beginWait();
}

CVGScriptEngine::WaitScope::~WaitScope()
{
    if (m_engine)
        m_engine->m_monitor->endWait();
}

void CVGScriptEngine::setMessageBoxConstructor(PopupConstructor constructor)
{
    // Static, so one setting serves every engine.
    s_messageBox = constructor;
}

void CVGScriptEngine::setContextMenuConstructor(PopupConstructor constructor)
{
    s_contextMenu = constructor;
}

CVGScriptEngine::PopupConstructor CVGScriptEngine::messageBoxConstructor()
{
    return s_messageBox;
}

CVGScriptEngine::PopupConstructor CVGScriptEngine::contextMenuConstructor()
{
    return s_contextMenu;
}


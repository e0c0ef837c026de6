/*
 * Tracks nesting, position and timing of script code for the engine's watchdog. Runs the engine
 * enters itself are bracketed by beginEntry and endEntry, while contextPush and contextPop start
 * and stop handler runs when m_depth crosses the current level's base. positionChange keeps the
 * latest script id, line and context, which currentPlace turns into a place when the watchdog
 * expires and which exceptionThrow uses for throws that have no handler. beginWait stacks a level
 * whose base is the current depth, saving the waiting run's remaining time and place, and endWait
 * pops it and rearms that run with what it had left. takeAbort and placeOf hand over a stored
 * place and clear it.
 */
#include "cvgscriptengine.h"
#include "cvgscriptengine_p.h"

#include <QScriptContext>
#include <QScriptContextInfo>

CVGScriptMonitor::CVGScriptMonitor(CVGScriptEngine *engine)
    : QScriptEngineAgent(engine)
    , m_watchdog(engine, CVGScriptEngine::kTimeLimitMs)
{
    // The bottom level, with base 0, is there from the start; the members read m_levels.last()
    // without a size check, and endWait never pops below it.
    m_levels.append(Level());
    // Runs inside the running script's event processing: the place is where
    // the script stands now.
    QObject::connect(&m_watchdog, &CVGScriptWatchdog::expired, [this]() {
        m_aborted = true;
        m_abortPlace = currentPlace();
    });
}

void CVGScriptMonitor::scriptLoad(qint64 id, const QString &, const QString &fileName, int)
{
    m_files.insert(id, fileName);
}

void CVGScriptMonitor::scriptUnload(qint64 id)
{
    m_files.remove(id);
}

void CVGScriptMonitor::contextPush()
{
    ++m_depth;
    const Level &level = m_levels.last();
    // Example: at level 0 with base 0, a Qt signal calling a handler pushes the depth from 0 to 1,
    // which is base + 1, so a non-entry run starts; a nested call at depth 2 starts nothing.
    // Within an entry run, running is already true, so pushes start nothing.
    if (!level.running && m_depth == level.base + 1)
        startRun(false);
}

void CVGScriptMonitor::contextPop()
{
    // The context about to go is the current one.
    if (m_context && m_context == engine()->currentContext())
        m_context = m_context->parentContext();
    --m_depth;
    const Level &level = m_levels.last();
    // Only handler runs stop here, when the depth falls back to the level's base (for example from
    // 1 to 0 at level 0); entry runs end only in endEntry.
    if (level.running && !level.entry && m_depth <= level.base)
        stopRun();
}

void CVGScriptMonitor::positionChange(qint64 scriptId, int lineNumber, int)
{
    m_scriptId = scriptId;
    m_line = lineNumber;
    m_context = engine()->currentContext();
}

void CVGScriptMonitor::exceptionThrow(qint64 scriptId, const QScriptValue &exception, bool hasHandler)
{
    if (hasHandler)
        return;
    m_thrown = exception;
    m_throwPlace.file = m_files.value(scriptId);
    // The line is known only when the throw comes from the script that last reported a position;
    // otherwise it is -1.
    m_throwPlace.line = scriptId == m_scriptId ? m_line : -1;
    m_throwPlace.backtrace = engine()->currentContext()->backtrace();
}

void CVGScriptMonitor::startRun(bool entry)
{
    Level &level = m_levels.last();
    level.running = true;
    level.entry = entry;
    // Clearing the context keeps a new run's place from pointing into an earlier run's contexts.
    m_context = nullptr;
    m_watchdog.arm();
}

void CVGScriptMonitor::stopRun()
{
    Level &level = m_levels.last();
    level.running = false;
    level.entry = false;
    m_context = nullptr;
    m_watchdog.disarm();
}

bool CVGScriptMonitor::beginEntry()
{
    if (m_levels.last().running)
        return false;
    startRun(true);
    return true;
}

void CVGScriptMonitor::endEntry(bool began)
{
    if (began)
        stopRun();
}

void CVGScriptMonitor::beginWait()
{
    Level &waiting = m_levels.last();
    // The remaining time is saved before disarming, so endWait resumes the waiting run with what
    // it had left: 300 ms left before a long dialog is still 300 ms after it.
    waiting.remaining = m_watchdog.remaining();
    waiting.scriptId = m_scriptId;
    waiting.line = m_line;
    waiting.context = m_context;
    m_watchdog.disarm();
    Level level;
    // Handlers started during the wait push the depth to this base + 1 and so begin runs of the
    // new level.
    level.base = m_depth;
    m_levels.append(level);
    m_context = nullptr;
}

void CVGScriptMonitor::endWait()
{
    if (m_levels.size() < 2)
        return;
    // The closing level's run is disarmed before the waiting run's timer is armed again below.
    if (m_levels.last().running)
        m_watchdog.disarm();
    m_levels.removeLast();
    const Level &waiting = m_levels.last();
    // The wait's own handlers overwrote the place through positionChange; the waiting run's place
    // is put back.
    m_scriptId = waiting.scriptId;
    m_line = waiting.line;
    m_context = waiting.context;
    if (waiting.running)
        m_watchdog.arm(waiting.remaining);
}

bool CVGScriptMonitor::takeAbort(CVGScriptPlace *place)
{
    if (!m_aborted)
        return false;
    *place = m_abortPlace;
    m_aborted = false;
    m_abortPlace = CVGScriptPlace();
    return true;
}

bool CVGScriptMonitor::placeOf(const QScriptValue &exception, CVGScriptPlace *place)
{
    // Only the very value last thrown without a handler gets a place; the stored throw is cleared
    // either way, so asking again about the same exception gives false.
    const bool known = m_thrown.isValid() && m_thrown.strictlyEquals(exception);
    if (known)
        *place = m_throwPlace;
    m_thrown = QScriptValue();
    m_throwPlace = CVGScriptPlace();
    return known;
}

CVGScriptPlace CVGScriptMonitor::currentPlace() const
{
    CVGScriptPlace place;
    place.file = m_files.value(m_scriptId);
    place.line = m_line;
    // QtScript knows no line for a frame that is running; the innermost one
    // stands at m_line.
    bool innermost = true;
    for (QScriptContext *context = m_context; context; context = context->parentContext()) {
        const QScriptContextInfo info(context);
        QString name = info.functionName();
        if (name.isEmpty())
            name = context->parentContext() ? QStringLiteral("<anonymous>") : QStringLiteral("<global>");
        // Example: with m_context in f called from global code, f's line is m_line and the global
        // frame's line is its call line from QScriptContextInfo.
        const int line = innermost ? m_line : info.lineNumber();
        if (info.fileName().isEmpty())
            place.backtrace << name + QLatin1String("()"); // a native function
        else
            place.backtrace << QStringLiteral("%1() at %2:%3").arg(name, info.fileName()).arg(line);
        innermost = false;
    }
    return place;
}

#include "cvgscriptwatchdog.h"

#include <QScriptEngine>

#include <algorithm>

CVGScriptWatchdog::CVGScriptWatchdog(QScriptEngine *engine, int limitMs)
    : m_engine(engine)
    , m_limit(limitMs)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        emit expired();
        abortRun();
    });
}

void CVGScriptWatchdog::arm(int ms)
{
    m_timer.start(std::max(ms, 0));
}

void CVGScriptWatchdog::disarm()
{
    m_timer.stop();
}

int CVGScriptWatchdog::remaining() const
{
    return m_timer.isActive() ? std::max(m_timer.remainingTime(), 0) : 0;
}

void CVGScriptWatchdog::abortRun()
{
    if (m_engine->isEvaluating()) {
        m_engine->abortEvaluation(m_abortValue);
        return;
    }
    // A signal handler or a native call of a script function: while it lets
    // events through, the engine does not count as evaluating and would ignore
    // the abort. Inside a context of our own it takes it, and the interrupted
    // code stops at its next check.
    m_engine->pushContext();
    m_engine->abortEvaluation(m_abortValue);
    m_engine->popContext();
}

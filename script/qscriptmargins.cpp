/*
 * Gives the script a QMargins that it reads and changes through forwarding accessors; the
 * constructor form sets all four sides from four numbers, or leaves them all at 0.
 */
#include "qscriptmargins.h"

#include "scriptargs_p.h"

#include <QScriptContext>

QScriptMargins::QScriptMargins(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptMargins::QScriptMargins(QScriptEngine *engine, int left, int top, int right, int bottom)
    : QMargins(left, top, right, bottom)
    , m_engine(engine)
{
}

QScriptValue newScriptMargins(QScriptContext *context, QScriptEngine *engine)
{
    int m[4] = {0, 0, 0, 0};
    bool numbers = context->argumentCount() == 4;
    // Every argument's kind is checked before any is converted, so one string among four arguments
    // leaves all four sides at 0 rather than a mix.
    for (int i = 0; numbers && i < 4; ++i)
        numbers = context->argument(i).isNumber();
    for (int i = 0; numbers && i < 4; ++i)
        m[i] = scriptargs::toInt(context->argument(i));
    return scriptargs::wrap(engine, new QScriptMargins(engine, m[0], m[1], m[2], m[3]));
}

/*
 * Builds script real points. The "QPointF" constructor reads one argument through
 * QScriptValueToPointF or takes two numbers as doubles; anything else gives (0, 0).
 */
#include "qscriptpointf.h"

#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

QScriptPointF::QScriptPointF(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptPointF::QScriptPointF(QScriptEngine *engine, const QPointF &point)
    : QPointF(point)
    , m_engine(engine)
{
}

QScriptPointF::QScriptPointF(QScriptEngine *engine, qreal x, qreal y)
    : QPointF(x, y)
    , m_engine(engine)
{
}

QScriptValue newScriptPointF(QScriptContext *context, QScriptEngine *engine)
{
    QPointF point;
    const int count = context->argumentCount();
    if (count == 1) {
        QScriptValueToPointF(context->argument(0), point);
    } else if (count == 2 && context->argument(0).isNumber() && context->argument(1).isNumber()) {
        // Nothing is checked for drawability here, so QPointF(Infinity, 0) is stored as given.
        point = QPointF(context->argument(0).toNumber(), context->argument(1).toNumber());
    }
    return scriptargs::wrap(engine, new QScriptPointF(engine, point));
}

/*
 * Builds script integer points. The "QPoint" constructor reads one argument through
 * QScriptValueToPoint or two numbers through scriptargs::toInt, so QPoint(2.7, 1) goes through the
 * same conversion as any script integer.
 */
#include "qscriptpoint.h"

#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

QScriptPoint::QScriptPoint(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptPoint::QScriptPoint(QScriptEngine *engine, const QPoint &point)
    : QPoint(point)
    , m_engine(engine)
{
}

QScriptPoint::QScriptPoint(QScriptEngine *engine, int x, int y)
    : QPoint(x, y)
    , m_engine(engine)
{
}

QScriptValue newScriptPoint(QScriptContext *context, QScriptEngine *engine)
{
    QPoint point;
    const int count = context->argumentCount();
    if (count == 1) {
        QScriptValueToPoint(context->argument(0), point);
    } else if (count == 2 && context->argument(0).isNumber() && context->argument(1).isNumber()) {
        point = QPoint(scriptargs::toInt(context->argument(0)), scriptargs::toInt(context->argument(1)));
    }
    return scriptargs::wrap(engine, new QScriptPoint(engine, point));
}

/*
 * Gives scripts two ways in. wrap() exposes an object under Qt ownership, so the script engine
 * never deletes it. pos() hands out a fresh point on each call, which the engine owns. Both return
 * an invalid value when the engine is missing.
 */
#include "cvgmenucontext.h"

#include <script/qscriptpoint.h>

#include <QScriptEngine>

CVGMenuContext::CVGMenuContext(QScriptEngine *e)
    : QObject(nullptr), engine(e)
{
}

CVGMenuContext::~CVGMenuContext() = default;

QScriptValue CVGMenuContext::wrap(QScriptEngine *e, QObject *object)
{
    if (!e || !object)
        return QScriptValue();
    return e->newQObject(object, QScriptEngine::QtOwnership,
                         QScriptEngine::ExcludeSuperClassMethods | QScriptEngine::ExcludeSuperClassProperties
                             | QScriptEngine::ExcludeDeleteLater);
}

QScriptValue CVGMenuContext::pos()
{
    if (!engine)
        return QScriptValue();
    auto *point = new QScriptPoint(engine, position);
    // With script ownership, the engine deletes the point once no script holds it.
    return engine->newQObject(point, QScriptEngine::ScriptOwnership,
                              QScriptEngine::ExcludeSuperClassMethods | QScriptEngine::ExcludeSuperClassProperties
                                  | QScriptEngine::ExcludeDeleteLater);
}

// Helpers shared by the script classes: wrapping new objects for the script,
// telling argument kinds apart and reading numbers safely. Private to script/.
#ifndef SCRIPTARGS_P_H
#define SCRIPTARGS_P_H

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValue>

#include <cmath>

namespace scriptargs {

// The wrap of every script value, painter and reader: script ownership, only
// the class's own members visible (no objectName, no deleteLater).
constexpr QScriptEngine::QObjectWrapOptions kOwnMembers = QScriptEngine::ExcludeSuperClassMethods
    | QScriptEngine::ExcludeSuperClassProperties | QScriptEngine::ExcludeDeleteLater;

inline QScriptValue wrap(QScriptEngine *engine, QObject *object,
                         QScriptEngine::QObjectWrapOptions options = kOwnMembers)
{
    return engine->newQObject(object, QScriptEngine::ScriptOwnership, options);
}

// The native object of class T that value wraps, or null (also for a wrapper
// whose object is gone).
template <typename T>
T *objectOf(const QScriptValue &value)
{
    if (!value.isQObject())
        return nullptr;
    return qobject_cast<T *>(value.toQObject());
}

// The arguments of the script call that runs a method declared without
// parameters; none when the method is reached from native code.
inline QScriptValueList callArguments(QScriptEngine *engine)
{
    QScriptValueList args;
    QScriptContext *context = engine ? engine->currentContext() : nullptr;
    if (!context || !context->parentContext())
        return args;
    const int count = context->argumentCount();
    args.reserve(count);
    for (int i = 0; i < count; ++i)
        args << context->argument(i);
    return args;
}

// ECMAScript ToInt32: the fraction dropped, NaN and infinities as 0, the rest
// taken modulo 2^32. Never a C++ cast of a double.
inline int toInt(const QScriptValue &value)
{
    return value.toInt32();
}

// Reals that may reach the raster engine or the text layout: finite and no
// larger than 1e9 in magnitude (beyond that Qt's fixed-point rasterizer and
// its coordinate conversions overflow).
constexpr double kMaxDrawable = 1e9;

inline bool isDrawable(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxDrawable;
}
inline bool isDrawable(const QPointF &p)
{
    return isDrawable(p.x()) && isDrawable(p.y());
}
inline bool isDrawable(const QRectF &r)
{
    return isDrawable(r.x()) && isDrawable(r.y()) && isDrawable(r.width()) && isDrawable(r.height());
}

// A number argument that may be drawn: a script number within the limits.
inline bool drawableNumber(const QScriptValue &value, double *out)
{
    if (!value.isNumber())
        return false;
    const double v = value.toNumber();
    if (!isDrawable(v))
        return false;
    *out = v;
    return true;
}

// The integer rectangle (x, y, width, height) of Qt's QRect(x, y, w, h),
// built without signed overflow: false when an edge leaves the int range.
bool intRect(qint64 x, qint64 y, qint64 width, qint64 height, QRect *out);
// Two's-complement wrap of a 64-bit result into int, as ToInt32 would.
inline int wrapInt(qint64 v)
{
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(v)));
}

} // namespace scriptargs

#endif // SCRIPTARGS_P_H

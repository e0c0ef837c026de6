/*
 * Gives the script a linear gradient whose QLinearGradient base holds all of its state. Coordinate
 * mode, spread and colour stops go through shared scriptgradient helpers, and the point accessors
 * turn script points into QPointF and back. Every setter that takes coordinates runs the drawable
 * checks first and leaves the gradient as it was when they fail. newScriptLinearGradient picks a
 * constructor form by argument count and conversion, and falls back to the default gradient.
 */
#include "qscriptlineargradient.h"

#include "qscriptpointf.h"
#include "scriptargs_p.h"
#include "scriptgradient_p.h"

QScriptLinearGradient::QScriptLinearGradient(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptLinearGradient::QScriptLinearGradient(QScriptEngine *engine, const QLinearGradient &gradient)
    : QLinearGradient(gradient)
    , m_engine(engine)
{
}

QScriptLinearGradient::QScriptLinearGradient(QScriptEngine *engine, const QPointF &start, const QPointF &finalStop)
    : QLinearGradient(start, finalStop)
    , m_engine(engine)
{
}

QString QScriptLinearGradient::coordinateMode() const
{
    return scriptgradient::coordinateMode(*this);
}

QString QScriptLinearGradient::spread() const
{
    return scriptgradient::spread(*this);
}

void QScriptLinearGradient::setCoordinateMode(const QString &value)
{
    scriptgradient::setCoordinateMode(*this, value);
}

void QScriptLinearGradient::setSpread(const QString &value)
{
    scriptgradient::setSpread(*this, value);
}

void QScriptLinearGradient::setColorAt(qreal pos, const QScriptValue &color)
{
    scriptgradient::setColorAt(*this, pos, color);
}

QScriptValue QScriptLinearGradient::start() const
{
    // Each call returns a new script point built from the start's value, so changing that point in
    // the script does not move the gradient; only setStart does.
    return scriptargs::wrap(m_engine, new QScriptPointF(m_engine, QLinearGradient::start()));
}

QScriptValue QScriptLinearGradient::finalStop() const
{
    return scriptargs::wrap(m_engine, new QScriptPointF(m_engine, QLinearGradient::finalStop()));
}

void QScriptLinearGradient::setStart(const QScriptValue &value)
{
    QPointF p;
    // A value that does not convert to a drawable point leaves the start where it was, rather than
    // moving it to the origin.
    if (scriptgradient::drawablePoint(value, &p))
        QLinearGradient::setStart(p);
}

void QScriptLinearGradient::setStart(qreal x, qreal y)
{
    // Both coordinates are checked together as one point; for example (0, 2e9) is refused and the
    // start stays unchanged.
    if (scriptargs::isDrawable(QPointF(x, y)))
        QLinearGradient::setStart(x, y);
}

void QScriptLinearGradient::setFinalStop(const QScriptValue &value)
{
    QPointF p;
    if (scriptgradient::drawablePoint(value, &p))
        QLinearGradient::setFinalStop(p);
}

void QScriptLinearGradient::setFinalStop(qreal x, qreal y)
{
    if (scriptargs::isDrawable(QPointF(x, y)))
        QLinearGradient::setFinalStop(x, y);
}

QScriptValue newScriptLinearGradient(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    QScriptLinearGradient *gradient = nullptr;
    QPointF a;
    QPointF b;
    // Zero-filled so the array is defined even when an early drawableNumber fails and the && chain
    // skips the rest.
    double n[4] = {};
    // The forms are tried in order, and the first whose count fits and whose conversions all
    // succeed wins; for example four numbers with one NaN fall through to the default gradient,
    // never to a partial one.
    if (count == 1 && scriptargs::objectOf<QScriptLinearGradient>(context->argument(0))) {
        gradient = new QScriptLinearGradient(engine, *scriptargs::objectOf<QScriptLinearGradient>(context->argument(0)));
    } else if (count == 2 && scriptgradient::drawablePoint(context->argument(0), &a)
               && scriptgradient::drawablePoint(context->argument(1), &b)) {
        gradient = new QScriptLinearGradient(engine, a, b);
    } else if (count == 4 && scriptargs::drawableNumber(context->argument(0), &n[0])
               && scriptargs::drawableNumber(context->argument(1), &n[1])
               && scriptargs::drawableNumber(context->argument(2), &n[2])
               && scriptargs::drawableNumber(context->argument(3), &n[3])) {
        gradient = new QScriptLinearGradient(engine, QPointF(n[0], n[1]), QPointF(n[2], n[3]));
    } else {
        // Any other call, such as a wrong count or an undrawable value, gives Qt's default linear
        // gradient.
        gradient = new QScriptLinearGradient(engine);
    }
    return scriptargs::wrap(engine, gradient);
}

/*
 * Wraps a QConicalGradient as a script object by inheriting it, so the shared scriptgradient
 * helpers can work on the gradient itself for coordinate mode, spread and colour stops. Setters
 * for the centre and angle first check the input with the scriptargs drawable tests and leave the
 * gradient unchanged when the check fails. center() builds a new QScriptPointF from a value copy,
 * so a script that moves the returned point does not move the gradient's centre.
 * newScriptConicalGradient picks a form from the argument count and types and falls back to Qt's
 * default conical gradient.
 */
#include "qscriptconicalgradient.h"

#include "qscriptpointf.h"
#include "scriptargs_p.h"
#include "scriptgradient_p.h"

QScriptConicalGradient::QScriptConicalGradient(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptConicalGradient::QScriptConicalGradient(QScriptEngine *engine, const QConicalGradient &gradient)
    : QConicalGradient(gradient)
    , m_engine(engine)
{
}

QString QScriptConicalGradient::coordinateMode() const
{
    return scriptgradient::coordinateMode(*this);
}

QString QScriptConicalGradient::spread() const
{
    return scriptgradient::spread(*this);
}

void QScriptConicalGradient::setCoordinateMode(const QString &value)
{
    scriptgradient::setCoordinateMode(*this, value);
}

void QScriptConicalGradient::setSpread(const QString &value)
{
    scriptgradient::setSpread(*this, value);
}

void QScriptConicalGradient::setColorAt(qreal pos, const QScriptValue &color)
{
    scriptgradient::setColorAt(*this, pos, color);
}

QScriptValue QScriptConicalGradient::center() const
{
    return scriptargs::wrap(m_engine, new QScriptPointF(m_engine, QConicalGradient::center()));
}

void QScriptConicalGradient::setCenter(const QScriptValue &value)
{
    QPointF p;
    // A value that is not a drawable point leaves the old centre in place.
    if (scriptgradient::drawablePoint(value, &p))
        QConicalGradient::setCenter(p);
}

void QScriptConicalGradient::setCenter(qreal x, qreal y)
{
    if (scriptargs::isDrawable(QPointF(x, y)))
        QConicalGradient::setCenter(x, y);
}

void QScriptConicalGradient::setAngle(qreal value)
{
    if (scriptargs::isDrawable(value))
        QConicalGradient::setAngle(value);
}

QScriptValue newScriptConicalGradient(QScriptContext *context, QScriptEngine *engine)
{
    // The forms are told apart by count first, then by the type checks on each argument.
    const int count = context->argumentCount();
    QPointF c;
    // n[1] holds the angle in the (point, angle) form; the three-number form uses all three slots
    // in order cx, cy, angle.
    double n[3] = {};
    QConicalGradient gradient;
    // objectOf is called once to test the type and once more to copy the gradient.
    if (count == 1 && scriptargs::objectOf<QScriptConicalGradient>(context->argument(0))) {
        gradient = *scriptargs::objectOf<QScriptConicalGradient>(context->argument(0));
    } else if (count == 2 && scriptgradient::drawablePoint(context->argument(0), &c)
               && scriptargs::drawableNumber(context->argument(1), &n[1])) {
        gradient = QConicalGradient(c, n[1]);
    } else if (count == 3 && scriptargs::drawableNumber(context->argument(0), &n[0])
               && scriptargs::drawableNumber(context->argument(1), &n[1])
               && scriptargs::drawableNumber(context->argument(2), &n[2])) {
        gradient = QConicalGradient(n[0], n[1], n[2]);
    }
    // If no branch matched, or a branch failed a check partway, gradient is still the
    // default-constructed one.
    return scriptargs::wrap(engine, new QScriptConicalGradient(engine, gradient));
}

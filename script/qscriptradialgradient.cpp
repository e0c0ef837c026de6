/*
 * Implements the script's radial gradient on top of QRadialGradient. Coordinate mode, spread and
 * colour stops go through the shared scriptgradient helpers. The geometry setters check each value
 * with isDrawable or drawablePoint and keep the old value when it is rejected. The center and
 * focal point getters wrap new QScriptPointF copies. newScriptRadialGradient matches its forms by
 * argument count and kind, and falls back to Qt's default gradient.
 */
#include "qscriptradialgradient.h"

#include "qscriptpointf.h"
#include "scriptargs_p.h"
#include "scriptgradient_p.h"

using scriptargs::drawableNumber;
using scriptgradient::drawablePoint;

namespace {

// All arguments from first on are drawable numbers, written to n.
bool numbers(QScriptContext *context, int first, double *n)
{
    // Writes n[i] by argument position, not i - first, so n needs argumentCount() slots. It stops
    // at the first rejected argument, leaving earlier slots already written.
    for (int i = first; i < context->argumentCount(); ++i) {
        // Indexing by position lets callers read argument 1 from n[1] whether first is 0 or 1.
        if (!drawableNumber(context->argument(i), &n[i]))
            return false;
    }
    return true;
}

} // namespace

QScriptRadialGradient::QScriptRadialGradient(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptRadialGradient::QScriptRadialGradient(QScriptEngine *engine, const QRadialGradient &gradient)
    : QRadialGradient(gradient)
    , m_engine(engine)
{
}

QString QScriptRadialGradient::coordinateMode() const
{
    return scriptgradient::coordinateMode(*this);
}

QString QScriptRadialGradient::spread() const
{
    return scriptgradient::spread(*this);
}

void QScriptRadialGradient::setCoordinateMode(const QString &value)
{
    scriptgradient::setCoordinateMode(*this, value);
}

void QScriptRadialGradient::setSpread(const QString &value)
{
    scriptgradient::setSpread(*this, value);
}

void QScriptRadialGradient::setColorAt(qreal pos, const QScriptValue &color)
{
    scriptgradient::setColorAt(*this, pos, color);
}

QScriptValue QScriptRadialGradient::center() const
{
    // Returns a copy, so moving the returned point does not move the center; call setCenter.
    return scriptargs::wrap(m_engine, new QScriptPointF(m_engine, QRadialGradient::center()));
}

QScriptValue QScriptRadialGradient::focalPoint() const
{
    return scriptargs::wrap(m_engine, new QScriptPointF(m_engine, QRadialGradient::focalPoint()));
}

void QScriptRadialGradient::setCenter(const QScriptValue &value)
{
    QPointF p;
    // A value drawablePoint rejects leaves the center where it was.
    if (drawablePoint(value, &p))
        QRadialGradient::setCenter(p);
}

void QScriptRadialGradient::setCenter(qreal x, qreal y)
{
    // Both coordinates are checked as one point, so setCenter(1, NaN) changes neither x nor y.
    if (scriptargs::isDrawable(QPointF(x, y)))
        QRadialGradient::setCenter(x, y);
}

void QScriptRadialGradient::setCenterRadius(qreal radius)
{
    // The same gate as the other radius setters, which keeps an infinite radius out of the
    // gradient.
    if (scriptargs::isDrawable(radius))
        QRadialGradient::setCenterRadius(radius);
}

void QScriptRadialGradient::setFocalPoint(const QScriptValue &value)
{
    QPointF p;
    if (drawablePoint(value, &p))
        QRadialGradient::setFocalPoint(p);
}

void QScriptRadialGradient::setFocalPoint(qreal x, qreal y)
{
    if (scriptargs::isDrawable(QPointF(x, y)))
        QRadialGradient::setFocalPoint(x, y);
}

void QScriptRadialGradient::setFocalRadius(qreal radius)
{
    if (scriptargs::isDrawable(radius))
        QRadialGradient::setFocalRadius(radius);
}

void QScriptRadialGradient::setRadius(qreal radius)
{
    if (scriptargs::isDrawable(radius))
        QRadialGradient::setRadius(radius);
}

QScriptValue newScriptRadialGradient(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    QPointF c;
    QPointF f;
    // Six zeroed slots cover the six-number form, and numbers() writes by argument index.
    double n[6] = {};
    QRadialGradient gradient;
    if (count == 1 && scriptargs::objectOf<QScriptRadialGradient>(context->argument(0))) {
        gradient = *scriptargs::objectOf<QScriptRadialGradient>(context->argument(0));
    } else if (count == 2 && drawablePoint(context->argument(0), &c) && numbers(context, 1, n)) {
        gradient = QRadialGradient(c, n[1]);
    } else if (count == 3 && drawablePoint(context->argument(0), &c)
               && drawableNumber(context->argument(1), &n[1]) && drawablePoint(context->argument(2), &f)) {
        gradient = QRadialGradient(c, n[1], f);
    } else if (count == 3 && numbers(context, 0, n)) {
        gradient = QRadialGradient(n[0], n[1], n[2]);
    } else if (count == 4 && drawablePoint(context->argument(0), &c)
               && drawableNumber(context->argument(1), &n[1]) && drawablePoint(context->argument(2), &f)
               && drawableNumber(context->argument(3), &n[3])) {
        gradient = QRadialGradient(c, n[1], f, n[3]);
    } else if (count == 5 && numbers(context, 0, n)) {
        gradient = QRadialGradient(n[0], n[1], n[2], n[3], n[4]);
    } else if (count == 6 && numbers(context, 0, n)) {
        gradient = QRadialGradient(n[0], n[1], n[2], n[3], n[4], n[5]);
    }
    // Anything unmatched, such as one bad number among five, gives Qt's default radial gradient.
    return scriptargs::wrap(engine, new QScriptRadialGradient(engine, gradient));
}

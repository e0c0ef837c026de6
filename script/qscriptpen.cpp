/*
 * Implements the script's pen on top of QPen. Getters turn the brush and colour into new script
 * objects wrapped on this pen's engine, and turn the style enums into names through the enumnames
 * helpers. Setters read script objects or names back in. The numeric setters skip any value that
 * scriptargs::isDrawable rejects. newScriptPen picks a construction form from the argument count
 * and kinds, and falls back to a black, solid, cosmetic pen.
 */
#include "qscriptpen.h"

#include "enumnames.h"
#include "qscriptbrush.h"
#include "qscriptcolor.h"
#include "scriptargs_p.h"

#include <QScriptContext>

using scriptargs::objectOf;

// The default is cosmeticPen(): black and width 0, not QPen's own default pen.
QScriptPen::QScriptPen(QScriptEngine *engine)
    : QPen(cosmeticPen())
    , m_engine(engine)
{
}

QScriptPen::QScriptPen(QScriptEngine *engine, const QPen &pen)
    : QPen(pen)
    , m_engine(engine)
{
}

QPen QScriptPen::cosmeticPen(const QColor &color, Qt::PenStyle style)
{
    // Qt treats a width of 0 as a cosmetic pen, one pixel wide whatever the painter's transform.
    return QPen(QBrush(color), 0, style, Qt::SquareCap, Qt::BevelJoin);
}

QScriptValue QScriptPen::brush() const
{
    // Each call wraps a new QScriptBrush holding a copy, so editing it in script leaves this pen
    // alone until it is passed back through setBrush.
    return QScriptBrush::wrapNew(m_engine, new QScriptBrush(m_engine, QPen::brush()));
}

QScriptValue QScriptPen::color() const
{
    return scriptargs::wrap(m_engine, new QScriptColor(m_engine, QPen::color()));
}

QString QScriptPen::style() const
{
    return penStyleToStr(QPen::style());
}

QString QScriptPen::capStyle() const
{
    return penCapStyleToStr(QPen::capStyle());
}

QString QScriptPen::joinStyle() const
{
    return penJoinStyleToStr(QPen::joinStyle());
}

void QScriptPen::setBrush(const QScriptValue &value)
{
    const QScriptBrush *b = objectOf<QScriptBrush>(value);
    // The brush is copied out of the script object, so later edits to that object do not reach
    // this pen.
    QPen::setBrush(b ? QBrush(*b) : QBrush());
}

void QScriptPen::setColor(const QScriptValue &value)
{
    const QScriptColor *c = objectOf<QScriptColor>(value);
    QPen::setColor(c ? QColor(*c) : QColor());
}

void QScriptPen::setStyle(const QString &value)
{
    QPen::setStyle(strToPenStyle(value));
}

void QScriptPen::setCapStyle(const QString &value)
{
    QPen::setCapStyle(strToPenCapStyle(value));
}

void QScriptPen::setJoinStyle(const QString &value)
{
    QPen::setJoinStyle(strToPenJoinStyle(value));
}

void QScriptPen::setWidthF(qreal value)
{
    // A rejected width is dropped silently, so setWidthF(Infinity) leaves the old width in place.
    if (scriptargs::isDrawable(value))
        QPen::setWidthF(value);
}

void QScriptPen::setDashOffset(qreal value)
{
    if (scriptargs::isDrawable(value))
        QPen::setDashOffset(value);
}

void QScriptPen::setMiterLimit(qreal value)
{
    if (scriptargs::isDrawable(value))
        QPen::setMiterLimit(value);
}

QScriptValue newScriptPen(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    const QScriptValue first = context->argument(0);
    const QScriptBrush *brush = objectOf<QScriptBrush>(first);
    // Stays 0 unless drawableNumber accepts argument 1.
    double width = 0;
    QPen pen = QScriptPen::cosmeticPen();
    // The forms are tried in order and the first match wins; a pen argument is copied.
    if (count == 1 && objectOf<QScriptPen>(first)) {
        pen = *objectOf<QScriptPen>(first);
    } else if (count == 1 && first.isString()) {
        // A style name keeps the colour black, e.g. QPen("DashLine") if enumnames knows that name.
        pen = QScriptPen::cosmeticPen(Qt::black, strToPenStyle(first.toString()));
    } else if (count == 1 && objectOf<QScriptColor>(first)) {
        pen = QScriptPen::cosmeticPen(QColor(*objectOf<QScriptColor>(first)));
    } else if (count == 2 && brush && scriptargs::drawableNumber(context->argument(1), &width)) {
        pen = QPen(*brush, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    } else if (count == 5 && brush && scriptargs::drawableNumber(context->argument(1), &width)
               && context->argument(2).isString() && context->argument(3).isString()
               && context->argument(4).isString()) {
        pen = QPen(*brush, width, strToPenStyle(context->argument(2).toString()),
                   strToPenCapStyle(context->argument(3).toString()),
                   strToPenJoinStyle(context->argument(4).toString()));
    }
    // Any argument list that matches no form ends here with the cosmetic default.
    return scriptargs::wrap(engine, new QScriptPen(engine, pen));
}

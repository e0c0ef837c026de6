/*
 * Exposes QFontMetricsF to scripts by inheritance. Each object measures against a copy of the font
 * taken at construction, so later changes to the script font do not reach existing metrics.
 * Rectangles come back as new QScriptRectF objects on the stored engine. boundingRect reads the
 * current script call's arguments itself, so that one script name accepts two argument shapes.
 */
#include "qscriptfontmetricsf.h"

#include "enumnames.h"
#include "qscriptfont.h"
#include "qscriptrectf.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

#include <QScriptContext>

QScriptFontMetricsF::QScriptFontMetricsF(QScriptEngine *engine)
    : QFontMetricsF(QFont())
    , m_engine(engine)
{
}

QScriptFontMetricsF::QScriptFontMetricsF(QScriptEngine *engine, const QFont &font)
    : QFontMetricsF(font)
    , m_engine(engine)
{
}

QScriptFontMetricsF::QScriptFontMetricsF(QScriptEngine *engine, const QScriptFontMetricsF &other)
    : QFontMetricsF(other)
    , m_engine(engine)
{
}

QScriptValue QScriptFontMetricsF::boundingRect() const
{
    // These are the arguments of the script call in progress, not parameters of this method.
    const QScriptValueList args = scriptargs::callArguments(m_engine);
    QRectF result;
    if (args.size() == 1 && args.at(0).isString()) {
        result = QFontMetricsF::boundingRect(args.at(0).toString());
    } else if (args.size() == 3 && args.at(0).isObject() && args.at(1).isString() && args.at(2).isString()) {
        QRectF rect;
        // A rectangle that does not convert, or is not drawable, gives null instead of a
        // rectangle.
        if (!QScriptValueToRectF(args.at(0), rect) || !scriptargs::isDrawable(rect))
            return QScriptValue::NullValue;
        // Alignment names become Qt alignment flags, passed as the int flags argument.
        result = QFontMetricsF::boundingRect(rect, int(strToAlignment(args.at(1).toString())),
                                             args.at(2).toString());
    } else {
        return QScriptValue::NullValue;
    }
    return scriptargs::wrap(m_engine, new QScriptRectF(m_engine, result));
}

QScriptValue QScriptFontMetricsF::tightBoundingRect(const QString &value) const
{
    return scriptargs::wrap(m_engine, new QScriptRectF(m_engine, QFontMetricsF::tightBoundingRect(value)));
}

QScriptValue newScriptFontMetricsF(QScriptContext *context, QScriptEngine *engine)
{
    QScriptFontMetricsF *metrics = nullptr;
    if (context->argumentCount() == 1) {
        const QScriptValue arg = context->argument(0);
        // A script font is tried before a metrics object; any other single argument falls through
        // to the default font.
        if (const QScriptFont *font = scriptargs::objectOf<QScriptFont>(arg))
            metrics = new QScriptFontMetricsF(engine, QFont(*font));
        else if (const QScriptFontMetricsF *other = scriptargs::objectOf<QScriptFontMetricsF>(arg))
            metrics = new QScriptFontMetricsF(engine, *other);
    }
    if (!metrics)
        metrics = new QScriptFontMetricsF(engine);
    return scriptargs::wrap(engine, metrics);
}

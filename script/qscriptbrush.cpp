/*
 * Gives scripts a QBrush that is also a QObject. newScriptBrush builds one from several argument
 * forms and hands it to wrapNew, which reports a texture's pixel memory to the engine. Getters
 * return new script objects: a colour, a gradient through scriptgradient::newValue, or a texture
 * through QScriptImage::wrapNew. Setters take script objects, falling back to an invalid colour or
 * a null image. QScriptValueToFill turns a fill argument into a QBrush for the painter.
 */
#include "qscriptbrush.h"

#include "enumnames.h"
#include "qscriptcolor.h"
#include "qscriptconicalgradient.h"
#include "qscriptimage.h"
#include "qscriptlineargradient.h"
#include "qscriptradialgradient.h"
#include "scriptargs_p.h"
#include "scriptgradient_p.h"

#include <QScriptContext>

#include <algorithm>
#include <limits>

using scriptargs::objectOf;

QScriptBrush::QScriptBrush(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptBrush::QScriptBrush(QScriptEngine *engine, const QBrush &brush)
    : QBrush(brush)
    , m_engine(engine)
{
}

QScriptValue QScriptBrush::wrapNew(QScriptEngine *engine, QScriptBrush *brush)
{
    const QScriptValue value = scriptargs::wrap(engine, brush);
    if (brush->QBrush::style() == Qt::TexturePattern) {
        // Only texture brushes carry extra memory. The byte count is clamped because
        // reportAdditionalMemoryCost takes an int, so a 3 GiB texture reports 2147483647.
        const qsizetype bytes = brush->QBrush::textureImage().sizeInBytes();
        if (bytes > 0)
            engine->reportAdditionalMemoryCost(int(std::min<qsizetype>(bytes, std::numeric_limits<int>::max())));
    }
    return value;
}

QString QScriptBrush::style() const
{
    return brushStyleToStr(QBrush::style());
}

QScriptValue QScriptBrush::color() const
{
    return scriptargs::wrap(m_engine, new QScriptColor(m_engine, QBrush::color()));
}

QScriptValue QScriptBrush::gradient() const
{
    return scriptgradient::newValue(m_engine, QBrush::gradient());
}

QScriptValue QScriptBrush::textureImage() const
{
    const QImage texture = QBrush::textureImage();
    if (texture.isNull())
        return QScriptValue::NullValue;
    return QScriptImage::wrapNew(m_engine, new QScriptImage(m_engine, texture));
}

void QScriptBrush::setStyle(const QString &value)
{
    QBrush::setStyle(strToBrushStyle(value));
}

void QScriptBrush::setColor(const QScriptValue &value)
{
    // QColor(*c) copies out the colour part of the script object.
    const QScriptColor *c = objectOf<QScriptColor>(value);
    QBrush::setColor(c ? QColor(*c) : QColor());
}

void QScriptBrush::setTextureImage(const QScriptValue &value)
{
    const QScriptImage *image = objectOf<QScriptImage>(value);
    QBrush::setTextureImage(image ? QImage(*image) : QImage());
}

bool QScriptValueToFill(const QScriptValue &value, QBrush *brush, bool *isColor)
{
    *isColor = false;
    // Colour is tested first and is the only case that sets *isColor. When nothing matches, *brush
    // is left untouched and false is returned.
    if (const QScriptColor *c = objectOf<QScriptColor>(value)) {
        *brush = QBrush(QColor(*c));
        *isColor = true;
    } else if (const QScriptBrush *b = objectOf<QScriptBrush>(value)) {
        *brush = *b;
    } else if (const QScriptLinearGradient *g = objectOf<QScriptLinearGradient>(value)) {
        *brush = QBrush(*g);
    } else if (const QScriptRadialGradient *g = objectOf<QScriptRadialGradient>(value)) {
        *brush = QBrush(*g);
    } else if (const QScriptConicalGradient *g = objectOf<QScriptConicalGradient>(value)) {
        *brush = QBrush(*g);
    } else {
        return false;
    }
    return true;
}

QScriptValue newScriptBrush(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    const QScriptValue first = context->argument(0);
    QBrush brush;
    // Each form needs an exact count, so extra or mismatched arguments drop to the default. For
    // example, (color, "Dense4Pattern") takes the colour-and-style form, while (color, 3) or
    // (image, 1) give NoBrush.
    if (count == 1 && objectOf<QScriptBrush>(first)) {
        brush = *objectOf<QScriptBrush>(first);
    } else if (count == 1 && first.isString()) {
        brush = QBrush(strToBrushStyle(first.toString()));
    } else if (count == 1 && objectOf<QScriptColor>(first)) {
        brush = QBrush(QColor(*objectOf<QScriptColor>(first)), Qt::SolidPattern);
    } else if (count == 2 && objectOf<QScriptColor>(first) && context->argument(1).isString()) {
        brush = QBrush(QColor(*objectOf<QScriptColor>(first)), strToBrushStyle(context->argument(1).toString()));
    } else if (count == 1 && objectOf<QScriptImage>(first)) {
        brush = QBrush(QImage(*objectOf<QScriptImage>(first)));
    } else if (count == 1 && objectOf<QScriptLinearGradient>(first)) {
        brush = QBrush(*objectOf<QScriptLinearGradient>(first));
    } else if (count == 1 && objectOf<QScriptRadialGradient>(first)) {
        brush = QBrush(*objectOf<QScriptRadialGradient>(first));
    } else if (count == 1 && objectOf<QScriptConicalGradient>(first)) {
        brush = QBrush(*objectOf<QScriptConicalGradient>(first));
    }
    // Goes through wrapNew rather than wrap, so a texture built from an image is counted against
    // the collector.
    return QScriptBrush::wrapNew(engine, new QScriptBrush(engine, brush));
}

/*
 * Wraps QImage for scripts by inheritance. Each image object handed to scripts goes through
 * wrapNew, which reports its pixel bytes to the script engine as extra memory cost; derived images
 * from mirroring, scaling, copying or conversion come back as new objects via image(). The image
 * keeps a pointer to the painter drawing on it, set through setActivePainter, and detaches that
 * painter in its destructor. load refuses while painting is active and replaces the pixels only on
 * success. Invalid format names or rectangles yield a null image instead of failing.
 */
#include "qscriptimage.h"

#include "enumnames.h"
#include "qscriptpainter.h"
#include "qscriptpoint.h"
#include "qscriptrect.h"
#include "qscriptvaluereaders.h"
#include "scriptargs_p.h"

#include <QImageReader>
#include <QScriptContext>
#include <QScriptEngine>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

int clampedBytes(qsizetype bytes)
{
    // reportAdditionalMemoryCost takes an int, so sizes beyond it are capped: a 3 GB image reports
    // 2147483647.
    return int(std::min<qsizetype>(bytes, std::numeric_limits<int>::max()));
}

QByteArray formatText(const QString &format)
{
    return format.toLocal8Bit();
}

} // namespace

QScriptImage::QScriptImage(QScriptEngine *engine)
    : m_engine(engine)
{
}

QScriptImage::QScriptImage(QScriptEngine *engine, const QString &fileName)
    : QImage(fileName)
    , m_engine(engine)
{
}

QScriptImage::QScriptImage(QScriptEngine *engine, const QImage &image)
    : QImage(image)
    , m_engine(engine)
{
}

QScriptImage::QScriptImage(QScriptEngine *engine, int width, int height, QImage::Format format)
    : QImage(width, height, format)
    , m_engine(engine)
{
    // Qt leaves new pixels, and the padding at the end of each line, as the
    // heap had them: save() and copies would pass them on.
    if (!QImage::isNull())
        std::memset(QImage::bits(), 0, size_t(QImage::sizeInBytes()));
}

QScriptImage::~QScriptImage()
{
    // A painter still on this image would paint into freed pixels.
    if (m_painter)
        m_painter->releaseImage(this);
}

QScriptPainter *QScriptImage::activePainter() const
{
    return m_painter;
}

void QScriptImage::setActivePainter(QScriptPainter *painter)
{
    m_painter = painter;
}

QScriptValue QScriptImage::wrapNew(QScriptEngine *engine, QScriptImage *image)
{
    const QScriptValue value = scriptargs::wrap(engine, image);
    // A null image has zero bytes and reports no cost.
    if (const qsizetype bytes = image->sizeInBytes())
        engine->reportAdditionalMemoryCost(clampedBytes(bytes));
    return value;
}

// Every derived image is wrapped as a separate script object with its own memory cost.
QScriptValue QScriptImage::image(const QImage &derived) const
{
    return wrapNew(m_engine, new QScriptImage(m_engine, derived));
}

int QScriptImage::byteCount() const
{
    return clampedBytes(QImage::sizeInBytes());
}

QString QScriptImage::format() const
{
    return QImageFormatToStr(QImage::format());
}

QScriptValue QScriptImage::offset() const
{
    return scriptargs::wrap(m_engine, new QScriptPoint(m_engine, QImage::offset()));
}

QScriptValue QScriptImage::rect() const
{
    return scriptargs::wrap(m_engine, new QScriptRect(m_engine, QImage::rect()));
}

bool QScriptImage::valid(const QScriptValue &pos) const
{
    QPoint p;
    // A position that does not convert to a point answers false.
    return QScriptValueToPoint(pos, p) && QImage::valid(p);
}

QScriptValue QScriptImage::mirrored(bool horizontal, bool vertical) const
{
    return image(QImage::mirrored(horizontal, vertical));
}

QScriptValue QScriptImage::scaled(int width, int height, const QString &transformMode) const
{
    // IgnoreAspectRatio gives exactly the requested width and height, which may distort the
    // picture.
    return image(QImage::scaled(width, height, Qt::IgnoreAspectRatio, strToTransformationMode(transformMode)));
}

QScriptValue QScriptImage::scaledToHeight(int height, const QString &transformMode) const
{
    return image(QImage::scaledToHeight(height, strToTransformationMode(transformMode)));
}

QScriptValue QScriptImage::scaledToWidth(int width, const QString &transformMode) const
{
    return image(QImage::scaledToWidth(width, strToTransformationMode(transformMode)));
}

QScriptValue QScriptImage::rgbSwapped() const
{
    return image(QImage::rgbSwapped());
}

QScriptValue QScriptImage::convertToFormat(const QString &format) const
{
    const QImage::Format target = strToQImageFormat(format);
    // An unknown format name gives a null image rather than an unconverted copy.
    if (target == QImage::Format_Invalid)
        return image(QImage());
    return image(QImage::convertToFormat(target));
}

QScriptValue QScriptImage::copy(const QScriptValue &rectangle) const
{
    QRect r;
    // A value that does not convert to a rectangle gives a null image.
    if (!QScriptValueToRect(rectangle, r))
        return image(QImage());
    return image(QImage::copy(r));
}

QScriptValue QScriptImage::copy(int x, int y, int width, int height) const
{
    QRect r;
    if (!scriptargs::intRect(x, y, width, height, &r))
        return image(QImage());
    return image(QImage::copy(r));
}

bool QScriptImage::load(const QString &fileName, const QString &format)
{
    // Replacing the pixels under an active painter crashes its next draw.
    if (QImage::paintingActive())
        return false;
    // Qt 5 empties the image when loading fails; keep it until one succeeds.
    QImage loaded;
    const QByteArray fmt = formatText(format);
    // An empty format name passes null, which lets Qt detect the format from the file.
    if (!loaded.load(fileName, fmt.isEmpty() ? nullptr : fmt.constData()))
        return false;
    QImage::operator=(loaded);
    // The new pixel size is reported so the engine accounts for the loaded image.
    if (m_engine && !QImage::isNull())
        m_engine->reportAdditionalMemoryCost(clampedBytes(QImage::sizeInBytes()));
    return true;
}

bool QScriptImage::save(const QString &fileName, const QString &format, int quality) const
{
    const QByteArray fmt = formatText(format);
    // A quality of -1 leaves the choice to Qt.
    return QImage::save(fileName, fmt.isEmpty() ? nullptr : fmt.constData(), quality);
}

QScriptValue newScriptImage(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    QScriptImage *image = nullptr;
    // A file that fails to load still yields a script image, one that is null.
    if (count == 1 && context->argument(0).isString()) {
        image = new QScriptImage(engine, context->argument(0).toString());
    } else if (count == 1 && scriptargs::objectOf<QScriptImage>(context->argument(0))) {
        image = new QScriptImage(engine, QImage(*scriptargs::objectOf<QScriptImage>(context->argument(0))));
    } else if (count == 3 && context->argument(0).isNumber() && context->argument(1).isNumber()
               && context->argument(2).isString()) {
        const QImage::Format format = strToQImageFormat(context->argument(2).toString());
        // An unknown format name falls through to the empty default image.
        if (format != QImage::Format_Invalid)
            image = new QScriptImage(engine, scriptargs::toInt(context->argument(0)),
                                     scriptargs::toInt(context->argument(1)), format);
    }
    if (!image)
        image = new QScriptImage(engine);
    // Every path ends here so the engine learns the new image's pixel cost.
    return QScriptImage::wrapNew(engine, image);
}

// The script's pixel image ("QImage"): a QObject that is its QImage, so native
// code paints on it and reads it directly.
#ifndef QSCRIPTIMAGE_H
#define QSCRIPTIMAGE_H

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScriptValue>
#include <QString>

class QScriptContext;
class QScriptEngine;
class QScriptPainter;

// GUI thread. File names are used as the paths they spell (relative to the
// working folder; virtual-path tags are not resolved here).
//
// A script painter that paints on the image registers itself here: the image
// ends that painting before it goes (collected, or deleted with the engine),
// and refuses to load a file while it is being painted.
class QScriptImage : public QObject, public QImage
{
    Q_OBJECT

public:
    explicit QScriptImage(QScriptEngine *engine);
    QScriptImage(QScriptEngine *engine, const QString &fileName);
    QScriptImage(QScriptEngine *engine, const QImage &image);
    // Pixels cleared to 0; a size that cannot be allocated gives a null image.
    QScriptImage(QScriptEngine *engine, int width, int height, QImage::Format format);
    ~QScriptImage() override;

    QScriptEngine *engine() const { return m_engine; }

    // Wraps a new image for the script and tells the collector its pixel
    // bytes, so that dropped images are collected before memory grows.
    static QScriptValue wrapNew(QScriptEngine *engine, QScriptImage *image);

    // The painter that has begun on this image, or null.
    QScriptPainter *activePainter() const;
    void setActivePainter(QScriptPainter *painter);

    Q_INVOKABLE int width() const { return QImage::width(); }
    Q_INVOKABLE int height() const { return QImage::height(); }
    Q_INVOKABLE bool allGray() const { return QImage::allGray(); }
    Q_INVOKABLE int bitPlaneCount() const { return QImage::bitPlaneCount(); }
    // Bytes of pixel data, at most INT_MAX.
    Q_INVOKABLE int byteCount() const;
    Q_INVOKABLE int bytesPerLine() const { return QImage::bytesPerLine(); }
    Q_INVOKABLE int colorCount() const { return QImage::colorCount(); }
    Q_INVOKABLE int depth() const { return QImage::depth(); }
    Q_INVOKABLE int dotsPerMeterX() const { return QImage::dotsPerMeterX(); }
    Q_INVOKABLE int dotsPerMeterY() const { return QImage::dotsPerMeterY(); }
    Q_INVOKABLE bool hasAlphaChannel() const { return QImage::hasAlphaChannel(); }
    Q_INVOKABLE bool isGrayscale() const { return QImage::isGrayscale(); }
    Q_INVOKABLE bool isNull() const { return QImage::isNull(); }
    Q_INVOKABLE QString format() const;
    Q_INVOKABLE QScriptValue offset() const;
    Q_INVOKABLE QScriptValue rect() const;
    Q_INVOKABLE bool valid(const QScriptValue &pos) const;
    Q_INVOKABLE bool valid(int x, int y) const { return QImage::valid(x, y); }
    Q_INVOKABLE QScriptValue mirrored(bool horizontal = false, bool vertical = true) const;
    Q_INVOKABLE QScriptValue scaled(int width, int height,
                                    const QString &transformMode = QStringLiteral("FastTransformation")) const;
    Q_INVOKABLE QScriptValue scaledToHeight(int height,
                                            const QString &transformMode = QStringLiteral("FastTransformation")) const;
    Q_INVOKABLE QScriptValue scaledToWidth(int width,
                                           const QString &transformMode = QStringLiteral("FastTransformation")) const;
    Q_INVOKABLE QScriptValue rgbSwapped() const;
    Q_INVOKABLE QScriptValue convertToFormat(const QString &format) const;
    // A rectangle of either precision (a real one rounded); anything else
    // gives a null image.
    Q_INVOKABLE QScriptValue copy(const QScriptValue &rectangle) const;
    Q_INVOKABLE QScriptValue copy(int x, int y, int width, int height) const;
    // False, with the image as it was, when the file cannot be read or while
    // a painter paints on the image.
    Q_INVOKABLE bool load(const QString &fileName, const QString &format = QString());
    Q_INVOKABLE bool save(const QString &fileName, const QString &format = QString(), int quality = -1) const;

private:
    QScriptValue image(const QImage &derived) const;

    QScriptEngine *m_engine;
    QPointer<QScriptPainter> m_painter;
};

// "QImage": one text (a file read), one image (a copy), two numbers and a
// format name (a cleared image; an unknown name gives a null image), else a
// null image.
QScriptValue newScriptImage(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTIMAGE_H

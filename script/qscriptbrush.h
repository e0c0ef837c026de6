// The script's brush ("QBrush"): a QObject that is its QBrush.
#ifndef QSCRIPTBRUSH_H
#define QSCRIPTBRUSH_H

#include <QBrush>
#include <QObject>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Style values cross as names (brushStyleToStr and back); a
// gradient or texture reaches the brush only from the script classes, which
// have checked their numbers.
class QScriptBrush : public QObject, public QBrush
{
    Q_OBJECT

public:
    explicit QScriptBrush(QScriptEngine *engine);
    QScriptBrush(QScriptEngine *engine, const QBrush &brush);

    QScriptEngine *engine() const { return m_engine; }

    // Wraps a new brush; a texture's pixel bytes are told to the collector.
    static QScriptValue wrapNew(QScriptEngine *engine, QScriptBrush *brush);

    Q_INVOKABLE QString style() const;
    Q_INVOKABLE QScriptValue color() const;
    // A new gradient of the brush's kind, or null.
    Q_INVOKABLE QScriptValue gradient() const;
    // A new image of the texture, or null when the texture image is null.
    Q_INVOKABLE QScriptValue textureImage() const;
    Q_INVOKABLE bool isOpaque() const { return QBrush::isOpaque(); }
    Q_INVOKABLE void setStyle(const QString &value);
    // Anything but a QScriptColor sets an invalid colour.
    Q_INVOKABLE void setColor(const QScriptValue &value);
    // Anything but a QScriptImage sets a null texture image.
    Q_INVOKABLE void setTextureImage(const QScriptValue &value);

private:
    QScriptEngine *m_engine;
};

// "QBrush": a brush (a copy); a style name; a colour, or a colour and a style
// name (solid with the colour alone); an image (texture); a gradient; else
// Qt's default brush (NoBrush).
QScriptValue newScriptBrush(QScriptContext *context, QScriptEngine *engine);

// The brush of a fill argument: a colour, brush or gradient of the script
// classes; false for anything else. Used by the painter.
bool QScriptValueToFill(const QScriptValue &value, QBrush *brush, bool *isColor);

#endif // QSCRIPTBRUSH_H

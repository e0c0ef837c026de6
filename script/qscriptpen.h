// The script's pen ("QPen"): a QObject that is its QPen.
#ifndef QSCRIPTPEN_H
#define QSCRIPTPEN_H

#include <QObject>
#include <QPen>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Style values cross as names. Pens made without a width are
// cosmetic with width 0, as the scripts' Qt 4 pens were (Qt 5 defaults to a
// width of 1); widths, dash offsets and miter limits that are not finite or
// larger than 1e9 never get in.
class QScriptPen : public QObject, public QPen
{
    Q_OBJECT

public:
    explicit QScriptPen(QScriptEngine *engine);
    QScriptPen(QScriptEngine *engine, const QPen &pen);

    // Qt 4's pen of no given width: solid, square cap, bevel join, width 0.
    static QPen cosmeticPen(const QColor &color = Qt::black, Qt::PenStyle style = Qt::SolidLine);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE QScriptValue brush() const;
    Q_INVOKABLE QScriptValue color() const;
    Q_INVOKABLE QString style() const;
    Q_INVOKABLE QString capStyle() const;
    Q_INVOKABLE QString joinStyle() const;
    Q_INVOKABLE int width() const { return QPen::width(); }
    Q_INVOKABLE qreal widthF() const { return QPen::widthF(); }
    Q_INVOKABLE qreal dashOffset() const { return QPen::dashOffset(); }
    Q_INVOKABLE bool isCosmetic() const { return QPen::isCosmetic(); }
    Q_INVOKABLE bool isSolid() const { return QPen::isSolid(); }
    Q_INVOKABLE qreal miterLimit() const { return QPen::miterLimit(); }
    // Anything but a QScriptBrush sets Qt's default brush (NoBrush).
    Q_INVOKABLE void setBrush(const QScriptValue &value);
    // Anything but a QScriptColor sets an invalid colour.
    Q_INVOKABLE void setColor(const QScriptValue &value);
    Q_INVOKABLE void setStyle(const QString &value);
    Q_INVOKABLE void setCapStyle(const QString &value);
    Q_INVOKABLE void setJoinStyle(const QString &value);
    Q_INVOKABLE void setWidth(int value) { QPen::setWidth(value); }
    Q_INVOKABLE void setWidthF(qreal value);
    Q_INVOKABLE void setCosmetic(bool value) { QPen::setCosmetic(value); }
    Q_INVOKABLE void setDashOffset(qreal value);
    Q_INVOKABLE void setMiterLimit(qreal value);

private:
    QScriptEngine *m_engine;
};

// "QPen": a pen (a copy); a style name; a colour; a brush and a width (solid,
// square cap, bevel join); a brush, a width and style, cap and join names;
// else the default pen. Forms without a width give cosmetic width-0 pens.
QScriptValue newScriptPen(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTPEN_H

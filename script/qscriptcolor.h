// The script's colour ("QColor"): a QObject that is its QColor.
#ifndef QSCRIPTCOLOR_H
#define QSCRIPTCOLOR_H

#include <QColor>
#include <QObject>
#include <QScriptValue>

class QScriptContext;
class QScriptEngine;

// GUI thread. Component setters follow QColor (an out-of-range integer leaves
// an invalid colour); real components that are not finite change nothing.
class QScriptColor : public QObject, public QColor
{
    Q_OBJECT

public:
    explicit QScriptColor(QScriptEngine *engine);
    QScriptColor(QScriptEngine *engine, const QColor &color);
    // A packed 0xAARRGGBB value; its alpha byte is ignored, the colour is opaque.
    QScriptColor(QScriptEngine *engine, QRgb rgb);
    QScriptColor(QScriptEngine *engine, int red, int green, int blue, int alpha);

    QScriptEngine *engine() const { return m_engine; }

    Q_INVOKABLE int red() const { return QColor::red(); }
    Q_INVOKABLE qreal redF() const { return QColor::redF(); }
    Q_INVOKABLE int green() const { return QColor::green(); }
    Q_INVOKABLE qreal greenF() const { return QColor::greenF(); }
    Q_INVOKABLE int blue() const { return QColor::blue(); }
    Q_INVOKABLE qreal blueF() const { return QColor::blueF(); }
    Q_INVOKABLE int alpha() const { return QColor::alpha(); }
    Q_INVOKABLE qreal alphaF() const { return QColor::alphaF(); }
    Q_INVOKABLE int cyan() const { return QColor::cyan(); }
    Q_INVOKABLE qreal cyanF() const { return QColor::cyanF(); }
    Q_INVOKABLE int magenta() const { return QColor::magenta(); }
    Q_INVOKABLE qreal magentaF() const { return QColor::magentaF(); }
    Q_INVOKABLE int yellow() const { return QColor::yellow(); }
    Q_INVOKABLE qreal yellowF() const { return QColor::yellowF(); }
    Q_INVOKABLE int black() const { return QColor::black(); }
    Q_INVOKABLE qreal blackF() const { return QColor::blackF(); }
    Q_INVOKABLE int hslHue() const { return QColor::hslHue(); }
    Q_INVOKABLE qreal hslHueF() const { return QColor::hslHueF(); }
    Q_INVOKABLE int hslSaturation() const { return QColor::hslSaturation(); }
    Q_INVOKABLE qreal hslSaturationF() const { return QColor::hslSaturationF(); }
    Q_INVOKABLE int hsvHue() const { return QColor::hsvHue(); }
    Q_INVOKABLE qreal hsvHueF() const { return QColor::hsvHueF(); }
    Q_INVOKABLE int hsvSaturation() const { return QColor::hsvSaturation(); }
    Q_INVOKABLE qreal hsvSaturationF() const { return QColor::hsvSaturationF(); }
    Q_INVOKABLE int hue() const { return QColor::hue(); }
    Q_INVOKABLE qreal hueF() const { return QColor::hueF(); }
    Q_INVOKABLE int lightness() const { return QColor::lightness(); }
    Q_INVOKABLE qreal lightnessF() const { return QColor::lightnessF(); }
    Q_INVOKABLE int saturation() const { return QColor::saturation(); }
    Q_INVOKABLE qreal saturationF() const { return QColor::saturationF(); }
    Q_INVOKABLE int value() const { return QColor::value(); }
    Q_INVOKABLE qreal valueF() const { return QColor::valueF(); }

    Q_INVOKABLE QScriptValue darker(int factor = 200) const;
    Q_INVOKABLE QScriptValue lighter(int factor = 150) const;
    Q_INVOKABLE QScriptValue toCmyk() const;
    Q_INVOKABLE QScriptValue toHsl() const;
    Q_INVOKABLE QScriptValue toHsv() const;
    Q_INVOKABLE QScriptValue toRgb() const;

    // Packed 0xAARRGGBB as a signed int: every opaque colour reads negative.
    Q_INVOKABLE int rgb() const { return static_cast<int>(QColor::rgb()); }
    Q_INVOKABLE int rgba() const { return static_cast<int>(QColor::rgba()); }
    Q_INVOKABLE bool isValid() const { return QColor::isValid(); }

    Q_INVOKABLE void setRed(int value) { QColor::setRed(value); }
    Q_INVOKABLE void setRedF(qreal value);
    Q_INVOKABLE void setGreen(int value) { QColor::setGreen(value); }
    Q_INVOKABLE void setGreenF(qreal value);
    Q_INVOKABLE void setBlue(int value) { QColor::setBlue(value); }
    Q_INVOKABLE void setBlueF(qreal value);
    Q_INVOKABLE void setAlpha(int value) { QColor::setAlpha(value); }
    Q_INVOKABLE void setAlphaF(qreal value);

    Q_INVOKABLE void setRgb(int r, int g, int b, int a = 255) { QColor::setRgb(r, g, b, a); }
    Q_INVOKABLE void setRgbF(qreal r, qreal g, qreal b, qreal a = 1.0);
    Q_INVOKABLE void setCmyk(int c, int m, int y, int k, int a = 255) { QColor::setCmyk(c, m, y, k, a); }
    Q_INVOKABLE void setCmykF(qreal c, qreal m, qreal y, qreal k, qreal a = 1.0);
    Q_INVOKABLE void setHsl(int h, int s, int l, int a = 255) { QColor::setHsl(h, s, l, a); }
    Q_INVOKABLE void setHslF(qreal h, qreal s, qreal l, qreal a = 1.0);
    Q_INVOKABLE void setHsv(int h, int s, int v, int a = 255) { QColor::setHsv(h, s, v, a); }
    Q_INVOKABLE void setHsvF(qreal h, qreal s, qreal v, qreal a = 1.0);

private:
    QScriptValue color(const QColor &c) const;

    QScriptEngine *m_engine;
};

// "QColor": a colour (a copy, model included); one number (ToInt32 as packed
// 0xAARRGGBB, alpha ignored: opaque); else red, green, blue and alpha from
// arguments 0 to 3, a missing or non-number one counting as 0 (so three
// arguments give alpha 0 and none transparent black).
QScriptValue newScriptColor(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTCOLOR_H

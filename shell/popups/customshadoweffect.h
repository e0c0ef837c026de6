// The popups' drop shadow: a blurred copy of the widget's own shape, tinted,
// drawn under the widget and extending `distance` pixels beyond its right and
// bottom edges before blurring. Lengths are device pixels.
#ifndef CUSTOMSHADOWEFFECT_H
#define CUSTOMSHADOWEFFECT_H

#include <QColor>
#include <QGraphicsEffect>

class CustomShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_DISABLE_COPY(CustomShadowEffect)
public:
    // Distance 4, blur radius 10, black at alpha 80.
    explicit CustomShadowEffect(QObject *parent = nullptr);

    // Changing the distance or the radius updates the bounding rect; the colour does not.
    void setDistance(qreal distance);
    qreal distance() const { return m_distance; }
    // Rounded to the nearest whole pixel (halves away from zero) for the blur.
    void setBlurRadius(qreal blurRadius);
    qreal blurRadius() const { return m_blurRadius; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    // The source rect united with itself grown by radius + distance on every side.
    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_distance;
    qreal m_blurRadius;
    QColor m_color;
};

#endif // CUSTOMSHADOWEFFECT_H

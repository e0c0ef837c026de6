/*
 * Paints a drop shadow by taking the source's pixmap, stretching it by the distance, blurring it,
 * tinting it with the colour through its alpha, and drawing it at the source's offset before the
 * source itself. The setters that change the painted extent refresh the bounding rect.
 */
#include "customshadoweffect.h"

#include "render/vgblur.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

CustomShadowEffect::CustomShadowEffect(QObject *parent)
    : QGraphicsEffect(parent), m_distance(4.0), m_blurRadius(10.0), m_color(0, 0, 0, 80)
{
}

void CustomShadowEffect::setDistance(qreal distance)
{
    m_distance = distance;
    updateBoundingRect();
}

void CustomShadowEffect::setBlurRadius(qreal blurRadius)
{
    m_blurRadius = blurRadius;
    updateBoundingRect();
}

void CustomShadowEffect::setColor(const QColor &color)
{
    m_color = color;
}

QRectF CustomShadowEffect::boundingRectFor(const QRectF &rect) const
{
    // Radius 10 and distance 1 grow a 100 by 50 rect to 122 by 72, starting at (-11, -11).
    const qreal delta = m_blurRadius + m_distance;
    return rect.united(rect.adjusted(-delta, -delta, delta, delta));
}

void CustomShadowEffect::draw(QPainter *painter)
{
    // With neither blur nor distance the shadow would add nothing, so the source is drawn alone.
    if (m_blurRadius + m_distance <= 0) {
        drawSource(painter);
        return;
    }

    QPoint offset;
    const QPixmap px = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (px.isNull())
        return;

    const QTransform restoreTransform = painter->worldTransform();
    // The pixmap is in device coordinates, so it is drawn untransformed and the transform is
    // restored afterwards.
    painter->setWorldTransform(QTransform());

    // The shape stretched by `distance` on every side, drawn from (-d, -d): it
    // reaches d pixels beyond the source's right and bottom edges.
    const QSize size(int(px.width() + 2 * m_distance), int(px.height() + 2 * m_distance));
    if (size.width() > 0 && size.height() > 0) {
        QImage scratch(size, QImage::Format_ARGB32_Premultiplied);
        scratch.fill(0);
        {
            QPainter p(&scratch);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawPixmap(QPointF(-m_distance, -m_distance),
                         px.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }

        // Only the alpha is blurred: the tint below replaces the colour anyway.
        scratch = vgBlurred(scratch, scratch.rect(), qRound(m_blurRadius), true);

        {
            QPainter p(&scratch);
            // SourceIn keeps the blurred alpha and paints m_color through it.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(scratch.rect(), m_color);
        }
        // Drawn first at the source's offset, so the source covers it.
        painter->drawImage(offset, scratch);
    }
    painter->drawPixmap(offset, px);
    painter->setWorldTransform(restoreTransform);
}

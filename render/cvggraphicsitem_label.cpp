// CVGGraphicsItem: the page label, a small dark box under the page with the
// page's name or number. GUI thread.
#include "cvggraphicsitem.h"

#include "cvggraphicsitem_p.h"
#include "cvgmakeup.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QString kPageNum = QStringLiteral("%PAGE_NUM%");

// "Arial" comes from fontconfig (Liberation Sans on Linux).
QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

} // namespace

QString CVGGraphicsItem::labelText(const QString &pageName, int order)
{
    QString label = pageName;
    if (label.isEmpty())
        label = kPageNum;
    // A Latin "c" followed by the Cyrillic "тр.": the product's own spelling.
    if (label == kPageNum)
        label = QString::fromUtf8("c\u0442\u0440. ") + kPageNum;
    label.replace(kPageNum, QString::number(order + 1));
    return label;
}

void CVGGraphicsItem::updateLabel()
{
    const QString label = labelText(name, orderGlobal);

    const QFont font = labelFont();
    const QRect box = QFontMetrics(font).boundingRect(label);
    const QSize size(box.width() + 4, box.height() + 4);
    if (!labelImage || labelImage->size() != size) {
        delete labelImage;
        labelImage = new QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    labelImage->fill(Qt::transparent);
    QPainter painter(labelImage);
    painter.setFont(font);
    // The light text gets a dark edge one pixel to its left and above.
    painter.setPen(QColor(70, 70, 70));
    painter.drawText(QPointF(box.x() + 1, 2 - box.y()), label);
    painter.drawText(QPointF(box.x() + 2, 1 - box.y()), label);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(QPointF(box.x() + 2, 2 - box.y()), label);
}

void CVGGraphicsItem::drawLabel(QPainter *painter)
{
    if (!labelImage)
        return;
    painter->save();
    painter->scale(1.001, 1.001);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double vw = rect.width() * scaleViewParent;
    const double vh = rect.height() * scaleViewParent;
    const int iw = labelImage->width();
    const int ih = labelImage->height();
    double x0 = vw / 2 - (iw + 20) / 2.0;
    if (!(x0 > 0))
        x0 = 10;
    // Never negative: a source width of 0 or less would draw the whole image.
    const double w = std::max(0.0, vw - 20 > iw ? iw + 20.0 : vw - 20);
    const double h = ih + 6.0;
    rectLabel = QRectF(-vw / 2 + x0, vh / 2, w, h);
    if (makeup)
        makeup->drawShadow(painter, rectLabel.adjusted(2, 2, -2, -2), 1.0);
    painter->fillRect(rectLabel, QColor(26, 26, 26));
    const int sw = vgTruncInt(w - 20);
    const int sh = vgTruncInt(h);
    if (sw > 0 && sh > 0)
        painter->drawImage(QPointF(vgTruncInt(rectLabel.x() + 10), vgTruncInt(rectLabel.y() + 3)), *labelImage,
                           QRectF(1, 1, sw, sh));
    painter->restore();
}

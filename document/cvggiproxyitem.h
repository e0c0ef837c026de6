// The flat record of one page or content item as book XML carries it: filled
// by the fragment reader, kept by the clipboards and the product meta's makeup
// pages, and applied to a live page item. A page record holds its content-item
// records as children. Nothing in it refers to a scene, an item or a storage.
//
// Lengths are millimetres, angles degrees; the colour factors are kept as read
// (they may exceed 1) and capped only when applied. GUI thread only.
#ifndef CVGGIPROXYITEM_H
#define CVGGIPROXYITEM_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QVector>

class CVGGraphicsItem;

class CVGGIProxyItem
{
public:
    CVGGIProxyItem();

    // Everything the record carries, onto the item. Uses of the hash-use keys
    // are not counted here: whoever makes items from records counts them.
    void equalize(CVGGraphicsItem *item) const;
    // As equalize, but the item keeps the pictures it shows (and their keys'
    // counts): a layout applied to a page keeps the page's photos.
    void equalizeNonSrc(CVGGraphicsItem *item) const;
    // Only the margin formulas and the guide lines of a page.
    void equalizePageAttr(CVGGraphicsItem *item) const;

    QList<CVGGIProxyItem> children;
    int type = 0;             // 0 content item, 1 page, 2 spread
    int kind = 1;             // 1 image, 2 text, 3 makeup, 4 clipart, 5 gadget
    QString name = QString(QLatin1String(""));
    QString guid = QString(QLatin1String(""));
    QString guidMask = QString(QLatin1String(""));
    QString guidImage = QString(QLatin1String(""));
    int dpi = 200;
    quint32 bgColor = 0;      // 0xRRGGBB
    int view = 0;
    int lock = 0;
    int pageDragLock = 0;
    int shade = 0;
    int badSize = 0;
    QString side[4];          // margin formulas
    double padding[4] = {0, 0, 0, 0};  // left, top, right, bottom; carried only
    QString vLines;
    QString hLines;
    QString locks;
    QString src;              // own picture (a content item's mask), virtual path
    QString srcContent;       // content picture, virtual path
    QString srcDecode;        // decoded paths, as the page-list writer adds them
    QString srcContentDecode;
    QByteArray hashUseSrc;
    QByteArray hashUseContent;
    QRectF rect;
    QRectF rectContent;
    double rotation = 0;
    double rotationContent = 0;
    double opacitySource = 1.0;
    double opacity = 1.0;
    double opacityExtra = 1.0;
    int mirror = 0;           // 0 none, 1 "Y", 2 "X", 3 both
    double colorR = 1.0;
    double colorG = 1.0;
    double colorB = 1.0;
    QString text;
    QString font;             // virtual path of the font file
    int fontSize = 0;         // points
    int alignText = 1;        // Qt alignment: 1 left, 2 right, 132 centred
    quint32 colorText = 0;    // 0xRRGGBB
    bool vectorText = false;
    bool selected = false;
    int selectedChilds = 0;   // children whose selected flag the reader saw set
    QString typeText;         // the "type" attribute as written (a page's type)
    QVector<QPair<QString, QString>> params;

private:
    void apply(CVGGraphicsItem *item, bool sources) const;
};

#endif // CVGGIPROXYITEM_H

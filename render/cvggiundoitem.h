// The item-property snapshot of one page or content item: geometry,
// opacities, colours, mirror, images, text and stacking place, with one
// change flag per property. Holds its item through the item's undo use count.
// GUI thread.
#ifndef CVGGIUNDOITEM_H
#define CVGGIUNDOITEM_H

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>

class CVGGraphicsItem;

class CVGGIUndoItem
{
public:
    enum ChangeFlag {
        RemovalChanged,
        TypeChanged,
        KindChanged,
        RectChanged,
        ContentRectChanged,
        ClipRectChanged,
        RotationChanged,
        ContentRotationChanged,
        OpacitySourceChanged,
        OpacityChanged,
        OpacityExtraChanged,
        MirrorChanged,
        ColorRChanged,
        ColorGChanged,
        ColorBChanged,
        BackgroundChanged,
        EncodedSourceChanged,
        EncodedContentChanged,
        SourceChanged,
        ContentChanged,
        TextChanged,
        FontChanged,
        FontSizeChanged,
        AlignChanged,
        TextColorChanged,
        VectorChanged,
        StackingChanged,
        ChangeFlagCount
    };

    // A snapshot of `item` (none: an entry that refers to nothing).
    explicit CVGGIUndoItem(CVGGraphicsItem *item = nullptr);
    CVGGIUndoItem(const CVGGIUndoItem &other);
    // Copies every member; the old item's count goes down, the new one's up.
    CVGGIUndoItem &operator=(const CVGGIUndoItem &other);
    ~CVGGIUndoItem();

    // Sets the change flags against the item's present values; true when any
    // property or the stacking place changed. False once the item is gone.
    bool change();
    // Takes the item's present values again (flags and use count kept).
    void alignedWithItem();
    bool changed(ChangeFlag flag) const { return changes[flag]; }

    // Live siblings: the parent's children that are neither removing nor removed.
    static int liveIndex(CVGGraphicsItem *item, CVGGraphicsItem *parent, CVGGraphicsItem **previous,
                         CVGGraphicsItem **next);

    QPointer<CVGGraphicsItem> item;
    QPointer<CVGGraphicsItem> parent;
    QPointer<CVGGraphicsItem> previousSibling;
    QPointer<CVGGraphicsItem> nextSibling;
    int stateDel = 0;
    int type = 0;
    int kind = 0;
    int siblingIndex = 0;
    QRectF rect;
    QRectF rectContent;
    QRectF rectClip;
    double rotation = 0.0;
    double rotationContent = 0.0;
    double opacitySource = 0.0;
    double opacity = 0.0;
    double opacityExtra = 0.0;
    int mirror = 0;
    double colorR = 0.0;
    double colorG = 0.0;
    double colorB = 0.0;
    QColor bgColor;
    QString source;
    QString sourceEncoded;
    QString content;
    QString contentEncoded;
    QByteArray hashUseSrc;
    QByteArray hashUseContent;
    QString text;
    QString font;
    int fontSize = 0;
    int align = 0;
    QColor textColor;
    bool vector = false;
    bool selected = false;
    bool changes[ChangeFlagCount] = {};

private:
    void takeValues(CVGGraphicsItem *from);
    void findSiblings();
};

#endif // CVGGIUNDOITEM_H

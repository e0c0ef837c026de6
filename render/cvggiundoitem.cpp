/*
 * Records a snapshot of one graphics item's properties and of its place among its parent's live
 * children, so that a later call can tell which of them changed. The constructor and
 * alignedWithItem both copy the item's fields through takeValues, then read the parent again and
 * recompute the neighbouring live siblings and the item's index among them. change() compares the
 * stored values with the item's present ones, writes one flag per property and reports whether any
 * flag is set. A snapshot built or assigned with an item raises that item's undo use count;
 * assigning another item lowers the old one's count, and so does the destructor.
 */
#include "cvggiundoitem.h"

#include "cvggraphicsitem.h"
#include "cvgundouse_p.h"

#include <cmath>

namespace {

// The property undo compares with an absolute tolerance.
bool differs(double a, double b)
{
    // Doubles differ only beyond 0.0001: rotation 30.00005 against 30.0 sets no flag, while 30.001
    // against 30.0 does.
    return std::fabs(a - b) > 0.0001;
}

// Rectangles differ when any one of x, y, width or height differs beyond the same tolerance, so a
// move alone or a resize alone sets the flag.
bool differs(const QRectF &a, const QRectF &b)
{
    return differs(a.x(), b.x()) || differs(a.y(), b.y()) || differs(a.width(), b.width())
        || differs(a.height(), b.height());
}

// Removing and removed both count as gone. Passing from one to the other is therefore no removal
// change, and liveIndex skips items in either state.
bool going(int stateDel)
{
    return stateDel == CVGGraphicsItem::VGGI_REMOVING || stateDel == CVGGraphicsItem::VGGI_REMOVED;
}

} // namespace

CVGGIUndoItem::CVGGIUndoItem(CVGGraphicsItem *item_)
    : item(item_)
{
    // A null item leaves every field at its default and raises no count; change() on such an entry
    // answers false.
    if (!item_)
        return;
    vgUndoUseRaise(item_);
    takeValues(item_);
    parent = item_->getParent();
    // Starts at 0 because findSiblings leaves the index untouched for a parentless item, which
    // therefore keeps 0.
    siblingIndex = 0;
    findSiblings();
}

// Copying goes through operator=; the old item it lowers is the null pointer of a freshly built
// snapshot.
CVGGIUndoItem::CVGGIUndoItem(const CVGGIUndoItem &other)
{
    *this = other;
}

CVGGIUndoItem &CVGGIUndoItem::operator=(const CVGGIUndoItem &other)
{
    // Self-assignment returns before anything is copied or counted.
    if (this == &other)
        return *this;
    // The old item is lowered only after the new one is raised, so when both are the same item its
    // count never dips in between.
    CVGGraphicsItem *old = item.data();
    item = other.item;
    parent = other.parent;
    previousSibling = other.previousSibling;
    nextSibling = other.nextSibling;
    stateDel = other.stateDel;
    type = other.type;
    kind = other.kind;
    siblingIndex = other.siblingIndex;
    rect = other.rect;
    rectContent = other.rectContent;
    rectClip = other.rectClip;
    rotation = other.rotation;
    rotationContent = other.rotationContent;
    opacitySource = other.opacitySource;
    opacity = other.opacity;
    opacityExtra = other.opacityExtra;
    mirror = other.mirror;
    colorR = other.colorR;
    colorG = other.colorG;
    colorB = other.colorB;
    bgColor = other.bgColor;
    source = other.source;
    sourceEncoded = other.sourceEncoded;
    content = other.content;
    contentEncoded = other.contentEncoded;
    hashUseSrc = other.hashUseSrc;
    hashUseContent = other.hashUseContent;
    text = other.text;
    font = other.font;
    fontSize = other.fontSize;
    align = other.align;
    textColor = other.textColor;
    vector = other.vector;
    selected = other.selected;
    // The flags are copied too, so a copy taken after change() keeps them;
    // CVGGIUndoRecord::changes() builds its result from such copies.
    for (int i = 0; i < ChangeFlagCount; ++i)
        changes[i] = other.changes[i];
    vgUndoUseRaise(item.data());
    vgUndoUseLower(old);
    return *this;
}

CVGGIUndoItem::~CVGGIUndoItem()
{
    vgUndoUseLower(item.data());
}

void CVGGIUndoItem::takeValues(CVGGraphicsItem *from)
{
    // Copies every value change() compares, plus the two use hashes and the selection, which
    // change() does not compare. Decoded and encoded sources are both kept because each has its
    // own flag.
    stateDel = from->stateDel;
    type = from->type;
    kind = from->kind;
    rect = from->rect;
    rectContent = from->rectContent;
    rectClip = from->rectClip;
    rotation = from->rotation();
    rotationContent = from->rotationContent;
    opacitySource = from->opacitySource;
    opacity = from->opacity;
    opacityExtra = from->opacityExtra;
    mirror = from->mirror;
    colorR = from->colorR;
    colorG = from->colorG;
    colorB = from->colorB;
    bgColor = from->bgColor;
    source = from->srcDecode;
    sourceEncoded = from->getSrcEncode();
    content = from->srcContentDecode;
    contentEncoded = from->getSrcContentEncode();
    hashUseSrc = from->hashUseSrc;
    hashUseContent = from->hashUseContent;
    text = from->text.sourceText;
    font = from->text.fontFileEncoded;
    fontSize = from->text.fontSize;
    align = from->text.align;
    textColor = from->text.color;
    vector = from->text.vector;
    selected = from->selected;
}

// Lists the parent's children that are graphics items of this class and neither removing nor
// removed, in childItems order, and answers the position of `of` among them, or -1 when it is
// absent (for example while it is itself removing). With live children A, B, C: for B the answer
// is 1, previous A and next C; for A previous is null; for an absent item previous is null and
// next is A.
int CVGGIUndoItem::liveIndex(CVGGraphicsItem *of, CVGGraphicsItem *in, CVGGraphicsItem **previous,
                             CVGGraphicsItem **next)
{
    QList<CVGGraphicsItem *> live;
    for (QGraphicsItem *child : in->childItems()) {
        auto *c = dynamic_cast<CVGGraphicsItem *>(child);
        if (c && !going(c->stateDel))
            live.append(c);
    }
    const int index = live.indexOf(of);
    if (previous)
        *previous = index > 0 ? live.at(index - 1) : nullptr;
    if (next) {
        if (index < 0)
            *next = live.isEmpty() ? nullptr : live.first();
        else
            *next = index + 1 < live.size() ? live.at(index + 1) : nullptr;
    }
    return index;
}

void CVGGIUndoItem::findSiblings()
{
    // Both neighbours are cleared first, so a parentless item never keeps neighbours from an
    // earlier snapshot.
    previousSibling.clear();
    nextSibling.clear();
    if (!parent)
        return;  // no siblings; the index stays
    CVGGraphicsItem *previous = nullptr;
    CVGGraphicsItem *next = nullptr;
    // The index becomes -1 when the item itself is removing or removed, since liveIndex then does
    // not find it.
    siblingIndex = liveIndex(item.data(), parent.data(), &previous, &next);
    previousSibling = previous;
    nextSibling = next;
}

void CVGGIUndoItem::alignedWithItem()
{
    // A snapshot whose item is gone keeps its old values; the flags and the use count are never
    // touched here.
    if (!item)
        return;
    // The parent is read before findSiblings, which lists the siblings through it.
    parent = item->getParent();
    takeValues(item.data());
    findSiblings();
}

bool CVGGIUndoItem::change()
{
    CVGGraphicsItem *it = item.data();
    if (!it)
        return false;
    // Only the gone-or-not state is compared: live to removing sets the flag, removing to removed
    // does not.
    changes[RemovalChanged] = going(stateDel) != going(it->stateDel);
    changes[TypeChanged] = type != it->type;
    changes[KindChanged] = kind != it->kind;
    changes[RectChanged] = differs(rect, it->rect);
    changes[ContentRectChanged] = differs(rectContent, it->rectContent);
    changes[ClipRectChanged] = differs(rectClip, it->rectClip);
    changes[RotationChanged] = differs(rotation, it->rotation());
    changes[ContentRotationChanged] = differs(rotationContent, it->rotationContent);
    changes[OpacitySourceChanged] = differs(opacitySource, it->opacitySource);
    changes[OpacityChanged] = differs(opacity, it->opacity);
    changes[OpacityExtraChanged] = differs(opacityExtra, it->opacityExtra);
    changes[MirrorChanged] = mirror != it->mirror;
    changes[ColorRChanged] = differs(colorR, it->colorR);
    changes[ColorGChanged] = differs(colorG, it->colorG);
    changes[ColorBChanged] = differs(colorB, it->colorB);
    changes[BackgroundChanged] = bgColor != it->bgColor;
    changes[EncodedSourceChanged] = sourceEncoded != it->getSrcEncode();
    changes[EncodedContentChanged] = contentEncoded != it->getSrcContentEncode();
    changes[SourceChanged] = source != it->srcDecode;
    changes[ContentChanged] = content != it->srcContentDecode;
    changes[TextChanged] = text != it->text.sourceText;
    changes[FontChanged] = font != it->text.fontFileEncoded;
    changes[FontSizeChanged] = fontSize != it->text.fontSize;
    changes[AlignChanged] = align != it->text.align;
    changes[TextColorChanged] = textColor != it->text.color;
    changes[VectorChanged] = vector != it->text.vector;
    // Without a parent there is no list of siblings to compare with.
    CVGGraphicsItem *nowParent = it->getParent();
    // Example: stored index 2, then a live sibling before the item is removed, so the present live
    // index is 1 and the flag is set. A removing item answers -1 here, which differs from any
    // stored live index.
    changes[StackingChanged] = nowParent && liveIndex(it, nowParent, nullptr, nullptr) != siblingIndex;
    // Every flag was rewritten above, so the answer reflects this call's comparison alone.
    for (bool c : changes)
        if (c)
            return true;
    return false;
}

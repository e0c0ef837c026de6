// Private to render/: the undo use count that entries of both undo engines
// keep on the items they refer to. GUI thread.
#ifndef CVGUNDOUSE_P_H
#define CVGUNDOUSE_P_H

class CVGGraphicsItem;

// One more entry refers to the item.
void vgUndoUseRaise(CVGGraphicsItem *item);
// One entry fewer; the last one to let go of a removed item out of the tree
// schedules its deletion.
void vgUndoUseLower(CVGGraphicsItem *item);

#endif // CVGUNDOUSE_P_H

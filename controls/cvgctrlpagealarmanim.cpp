/*
 * Routes the shared page fade's ticks to the frame's alarm-icon opacity.
 */
#include "cvgctrlpagealarmanim.h"

#include "cvgctrlpageitem.h"

CVGCtrlPageAlarmAnim::CVGCtrlPageAlarmAnim(CVGCtrlPageItem *c)
    : CVGCtrlPageOpaqAnim(c)
{
}

void CVGCtrlPageAlarmAnim::apply(double value)
{
    control->animAlarmEvent(value);
}

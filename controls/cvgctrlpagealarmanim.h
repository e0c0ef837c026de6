// The fade of a page control's alarm icon (`alarmOpacity`): the preview
// fade's timing and rules on the other value. GUI thread.
#ifndef CVGCTRLPAGEALARMANIM_H
#define CVGCTRLPAGEALARMANIM_H

#include "cvgctrlpageopaqanim.h"

class CVGCtrlPageAlarmAnim : public CVGCtrlPageOpaqAnim
{
    Q_OBJECT

public:
    explicit CVGCtrlPageAlarmAnim(CVGCtrlPageItem *control);

protected:
    void apply(double value) override;
};

#endif // CVGCTRLPAGEALARMANIM_H

#include "cvgwebcontrolstatusbox.h"

#include "cvgwebcontrol.h"
#include "panelbar.h"

#include <QPainter>

CVGWebControlStatusBox::CVGWebControlStatusBox(CVGWebControl *control)
    : QWidget(control)
    , m_control(control)
{
}

QSize CVGWebControlStatusBox::sizeHint() const
{
    return size();
}

void CVGWebControlStatusBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter p(this);
    paintPanelBar(p, width(), height(), QColor(50, 50, 50), QColor(30, 30, 30), QColor(70, 70, 70), true);
}

/*
 * A visible scroll bar that turns its own value changes into scrolling. In the animated mode it
 * starts its animation from the hidden master bar's value toward its own value. In the direct mode
 * it hands the value straight to the paint box. stopAnim reports the end of the scroll to the page
 * view once the master has reached this bar's value.
 */
#include "cvgpageviewdrivenscroll.h"

#include "cvgpageview.h"
#include "cvgpageviewpaintbox.h"
#include "cvgpageviewscrollanim.h"

#include <pool/cvgscrollstyle.h>

CVGPageViewDrivenScroll::CVGPageViewDrivenScroll(Qt::Orientation orientation, QScrollBar *master_,
                                                 CVGPageViewPaintBox *paintBox_)
    : QScrollBar(orientation, paintBox_), paintBox(paintBox_), master(master_),
      anim(std::make_unique<CVGPageViewScrollAnim>(this)), scrollStyle(std::make_unique<CVGScrollStyle>())
{
    setStyle(scrollStyle.get());
}

CVGPageViewDrivenScroll::~CVGPageViewDrivenScroll()
{
    // The animation calls back into this bar while it stops.
    if (anim)
        anim->bar = nullptr;
    // The style belongs to scrollStyle, which is deleted after this body, so the widget lets go of
    // it first.
    setStyle(nullptr);
}

void CVGPageViewDrivenScroll::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    // Range and step updates made with passOn false, and every non-value change, stop here.
    if (change != QAbstractSlider::SliderValueChange || !paintBox || !passOn)
        return;
    if (paintBox->scrollMode == CVGPageViewPaintBox::VGPVPB_ANIMATED) {
        // Equal values leave nothing to animate, so no animation starts.
        if (master && master->value() != value())
            anim->start(master->value(), value(), paintBox->scrollDuration);
    } else if (paintBox->scrollMode == CVGPageViewPaintBox::VGPVPB_DIRECT) {
        paintBox->scrollEvent(orientation(), value());
    }
}

void CVGPageViewDrivenScroll::stopAnim()
{
    if (master && master->value() == value() && paintBox && paintBox->view)
        paintBox->view->scrollEndEvent(orientation());
}

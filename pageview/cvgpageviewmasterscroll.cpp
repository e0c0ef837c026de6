/*
 * The canvas' hidden scroll bar copies its range and steps to its paired visible bar, and only in
 * the animated mode. The visible bar's passOn flag is off around each set, so the copy never
 * starts a scroll.
 */
#include "cvgpageviewmasterscroll.h"

#include "cvgpageviewdrivenscroll.h"
#include "cvgpageviewpaintbox.h"

CVGPageViewMasterScroll::CVGPageViewMasterScroll(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

CVGPageViewMasterScroll::~CVGPageViewMasterScroll() = default;

void CVGPageViewMasterScroll::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    if (!driven || !driven->paintBox || driven->paintBox->scrollMode != CVGPageViewPaintBox::VGPVPB_ANIMATED)
        return;
    if (change == QAbstractSlider::SliderRangeChange) {
        // Each set gets its own guard: setting a bound can clamp the visible bar's value, and that
        // change must not animate.
        driven->passOn = false;
        driven->setMinimum(minimum());
        driven->passOn = true;
        driven->passOn = false;
        driven->setMaximum(maximum());
        driven->passOn = true;
    } else if (change == QAbstractSlider::SliderStepsChange) {
        driven->passOn = false;
        driven->setPageStep(pageStep());
        driven->passOn = true;
        driven->passOn = false;
        driven->setSingleStep(singleStep());
        driven->passOn = true;
    }
}

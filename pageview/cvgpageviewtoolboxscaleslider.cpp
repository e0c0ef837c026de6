#include "cvgpageviewtoolboxscaleslider.h"

#include "cvgpageviewtoolbox.h"

CVGPageViewToolBoxScaleSlider::CVGPageViewToolBoxScaleSlider(CVGPageViewToolBox *toolBox_)
    : QSlider(Qt::Horizontal, toolBox_), toolBox(toolBox_)
{
}

CVGPageViewToolBoxScaleSlider::~CVGPageViewToolBoxScaleSlider() = default;

void CVGPageViewToolBoxScaleSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change == QAbstractSlider::SliderValueChange && toolBox)
        toolBox->sliderEvent(value());
}

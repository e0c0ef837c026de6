/*
 * Zoom slider that owns its slider style, sends every value change to its tool box's sliderEvent,
 * and detaches the style before it is destroyed.
 */
#include "cvgpageviewtoolboxscaleslider.h"

#include "cvgpageviewtoolbox.h"

#include <pool/cvgsliderstyle.h>

CVGPageViewToolBoxScaleSlider::CVGPageViewToolBoxScaleSlider(CVGPageViewToolBox *toolBox_)
    : QSlider(Qt::Horizontal, toolBox_), toolBox(toolBox_), sliderStyle(std::make_unique<CVGSliderStyle>())
{
    setStyle(sliderStyle.get());
}

CVGPageViewToolBoxScaleSlider::~CVGPageViewToolBoxScaleSlider()
{
    // The widget must not keep a style that goes before it.
    setStyle(nullptr);
}

void CVGPageViewToolBoxScaleSlider::sliderChange(SliderChange change)
{
    // The base runs first, so value() already holds the new position.
    QSlider::sliderChange(change);
    if (change == QAbstractSlider::SliderValueChange && toolBox)
        toolBox->sliderEvent(value());
}

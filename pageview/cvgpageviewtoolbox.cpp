/*
 * Builds the strip that holds the zoom slider. Slider positions 1 to stepCount map to zooms from
 * minimum to maximum through the sliderscale helpers. The view's setters change the range or the
 * value, then move the slider with sliderEventsOn cleared, so a move made by code never comes back
 * as a zoom request. A move by the user reaches sliderEvent, which turns the position into a zoom
 * for the view's scaleSliderEvent.
 */
#include "cvgpageviewtoolbox.h"

#include "cvgpageview.h"
#include "cvgpageviewtoolboxscaleslider.h"

#include <pool/sliderscale.h>

#include <QLinearGradient>
#include <QPainter>

CVGPageViewToolBox::CVGPageViewToolBox(CVGPageView *view_)
    : QWidget(view_), view(view_)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    slider = new CVGPageViewToolBoxScaleSlider(this);
    slider->setRange(1, stepCount);
    slider->setGeometry(10, 13, 70, 16);
    // Width 0 and height 42; sizeHint returns whatever size the widget has.
    resize(0, 42);
    // Events are turned on only after setRange, so a value change made while the slider is built
    // is dropped in sliderEvent.
    sliderEventsOn = true;
}

CVGPageViewToolBox::~CVGPageViewToolBox() = default;

QSize CVGPageViewToolBox::sizeHint() const
{
    return size();
}

int CVGPageViewToolBox::sliderPosition(double v) const
{
    return sliderscale::position(v, minimum, maximum, stepCount);
}

bool CVGPageViewToolBox::stepScale(int direction, double *scale) const
{
    if (!slider)
        return false;
    double s = 0.0;
    // Moves exactly one position whatever the size of direction: value 3 with direction 5 gives 4,
    // with -2 gives 2.
    const int next = slider->value() + (direction > 0 ? 1 : -1);
    // A position the helper cannot map, or a zoom outside the range, gives false and leaves *scale
    // untouched.
    if (!sliderscale::valueAt(next, minimum, maximum, stepCount, &s) || s < minimum || s > maximum)
        return false;
    *scale = s;
    return true;
}

void CVGPageViewToolBox::moveSlider()
{
    if (!slider)
        return;
    // setValue calls sliderEvent synchronously through the slider's sliderChange; without this the
    // view would get a zoom request for a value it set itself.
    sliderEventsOn = false;
    slider->setValue(sliderPosition(value));
    sliderEventsOn = true;
}

void CVGPageViewToolBox::setSliderValue(double v)
{
    value = v;
    moveSlider();
}

void CVGPageViewToolBox::setSliderMinValue(double v)
{
    minimum = v;
    moveSlider();
}

void CVGPageViewToolBox::setSliderMaxValue(double v)
{
    maximum = v;
    moveSlider();
}

void CVGPageViewToolBox::setSliderStep(double count)
{
    stepCount = sliderscale::steps(count, stepCount);
    if (slider) {
        sliderEventsOn = false;
        // setMaximum can clamp the value and so signal a change, so events stay off for it too;
        // the maximum is set before moveSlider so the new position falls inside the range.
        slider->setMaximum(stepCount);
        sliderEventsOn = true;
    }
    moveSlider();
}

void CVGPageViewToolBox::setEnableControls(bool on)
{
    if (slider)
        slider->setEnabled(on);
}

void CVGPageViewToolBox::sliderEvent(int position)
{
    if (!sliderEventsOn)
        return;
    // No zoom from a range that gives no step (a division by zero).
    double scale = 0.0;
    if (!sliderscale::valueAt(position, minimum, maximum, stepCount, &scale))
        return;
    // Kept so that later range or step changes can put the slider back at the zoom now shown.
    value = scale;
    if (view)
        view->scaleSliderEvent(scale);
}

void CVGPageViewToolBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(41, 41, 41));
    gradient.setColorAt(1, QColor(26, 26, 26));
    painter.fillRect(QRect(1, 0, width() - 2, height()), gradient);
}

void CVGPageViewToolBox::resizeEvent(QResizeEvent *)
{
    if (!slider)
        return;
    slider->resize(70, 16);
    // Keeps the slider 10 px from the right edge, centred in height: 42 / 2 - 16 / 2 gives y 13,
    // the same spot the constructor uses.
    slider->move(width() - 80, height() / 2 - slider->height() / 2);
}

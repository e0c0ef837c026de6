#include "cvgpageviewtoolbox.h"

#include "cvgpageview.h"
#include "cvgpageviewtoolboxscaleslider.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

CVGPageViewToolBox::CVGPageViewToolBox(CVGPageView *view_)
    : QWidget(view_), view(view_)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    slider = new CVGPageViewToolBoxScaleSlider(this);
    slider->setRange(1, stepCount);
    slider->setGeometry(10, 13, 70, 16);
    resize(0, 42);
    sliderEventsOn = true;
}

CVGPageViewToolBox::~CVGPageViewToolBox() = default;

QSize CVGPageViewToolBox::sizeHint() const
{
    return size();
}

int CVGPageViewToolBox::sliderPosition(double v) const
{
    const double span = maximum - minimum;
    if (!(span > 0.0) || !std::isfinite(v) || !std::isfinite(span))
        return 1;
    const double p = (stepCount - 1) * (v - minimum) / span + 1;
    if (!std::isfinite(p))
        return 1;
    // The slider clamps to its range; keep the rounding inside int.
    return qRound(std::max(-1e6, std::min(1e6, p)));
}

bool CVGPageViewToolBox::stepScale(int direction, double *scale) const
{
    // One slider step needs two positions and a range that is not empty.
    if (stepCount < 2 || !(maximum > minimum) || !slider)
        return false;
    const double step = (maximum - minimum) / (stepCount - 1);
    const int k = direction > 0 ? slider->value() : slider->value() - 2;
    const double s = minimum + k * step;
    if (!std::isfinite(s) || s < minimum || s > maximum)
        return false;
    *scale = s;
    return true;
}

void CVGPageViewToolBox::moveSlider()
{
    if (!slider)
        return;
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
    stepCount = std::isfinite(count) ? int(std::max(-1e6, std::min(1e6, count))) : stepCount;
    if (slider) {
        sliderEventsOn = false;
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
    if (stepCount < 2 || !(maximum > minimum))
        return;
    const double scale = minimum + (position - 1) * ((maximum - minimum) / (stepCount - 1));
    if (!std::isfinite(scale))
        return;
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
    slider->move(width() - 80, height() / 2 - slider->height() / 2);
}

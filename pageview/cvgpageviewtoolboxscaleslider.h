// The zoom slider of the tool box: positions 1 to the step count; every
// change of its value goes to the tool box's sliderEvent. Drawn by its own
// slider style. GUI thread.
#ifndef CVGPAGEVIEWTOOLBOXSCALESLIDER_H
#define CVGPAGEVIEWTOOLBOXSCALESLIDER_H

#include <QSlider>

#include <memory>

class CVGPageViewToolBox;
class CVGSliderStyle;

class CVGPageViewToolBoxScaleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CVGPageViewToolBoxScaleSlider(CVGPageViewToolBox *toolBox);
    ~CVGPageViewToolBoxScaleSlider() override;

    CVGPageViewToolBox *toolBox;
    std::unique_ptr<CVGSliderStyle> sliderStyle;

protected:
    void sliderChange(SliderChange change) override;
};

#endif // CVGPAGEVIEWTOOLBOXSCALESLIDER_H

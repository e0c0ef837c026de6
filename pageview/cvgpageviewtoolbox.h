// The strip above the canvas that carries the zoom slider: the current
// mode's zoom range (minimum at slider position 1, maximum at the last), the
// number of positions and the zoom the slider shows. GUI thread.
#ifndef CVGPAGEVIEWTOOLBOX_H
#define CVGPAGEVIEWTOOLBOX_H

#include <QWidget>

class CVGPageView;
class CVGPageViewToolBoxScaleSlider;

class CVGPageViewToolBox : public QWidget
{
    Q_OBJECT

public:
    explicit CVGPageViewToolBox(CVGPageView *view);
    ~CVGPageViewToolBox() override;

    QSize sizeHint() const override;

    // Each moves the slider to the position of the current value under the
    // new settings, with slider events off (no zoom request).
    void setSliderValue(double value);
    void setSliderMinValue(double value);
    void setSliderMaxValue(double value);
    void setSliderStep(double count);
    void setEnableControls(bool on);
    // The slider moved: its scale goes to the view (unless events are off).
    void sliderEvent(int position);
    // The slider position of a zoom under the current range: 1 when the
    // range is empty or the zoom is not a number.
    int sliderPosition(double value) const;
    // The zoom one slider position above (+1) or below (-1) the slider;
    // false when the range or the step count cannot give one.
    bool stepScale(int direction, double *scale) const;

    CVGPageView *view;
    CVGPageViewToolBoxScaleSlider *slider = nullptr;
    double minimum = 0.3;
    double maximum = 1.0;
    int stepCount = 5;
    double value = 0.3;
    bool sliderEventsOn = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveSlider();
};

#endif // CVGPAGEVIEWTOOLBOX_H

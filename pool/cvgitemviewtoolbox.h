// The pool's 36-pixel strip above the canvas: one tab per sheet, the hidden
// plus button and the thumbnail scale slider (positions 1..steps mapped
// linearly onto the scale range). GUI thread.
#ifndef CVGITEMVIEWTOOLBOX_H
#define CVGITEMVIEWTOOLBOX_H

#include "cvgitemviewsheetbtn.h"

#include <QSlider>
#include <QWidget>

#include <memory>

class CVGItemView;
class CVGItemViewToolBox;
class CVGSliderStyle;

class CVGItemViewToolBoxScaleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CVGItemViewToolBoxScaleSlider(CVGItemViewToolBox *box);
    ~CVGItemViewToolBoxScaleSlider() override;

    CVGItemViewToolBox *toolBox;
    std::unique_ptr<CVGSliderStyle> sliderStyle;

protected:
    void sliderChange(SliderChange change) override;
};

class CVGItemViewToolBox : public QWidget
{
    Q_OBJECT

public:
    explicit CVGItemViewToolBox(CVGItemView *view);
    ~CVGItemViewToolBox() override;

    void calcBtnPos();
    CVGItemViewSheetBtn *getCollisionBtn(CVGItemViewSheetBtn *moved);
    void btnMoveEvent(CVGItemViewSheetBtn *moved);
    void btnClickEvent(CVGItemViewSheetBtn *btn);
    void btnAddEvent(CVGItemViewSheetBtn *btn);
    void btnDelEvent(CVGItemViewSheetBtn *btn);
    void btnSetCurrentEvent(CVGItemViewSheetBtn *btn);
    void setSliderValue(double value);
    void setSliderMinValue(double value);
    void setSliderMaxValue(double value);
    void setSliderStep(double value);
    void sliderEvent(int position);
    // The slider position of a scale under the current range.
    int positionOf(double value) const;
    QSize sizeHint() const override;

    CVGItemView *view;
    CVGItemViewSheetBtn plusBtn;
    CVGItemViewToolBoxScaleSlider *slider = nullptr;
    int tabTop = 3;
    int tabWidth = 90;
    int plusWidth = 28;
    int tabHeight = 31;
    double sliderMin = 0.61f;
    double sliderMax = 1.3f;
    int sliderSteps = 10;
    double sliderValue = 0.61f;
    bool ready = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveSlider();
};

#endif // CVGITEMVIEWTOOLBOX_H

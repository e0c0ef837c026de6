// The dark look of the zoom and scale sliders of the pool's and the page
// view's tool boxes: a rounded groove and a 10-pixel knob. Sizes, metrics and
// hit testing are the Windows style's. Each slider owns its own instance.
#ifndef CVGSLIDERSTYLE_H
#define CVGSLIDERSTYLE_H

#include <QProxyStyle>

class CVGSliderStyle : public QProxyStyle
{
    Q_OBJECT

public:
    CVGSliderStyle();

    // Draws the slider of the option whatever control is asked for.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

#endif // CVGSLIDERSTYLE_H

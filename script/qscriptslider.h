// The script's slider ("QSlider"): a script widget that owns a QSlider.
#ifndef QSCRIPTSLIDER_H
#define QSCRIPTSLIDER_H

#include "qscriptwidget.h"

#include <QPointer>
#include <QSlider>

// GUI thread. The slider keeps its own mouse, key, wheel and paint handling;
// only the events common to all script widgets become signals. Every method
// does nothing, or answers 0, false or "", once the slider is gone.
class QScriptSlider : public QScriptWidget
{
    Q_OBJECT

public:
    QScriptSlider(QScriptEngine *engine, QSlider *slider);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalValueChanged(int value);
    void signalSliderPressed();
    void signalSliderMoved(int value);
    void signalSliderReleased();

public:
    Q_INVOKABLE QString tickPosition() const;
    Q_INVOKABLE void setTickPosition(const QString &value);
    Q_INVOKABLE bool hasTracking() const;
    Q_INVOKABLE bool invertedAppearance() const;
    Q_INVOKABLE bool invertedControls() const;
    Q_INVOKABLE bool isSliderDown() const;
    Q_INVOKABLE int maximum() const;
    Q_INVOKABLE int minimum() const;
    Q_INVOKABLE int singleStep() const;
    Q_INVOKABLE int sliderPosition() const;
    Q_INVOKABLE int value() const;
    Q_INVOKABLE int pageStep() const;
    Q_INVOKABLE int tickInterval() const;
    Q_INVOKABLE void setInvertedAppearance(bool value);
    Q_INVOKABLE void setInvertedControls(bool value);
    Q_INVOKABLE void setSliderDown(bool value);
    Q_INVOKABLE void setTracking(bool value);
    Q_INVOKABLE void setTickInterval(int value);
    Q_INVOKABLE void setMaximum(int value);
    Q_INVOKABLE void setMinimum(int value);
    Q_INVOKABLE void setPageStep(int value);
    Q_INVOKABLE void setSingleStep(int value);
    // The script sets the value through the slider position.
    Q_INVOKABLE void setSliderPosition(int value);
    Q_INVOKABLE void setRange(int min, int max);

private:
    QPointer<QSlider> m_slider;
};

// "QSlider": (script widget) a horizontal child of it; (text, object) the
// named orientation, a child of the object when it is a script widget;
// anything else a horizontal slider without parent.
QScriptValue newScriptSlider(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTSLIDER_H

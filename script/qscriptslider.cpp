/*
 * Exposes a QSlider to scripts as a script widget that holds it through a QPointer. Most getters
 * and setters forward to the slider by macro. Tick position goes through string names. The
 * constructor connects the slider's four notifications so they are sent on as script signals.
 * newScriptSlider picks the parent and the orientation from the arguments and creates the slider
 * together with its wrapper.
 */
#include "qscriptslider.h"

#include "enumnames.h"
#include "scriptargs_p.h"
#include "scriptforward_p.h"

#include <QScriptContext>

QScriptSlider::QScriptSlider(QScriptEngine *engine, QSlider *slider)
    : QScriptWidget(engine, slider, Owned)
    , m_slider(slider)
{
    // With a null slider nothing is connected, so none of the four signals can fire.
    if (!slider)
        return;
    // valueChanged and sliderMoved pass the new value on to the script; pressed and released pass
    // nothing.
    connect(slider, &QSlider::valueChanged, this, &QScriptSlider::signalValueChanged);
    connect(slider, &QSlider::sliderPressed, this, &QScriptSlider::signalSliderPressed);
    connect(slider, &QSlider::sliderMoved, this, &QScriptSlider::signalSliderMoved);
    connect(slider, &QSlider::sliderReleased, this, &QScriptSlider::signalSliderReleased);
}

bool QScriptSlider::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse, key and wheel input are not turned into signals here and go on to the slider.
    return controlEventFilter(watched, event);
}

QString QScriptSlider::tickPosition() const
{
    // The enum value is turned into its name by QSliderTickPositionToStr; the answer is "" once
    // the slider is gone.
    return m_slider ? QSliderTickPositionToStr(m_slider->tickPosition()) : QString();
}

void QScriptSlider::setTickPosition(const QString &value)
{
    // strToQSliderTickPosition maps the name back to the enum value.
    if (m_slider)
        m_slider->setTickPosition(strToQSliderTickPosition(value));
}

// Each PB_FORWARD_GET line defines the named getter with its return type by reading the same
// member of m_slider; the PB_FORWARD_CALL lines below do the same for the setters and their
// arguments.
PB_FORWARD_GET(QScriptSlider, m_slider, bool, hasTracking)
PB_FORWARD_GET(QScriptSlider, m_slider, bool, invertedAppearance)
PB_FORWARD_GET(QScriptSlider, m_slider, bool, invertedControls)
PB_FORWARD_GET(QScriptSlider, m_slider, bool, isSliderDown)
PB_FORWARD_GET(QScriptSlider, m_slider, int, maximum)
PB_FORWARD_GET(QScriptSlider, m_slider, int, minimum)
PB_FORWARD_GET(QScriptSlider, m_slider, int, singleStep)
PB_FORWARD_GET(QScriptSlider, m_slider, int, sliderPosition)
PB_FORWARD_GET(QScriptSlider, m_slider, int, value)
PB_FORWARD_GET(QScriptSlider, m_slider, int, pageStep)
PB_FORWARD_GET(QScriptSlider, m_slider, int, tickInterval)
PB_FORWARD_CALL(QScriptSlider, m_slider, setInvertedAppearance, (bool value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setInvertedControls, (bool value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setSliderDown, (bool value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setTracking, (bool value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setTickInterval, (int value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setMaximum, (int value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setMinimum, (int value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setPageStep, (int value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setSingleStep, (int value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setSliderPosition, (int value), (value))
PB_FORWARD_CALL(QScriptSlider, m_slider, setRange, (int min, int max), (min, max))

QScriptValue newScriptSlider(QScriptContext *context, QScriptEngine *engine)
{
    const int count = context->argumentCount();
    Qt::Orientation orientation = Qt::Horizontal;
    QWidget *parent = nullptr;
    // A single argument that is not a script widget gives a null parent and a slider without a
    // parent.
    if (count == 1) {
        parent = QScriptWidget::widgetOf(context->argument(0));
    } else if (count == 2 && context->argument(0).isString() && context->argument(1).isQObject()) {
        // Only the two-argument form sets the orientation; every other form keeps it horizontal.
        orientation = strToOrientation(context->argument(0).toString());
        parent = QScriptWidget::widgetOf(context->argument(1));
    }
    // The slider is created here and handed to the wrapper, which passes it to the base class as
    // Owned.
    auto *wrapper = new QScriptSlider(engine, new QSlider(orientation, parent));
    // The script widget's methods and QObject's members stay visible.
    return scriptargs::wrap(engine, wrapper, QScriptEngine::ExcludeDeleteLater);
}

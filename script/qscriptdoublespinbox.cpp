/*
 * Bridges a QDoubleSpinBox to scripts. The constructor relays the box's numeric valueChanged as
 * signalValueChanged, and event filtering goes to the controlEventFilter shared by script widgets.
 * Plain getters and setters come from forwarding macros over m_spinBox, a QPointer, so a box
 * deleted elsewhere is seen as null rather than dangling. newScriptDoubleSpinBox always creates a
 * new box, parented to a script widget's widget when exactly one argument is given.
 */
#include "qscriptdoublespinbox.h"

#include "scriptargs_p.h"
#include "scriptforward_p.h"

#include <QScriptContext>

QScriptDoubleSpinBox::QScriptDoubleSpinBox(QScriptEngine *engine, QDoubleSpinBox *spinBox)
    : QScriptWidget(engine, spinBox, Owned)
    , m_spinBox(spinBox)
{
    // With a null box nothing is connected, so the signal never fires; qOverload selects the
    // valueChanged overload that carries a double.
    if (spinBox)
        connect(spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &QScriptDoubleSpinBox::signalValueChanged);
}

bool QScriptDoubleSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    return controlEventFilter(watched, event);
}

QString QScriptDoubleSpinBox::textFromValue(double value) const
{
    // Formatting and parsing follow the box's own settings; with the box gone these answer an
    // empty string and 0.0.
    return m_spinBox ? m_spinBox->textFromValue(value) : QString();
}

double QScriptDoubleSpinBox::valueFromText(const QString &text) const
{
    return m_spinBox ? m_spinBox->valueFromText(text) : 0.0;
}

// Each macro line supplies one getter or setter declared in the header, forwarding to m_spinBox.
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, int, decimals)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, double, maximum)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, double, minimum)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, double, singleStep)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, double, value)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, QString, suffix)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, QString, cleanText)
PB_FORWARD_GET(QScriptDoubleSpinBox, m_spinBox, QString, prefix)
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setDecimals, (int value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setValue, (double value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setMaximum, (double value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setMinimum, (double value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setSingleStep, (double value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setPrefix, (const QString &value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setSuffix, (const QString &value), (value))
PB_FORWARD_CALL(QScriptDoubleSpinBox, m_spinBox, setRange, (double min, double max), (min, max))

QScriptValue newScriptDoubleSpinBox(QScriptContext *context, QScriptEngine *engine)
{
    // Any other argument count, or an argument widgetOf cannot turn into a widget, gives a box
    // without parent.
    QWidget *parent = context->argumentCount() == 1 ? QScriptWidget::widgetOf(context->argument(0)) : nullptr;
    auto *wrapper = new QScriptDoubleSpinBox(engine, new QDoubleSpinBox(parent));
    // The script widget's methods and QObject's members stay visible.
    return scriptargs::wrap(engine, wrapper, QScriptEngine::ExcludeDeleteLater);
}

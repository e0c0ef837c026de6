// The script's spin box for real numbers ("QDoubleSpinBox"): a script widget
// that owns a QDoubleSpinBox.
#ifndef QSCRIPTDOUBLESPINBOX_H
#define QSCRIPTDOUBLESPINBOX_H

#include "qscriptwidget.h"

#include <QDoubleSpinBox>
#include <QPointer>

// GUI thread. The spin box keeps its own input and painting; only the events
// common to all script widgets become signals. Every method does nothing, or
// answers 0 or "", once the spin box is gone.
class QScriptDoubleSpinBox : public QScriptWidget
{
    Q_OBJECT

public:
    QScriptDoubleSpinBox(QScriptEngine *engine, QDoubleSpinBox *spinBox);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalValueChanged(double value);

public:
    Q_INVOKABLE int decimals() const;
    Q_INVOKABLE double maximum() const;
    Q_INVOKABLE double minimum() const;
    Q_INVOKABLE double singleStep() const;
    Q_INVOKABLE double value() const;
    Q_INVOKABLE QString suffix() const;
    Q_INVOKABLE QString cleanText() const;
    Q_INVOKABLE QString prefix() const;
    Q_INVOKABLE QString textFromValue(double value) const;
    Q_INVOKABLE double valueFromText(const QString &text) const;
    Q_INVOKABLE void setDecimals(int value);
    Q_INVOKABLE void setValue(double value);
    Q_INVOKABLE void setMaximum(double value);
    Q_INVOKABLE void setMinimum(double value);
    Q_INVOKABLE void setSingleStep(double value);
    Q_INVOKABLE void setPrefix(const QString &value);
    Q_INVOKABLE void setSuffix(const QString &value);
    Q_INVOKABLE void setRange(double min, double max);

private:
    QPointer<QDoubleSpinBox> m_spinBox;
};

// "QDoubleSpinBox": (script widget) a child of it; anything else a spin box
// without parent.
QScriptValue newScriptDoubleSpinBox(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTDOUBLESPINBOX_H

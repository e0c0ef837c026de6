// The script's combo box ("QComboBox"): a script widget that owns a QComboBox.
#ifndef QSCRIPTCOMBOBOX_H
#define QSCRIPTCOMBOBOX_H

#include "qscriptwidget.h"

#include <QComboBox>
#include <QPointer>

// GUI thread. Item data are texts under Qt's user role. The combo box keeps
// its own input and painting; only the events common to all script widgets
// become signals. Every method does nothing, or answers 0, false or "", once
// the combo box is gone.
class QScriptComboBox : public QScriptWidget
{
    Q_OBJECT

public:
    QScriptComboBox(QScriptEngine *engine, QComboBox *comboBox);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalActivated(int index);
    void signalCurrentIndexChanged(int index);
    void signalEditTextChanged(QString text);
    void signalHighlighted(int index);

public:
    // (text), (text, data), (image, text, data): appends; anything else nothing.
    Q_INVOKABLE void addItem();
    // (index, text), (index, text, data), (index, image, text, data).
    Q_INVOKABLE void insertItem();
    Q_INVOKABLE QString itemData(int index) const;
    // Exact and case-sensitive; the first hit, -1 for none.
    Q_INVOKABLE int findText(const QString &text) const;
    Q_INVOKABLE int findData(const QString &data) const;

    Q_INVOKABLE QString currentText() const;
    Q_INVOKABLE int count() const;
    Q_INVOKABLE int currentIndex() const;
    Q_INVOKABLE int maxCount() const;
    Q_INVOKABLE int maxVisibleItems() const;
    Q_INVOKABLE int minimumContentsLength() const;
    Q_INVOKABLE int modelColumn() const;
    Q_INVOKABLE bool hasFrame() const;
    Q_INVOKABLE bool duplicatesEnabled() const;
    Q_INVOKABLE bool isEditable() const;
    Q_INVOKABLE QString itemText(int index) const;
    Q_INVOKABLE void showPopup();
    Q_INVOKABLE void hidePopup();
    Q_INVOKABLE void insertSeparator(int index);
    Q_INVOKABLE void setDuplicatesEnabled(bool value);
    Q_INVOKABLE void setEditable(bool value);
    Q_INVOKABLE void setFrame(bool value);
    Q_INVOKABLE void setModelColumn(int value);
    Q_INVOKABLE void setMaxCount(int value);
    Q_INVOKABLE void setMaxVisibleItems(int value);
    Q_INVOKABLE void setMinimumContentsLength(int value);
    Q_INVOKABLE void setItemText(int index, const QString &text);
    Q_INVOKABLE void removeItem(int index);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void clearEditText();
    Q_INVOKABLE void setCurrentIndex(int index);
    Q_INVOKABLE void setEditText(const QString &text);

private:
    QPointer<QComboBox> m_comboBox;
};

// "QComboBox": (script widget) a child of it; anything else a combo box
// without parent.
QScriptValue newScriptComboBox(QScriptContext *context, QScriptEngine *engine);

#endif // QSCRIPTCOMBOBOX_H

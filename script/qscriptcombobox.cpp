/*
 * Wraps a QComboBox for scripts on top of QScriptWidget. The constructor relays the combo box's
 * activated, index, edit-text and highlight signals to the wrapper's signals, and events go
 * through controlEventFilter. addItem and insertItem read the current call's arguments and take
 * the first form that fits. Item data is kept as strings in Qt::UserRole, so itemData and findData
 * read back what addItem stored. Each hand-written method checks m_comboBox first.
 */
#include "qscriptcombobox.h"

#include "qscriptimage.h"
#include "scriptargs_p.h"
#include "scriptforward_p.h"

#include <QIcon>
#include <QPixmap>
#include <QScriptContext>

using scriptargs::objectOf;

namespace {

QIcon iconOf(const QScriptImage &image)
{
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QScriptComboBox::QScriptComboBox(QScriptEngine *engine, QComboBox *comboBox)
    : QScriptWidget(engine, comboBox, Owned)
    , m_comboBox(comboBox)
{
    // A null combo box gives a wrapper with no signals relayed.
    if (!comboBox)
        return;
    // qOverload<int> selects the int index form of each signal.
    connect(comboBox, qOverload<int>(&QComboBox::activated), this, &QScriptComboBox::signalActivated);
    connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QScriptComboBox::signalCurrentIndexChanged);
    connect(comboBox, &QComboBox::editTextChanged, this, &QScriptComboBox::signalEditTextChanged);
    connect(comboBox, qOverload<int>(&QComboBox::highlighted), this, &QScriptComboBox::signalHighlighted);
}

bool QScriptComboBox::eventFilter(QObject *watched, QEvent *event)
{
    return controlEventFilter(watched, event);
}

void QScriptComboBox::addItem()
{
    const QScriptValueList args = scriptargs::callArguments(engine());
    if (!m_comboBox)
        return;
    // The forms are (text), (text, data) and (image, text, data). The image form does nothing
    // unless its first argument is a script image, and any other count or kind adds nothing.
    if (args.size() == 1 && args.at(0).isString()) {
        m_comboBox->addItem(args.at(0).toString());
    } else if (args.size() == 2 && args.at(0).isString() && args.at(1).isString()) {
        m_comboBox->addItem(args.at(0).toString(), args.at(1).toString());
    } else if (args.size() == 3 && args.at(1).isString() && args.at(2).isString()) {
        if (const QScriptImage *image = objectOf<QScriptImage>(args.at(0)))
            m_comboBox->addItem(iconOf(*image), args.at(1).toString(), args.at(2).toString());
    }
}

void QScriptComboBox::insertItem()
{
    const QScriptValueList args = scriptargs::callArguments(engine());
    // Unlike addItem, the index must be a number; with fewer than two arguments or no combo box,
    // nothing is inserted.
    if (!m_comboBox || args.size() < 2 || !args.at(0).isNumber())
        return;
    const int index = scriptargs::toInt(args.at(0));
    if (args.size() == 2 && args.at(1).isString()) {
        m_comboBox->insertItem(index, args.at(1).toString());
    } else if (args.size() == 3 && args.at(1).isString() && args.at(2).isString()) {
        m_comboBox->insertItem(index, args.at(1).toString(), args.at(2).toString());
    } else if (args.size() == 4 && args.at(2).isString() && args.at(3).isString()) {
        // Example: (0, img, "A", "a") inserts an item with an icon at the top, while (0, "A", "a",
        // "x") matches no form.
        if (const QScriptImage *image = objectOf<QScriptImage>(args.at(1)))
            m_comboBox->insertItem(index, iconOf(*image), args.at(2).toString(), args.at(3).toString());
    }
}

QString QScriptComboBox::itemData(int index) const
{
    // Only the Qt::UserRole data is read, converted to text, so an item without data gives an
    // empty string.
    return m_comboBox ? m_comboBox->itemData(index, Qt::UserRole).toString() : QString();
}

int QScriptComboBox::findText(const QString &text) const
{
    // Matching is exact and case-sensitive, so "abc" does not find "ABC". Qt gives -1 when nothing
    // matches, and a missing combo box gives 0.
    return m_comboBox ? m_comboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) : 0;
}

int QScriptComboBox::findData(const QString &data) const
{
    // Compares against the Qt::UserRole data with the same exact, case-sensitive match as
    // findText.
    return m_comboBox ? m_comboBox->findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) : 0;
}

QString QScriptComboBox::itemText(int index) const
{
    return m_comboBox ? m_comboBox->itemText(index) : QString();
}

PB_FORWARD_GET(QScriptComboBox, m_comboBox, QString, currentText)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, int, count)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, int, currentIndex)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, int, maxCount)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, int, maxVisibleItems)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, int, minimumContentsLength)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, int, modelColumn)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, bool, hasFrame)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, bool, duplicatesEnabled)
PB_FORWARD_GET(QScriptComboBox, m_comboBox, bool, isEditable)
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, showPopup, (), ())
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, hidePopup, (), ())
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, insertSeparator, (int index), (index))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setDuplicatesEnabled, (bool value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setEditable, (bool value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setFrame, (bool value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setModelColumn, (int value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setMaxCount, (int value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setMaxVisibleItems, (int value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setMinimumContentsLength, (int value), (value))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setItemText, (int index, const QString &text), (index, text))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, removeItem, (int index), (index))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, clear, (), ())
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, clearEditText, (), ())
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setCurrentIndex, (int index), (index))
PB_FORWARD_CALL(QScriptComboBox, m_comboBox, setEditText, (const QString &text), (text))

QScriptValue newScriptComboBox(QScriptContext *context, QScriptEngine *engine)
{
    // A parent is used only when there is exactly one argument. widgetOf decides whether that
    // argument is a widget, and anything that is not leaves the combo box without a parent.
    QWidget *parent = context->argumentCount() == 1 ? QScriptWidget::widgetOf(context->argument(0)) : nullptr;
    auto *wrapper = new QScriptComboBox(engine, new QComboBox(parent));
    // The script widget's methods and QObject's members stay visible.
    return scriptargs::wrap(engine, wrapper, QScriptEngine::ExcludeDeleteLater);
}

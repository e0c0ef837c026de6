// The engine's side of the script widgets: the widget table, the published
// tool boxes and the reader of parent arguments.
#include "cvgscriptengine.h"

#include "qscriptwidget.h"
#include "scriptargs_p.h"

#include <QWidget>

void CVGScriptEngine::addGlobalWidget(QWidget *widget, const QString &name)
{
    if (!widget || name.isEmpty())
        return;
    // The editor owns the widget: the wrapper never deletes it.
    auto *wrapper = new QScriptWidget(this, widget, QScriptWidget::Borrowed);
    wrapper->QObject::setObjectName(name);
    widget->setObjectName(name);
    globalObject().setProperty(name, scriptargs::wrap(this, wrapper), QScriptValue::Undeletable);
}

QScriptWidget *CVGScriptEngine::wrapperOf(const QWidget *widget) const
{
    if (!widget)
        return nullptr;
    return m_widgetTable.value(quint64(quintptr(widget)), nullptr);
}

void CVGScriptEngine::enterWrapper(QScriptWidget *wrapper, quint64 key)
{
    m_wrappers.insert(wrapper);
    m_widgetTable.insert(key, wrapper);
}

void CVGScriptEngine::leaveWrapper(QScriptWidget *wrapper, quint64 key)
{
    // Only the entry that names this wrapper: a newer wrapper of the same
    // widget keeps its own.
    const auto it = m_widgetTable.constFind(key);
    if (it != m_widgetTable.constEnd() && it.value() == wrapper)
        m_widgetTable.erase(it);
}

void CVGScriptEngine::forgetWrapper(QScriptWidget *wrapper, quint64 key)
{
    leaveWrapper(wrapper, key);
    m_wrappers.remove(wrapper);
}

void CVGScriptEngine::detachWrappers()
{
    const QSet<QScriptWidget *> wrappers = m_wrappers;
    for (QScriptWidget *wrapper : wrappers)
        wrapper->detachFromEngine();
    m_wrappers.clear();
    m_widgetTable.clear();
}

QWidget *CVGScriptEngine::parentWidget(const QScriptValue &value)
{
    return QScriptWidget::widgetOf(value);
}

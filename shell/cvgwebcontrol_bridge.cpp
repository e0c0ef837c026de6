// The bridge half of the web panel: window objects, calls of page functions,
// object properties as text, page loading.
#include "cvgwebcontrol.h"

#include "common/localpage.h"
#include "common/scriptliteral.h"
#include "cvgwebcontrolparser.h"
#include "cvgwebcontrolview.h"
#include "cvgwebpage.h"
#include "shelllog.h"
#include "storage/cvgstorage.h"

#include <QMetaProperty>
#include <QWebFrame>

QString CVGWebControl::callText(const QString &function, const QVariantList &values)
{
    // A value whose text is empty, an invalid QVariant or an empty string, is skipped: "f" with
    // "a", "", 3 writes two arguments, the literal for "a" and then 3.
    QString args;
    for (const QVariant &value : values) {
        if (value.toString().isEmpty())
            continue;
        if (!args.isEmpty())
            args += QLatin1Char(',');
        args += scriptArgument(value);
    }
    return function + QLatin1Char('(') + args + QLatin1Char(')');
}

QVariant CVGWebControl::evaluate(const QString &script)
{
    // Without a page the result is an invalid QVariant.
    if (!m_page)
        return QVariant();
    return m_page->mainFrame()->evaluateJavaScript(script);
}

QString CVGWebControl::serializeToJSON(QObject *value)
{
    if (!value)
        return QStringLiteral("{}");
    QStringList items;
    const QMetaObject *meta = value->metaObject();
    // Starts at 1, skipping property 0, QObject's objectName.
    for (int i = 1; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant v = property.read(value);
        QString name = QString::fromUtf8(property.name());
        QString text = v.toString();
        // Quotes become backticks so a value cannot end its single-quoted literal: a title of it's
        // gives 'title':'it`s'.
        name.replace(QLatin1Char('\''), QLatin1Char('`'));
        text.replace(QLatin1Char('\''), QLatin1Char('`'));
        // Only strings are quoted; a number 3 or a boolean true are written bare.
        if (v.type() == QVariant::String)
            text = QLatin1Char('\'') + text + QLatin1Char('\'');
        items << QLatin1Char('\'') + name + QLatin1String("':") + text;
    }
    return QLatin1Char('{') + items.join(QLatin1String(" , ")) + QLatin1Char('}');
}

QVariant CVGWebControl::callJavaScript(QObject *value)
{
    return callJavaScript(QStringLiteral("externalEvent"), value);
}

QVariant CVGWebControl::callJavaScript(const QString &function, QObject *value)
{
    // No object, no call: the result is an invalid QVariant.
    if (!value)
        return QVariant();
    // The object's text goes to the page as one string argument.
    return callJavaScript(function, QVariant(serializeToJSON(value)));
}

QVariant CVGWebControl::callJavaScript(const QString &function, const QVariant &v1)
{
    return evaluate(callText(function, {v1}));
}

QVariant CVGWebControl::callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2)
{
    return evaluate(callText(function, {v1, v2}));
}

QVariant CVGWebControl::callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2,
                                       const QVariant &v3)
{
    return evaluate(callText(function, {v1, v2, v3}));
}

QVariant CVGWebControl::callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2,
                                       const QVariant &v3, const QVariant &v4)
{
    return evaluate(callText(function, {v1, v2, v3, v4}));
}

QVariant CVGWebControl::callJavaScript(const QString &function, const QVariant &v1, const QVariant &v2,
                                       const QVariant &v3, const QVariant &v4, const QVariant &v5)
{
    return evaluate(callText(function, {v1, v2, v3, v4, v5}));
}

void CVGWebControl::load(const QString &value)
{
    if (!m_view)
        return;
    // A plain path names the local file; '#' and '?' in it stay part of the name.
    QUrl url = QUrl::fromLocalFile(value);
    if (value.isEmpty()) {
        url = QUrl(value);
        url.setScheme(QStringLiteral("file"));
    }
    m_view->load(url);
}

void CVGWebControl::loadFinished(bool ok)
{
    Q_UNUSED(ok)
}

void CVGWebControl::loadProgress(int progress)
{
    Q_UNUSED(progress)
}

void CVGWebControl::loadStarted()
{
}

bool CVGWebControl::pageIsInterface() const
{
    // Without a page or storage no page counts as the interface.
    if (!m_page || !m_storage)
        return false;
    const QString folder = m_storage->pathDecode(QStringLiteral("interface_root:\\\\"));
    return localpage::isUnderFolder(m_page->mainFrame()->url(), folder);
}

void CVGWebControl::javaScriptWindowObjectCleared()
{
    if (!m_page)
        return;
    QWebFrame *frame = m_page->mainFrame();
    if (!pageIsInterface()) {
        // Pages outside the interface folder get no window objects.
        qCInfo(lcShell) << "no window objects for" << frame->url().toString();
        return;
    }
    // Objects that are null or have an empty objectName are skipped; QtOwnership keeps the page
    // from deleting any of them.
    QObject *const objects[] = {m_storage.data(), m_parser, this, m_parentWidget, m_pool.data(), m_pageView.data()};
    for (QObject *object : objects) {
        if (object && !object->objectName().isEmpty())
            frame->addToJavaScriptWindowObject(object->objectName(), object, QWebFrame::QtOwnership);
    }
}

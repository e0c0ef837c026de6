/*
 * Holds one XML document for the page object: create replaces it, and load fills it from a fixed
 * file.
 */
#include "domxml.h"

#include <QDomDocument>
#include <QFile>
#include <QWebFrame>

DOMXML::DOMXML(QWebFrame *frame)
    : QObject(frame)
    , m_frame(frame)
{
}

DOMXML::~DOMXML() = default;

QVariant DOMXML::create()
{
    m_document.reset(new QDomDocument);
    // Published again so that evaluating "DOMXML" below returns this object as the page sees it.
    m_frame->addToJavaScriptWindowObject(QStringLiteral("DOMXML"), this);
    return m_frame->evaluateJavaScript(QStringLiteral("DOMXML;"));
}

bool DOMXML::load(const QString &path)
{
    Q_UNUSED(path)
    if (!m_document)
        return false;
    QFile file(QStringLiteral("mydocument.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return m_document->setContent(&file);
}

#include "cdownloadplugin.h"

#include "cwebpage.h"
#include "vprogressinstaller.h"

#include <QDebug>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

namespace {

// True when an object or embed element with the address `url` stands in an
// interface document of `page`, and in no other document of it. The factory
// is not told which frame asks, so every frame is looked at; an address the
// elements do not resolve to exactly counts as not found.
bool embeddedOnlyInInterface(const CWebPage *page, const QUrl &url)
{
    bool found = false;
    QList<QWebFrame *> frames{page->mainFrame()};
    while (!frames.isEmpty()) {
        QWebFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        const bool trusted = page->isInterfaceUrl(frame->url());
        for (const QWebElement &element : frame->findAllElements(QStringLiteral("object, embed"))) {
            const QString address = element.tagName().compare(QLatin1String("object"), Qt::CaseInsensitive) == 0
                                        ? element.attribute(QStringLiteral("data"))
                                        : element.attribute(QStringLiteral("src"));
            if (frame->baseUrl().resolved(QUrl(address)) != url)
                continue;
            if (!trusted)
                return false;
            found = true;
        }
    }
    return found;
}

} // namespace

CDownloadPlugin::CDownloadPlugin(QWebView *view)
    : QWebPluginFactory(view)
    , m_view(view)
{
}

QList<QWebPluginFactory::Plugin> CDownloadPlugin::plugins() const
{
    MimeType mime;
    mime.name = QStringLiteral("application/zip");
    mime.description = QStringLiteral("Comma-separated values");
    mime.fileExtensions = QStringList{QStringLiteral("fxk"), QStringLiteral("zip")};
    Plugin plugin;
    plugin.name = QStringLiteral("PluginFactory Example");
    plugin.description = QStringLiteral("PluginFactory Example");
    plugin.mimeTypes.append(mime);
    return {plugin};
}

QObject *CDownloadPlugin::create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
                                 const QStringList &argumentValues) const
{
    if (mimeType != QLatin1String("application/zip"))
        return nullptr;
    const CWebPage *page = qobject_cast<const CWebPage *>(m_view->page());
    if (!page || !embeddedOnlyInInterface(page, url)) {
        qWarning().noquote() << "CDownloadPlugin: download refused: the object is not on the launcher's own pages:"
                             << url.toString();
        return nullptr;
    }
    return new vProgressInstaller(url, argumentNames, argumentValues, nullptr);
}

#include "cdownloadplugin.h"

#include "vprogressinstaller.h"

CDownloadPlugin::CDownloadPlugin(QObject *parent)
    : QWebPluginFactory(parent)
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
    return new vProgressInstaller(url, argumentNames, argumentValues, nullptr);
}

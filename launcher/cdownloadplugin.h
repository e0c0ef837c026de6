// The plug-in factory of a launcher window's page: an embedded object of the
// type "application/zip" (or a "fxk"/"zip" address) becomes an update installer.
#ifndef CDOWNLOADPLUGIN_H
#define CDOWNLOADPLUGIN_H

#include <QWebPluginFactory>

class CDownloadPlugin : public QWebPluginFactory
{
    Q_OBJECT
    Q_DISABLE_COPY(CDownloadPlugin)
public:
    explicit CDownloadPlugin(QObject *parent = nullptr);

    QList<Plugin> plugins() const override;
    // A vProgressInstaller for "application/zip" exactly; nothing for other types.
    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
                    const QStringList &argumentValues) const override;
};

#endif // CDOWNLOADPLUGIN_H

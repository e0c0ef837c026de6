// The plug-in factory of a launcher window's page: an embedded object of the
// type "application/zip" becomes an update installer.
#ifndef CDOWNLOADPLUGIN_H
#define CDOWNLOADPLUGIN_H

#include <QWebPluginFactory>

class QWebView;

class CDownloadPlugin : public QWebPluginFactory
{
    Q_OBJECT
    Q_DISABLE_COPY(CDownloadPlugin)
public:
    // `view` shows a CWebPage; its interface folder decides which documents may install.
    explicit CDownloadPlugin(QWebView *view);

    QList<Plugin> plugins() const override;
    // A vProgressInstaller for "application/zip" exactly, and only for an
    // object of the launcher's own interface pages: a document from anywhere
    // else (a remote page in a frame) could name its own package and digest.
    QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
                    const QStringList &argumentValues) const override;

private:
    QWebView *m_view;
};

#endif // CDOWNLOADPLUGIN_H

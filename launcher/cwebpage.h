// The launcher's web page: console lines to the debug output, and the rule
// for which documents are the launcher's own interface.
#ifndef CWEBPAGE_H
#define CWEBPAGE_H

#include <QWebPage>

class CWebPage : public QWebPage
{
    Q_OBJECT
    Q_DISABLE_COPY(CWebPage)
public:
    explicit CWebPage(QObject *parent = nullptr);

    // The folder whose local files are trusted with the bridge; ends with "/".
    void setInterfaceFolder(const QString &folder);
    QString interfaceFolder() const { return m_interfaceFolder; }
    bool isInterfaceUrl(const QUrl &url) const;

protected:
    void javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID) override;
    // A top-level navigation to anything but a local document goes to the
    // desktop's browser: the window only ever shows local pages.
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    QString m_interfaceFolder;
};

#endif // CWEBPAGE_H

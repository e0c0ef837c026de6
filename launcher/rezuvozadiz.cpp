// Construction, page and script objects, keys, nested windows and the window
// slots of the bridge. The other slots live in rezuvozadiz_<topic>.cpp.
#include "rezuvozadiz.h"

#include "cdownloadplugin.h"
#include "csignal.h"
#include "cwebpage.h"
#include "domxml.h"
#include "fdownload.h"
#include "ui_rezuvozadiz.h"

#include <QApplication>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QWebFrame>
#include <QWebSettings>

REzuvoZadiz::REzuvoZadiz(QWidget *parent, const QString &page)
    : QDialog(parent)
    , m_network(new QNetworkAccessManager)
    , ui(new Ui_REzuvoZadiz)
{
    ui->setupUi(this);

    // Process-wide; every window sets it again.
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, true);

    // The bridge is published per document by addJSObject, and only to the
    // interface's own local pages.
    CWebPage *pageObject = new CWebPage(ui->webView);
    pageObject->setInterfaceFolder(m_storage.interfaceFolder());
    ui->webView->setPage(pageObject);
    connect(pageObject->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &REzuvoZadiz::addJSObject);

    const QString name = page.isEmpty() ? QStringLiteral("content.htm") : page;
    QUrl url(m_storage.interfaceFolder() + name);
    url.setScheme(QStringLiteral("file"));

    // Embedded "application/zip" objects become update installers.
    pageObject->setPluginFactory(new CDownloadPlugin(ui->webView));

    ui->webView->load(url);

    if (_signal) {
        connect(_signal, &CSignal::downloaded, this, &REzuvoZadiz::addDownloaded);
        connect(_signal, &CSignal::downloading, this, &REzuvoZadiz::delDownloaded);
    }
}

REzuvoZadiz::~REzuvoZadiz()
{
    // The page goes first, while the slots its unload handlers may call still work.
    delete ui->webView;
    delete ui;
    delete m_network;
}

CWebPage *REzuvoZadiz::webPage() const
{
    return static_cast<CWebPage *>(ui->webView->page());
}

void REzuvoZadiz::addJSObject()
{
    QWebFrame *frame = webPage()->mainFrame();
    if (!webPage()->isInterfaceUrl(frame->url()))
        return;
    DOMXML *domxml = new DOMXML(frame);
    frame->addToJavaScriptWindowObject(QStringLiteral("external"), this);
    frame->addToJavaScriptWindowObject(QStringLiteral("DOMXML"), domxml);
}

void REzuvoZadiz::addDownloaded(const QString &url)
{
    m_downloaded.append(url);
}

void REzuvoZadiz::delDownloaded(const QString &url)
{
    Q_UNUSED(url)
}

void REzuvoZadiz::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void REzuvoZadiz::keyPressEvent(QKeyEvent *event)
{
    // Only keys the web view left; the rest stay unhandled so that Escape
    // does not close the window.
    if (event->key() != Qt::Key_J) {
        event->ignore();
        return;
    }
    fdownload list;
    list.setList(m_downloaded);
    list.exec();
}

int REzuvoZadiz::dialog_open(const QString &html, int lleft, int ltop, int lwidth, int lheight,
                             bool lautohide, bool lsizeble, bool lborder)
{
    Q_UNUSED(lleft)
    Q_UNUSED(ltop)
    Q_UNUSED(lborder)
    QPointer<REzuvoZadiz> child = new REzuvoZadiz(this, html);
    if (!lsizeble) {
        child->setFixedWidth(lwidth);
        child->setFixedHeight(lheight);
    } else if (!lautohide) {
        child->setMaximumWidth(lwidth);
        child->setMaximumHeight(lheight);
    }
    child->exec();
    delete child;
    return 0;
}

void REzuvoZadiz::dialog_close()
{
    close();
}

void REzuvoZadiz::app_terminate()
{
    // Ends the main loop and every modal run in progress.
    QCoreApplication::exit(0);
}

void REzuvoZadiz::app_set_caption(const QString &caption)
{
    setWindowTitle(caption);
}

QString REzuvoZadiz::system_getCmdLine()
{
    return QStringLiteral("NULL");
}

QStringList REzuvoZadiz::net_downloaded_url()
{
    return m_downloaded;
}

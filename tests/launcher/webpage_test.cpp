// Which addresses the launcher's page treats as its interface, and where it sends the rest.
#include "launcher/cwebpage.h"
#include "common/testtime.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebFrame>
#include "launcher_helpers.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name "open" with the URL, so it must stay a slot taking a
    // QUrl.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

TEST(LauncherWebPage, InterfaceUrls)
{
    CWebPage page;
    // The cases show the rules: query and fragment do not matter, while "..", a sibling folder
    // with a longer name, a parent folder and any non-file scheme are all refused.
    page.setInterfaceFolder("/opt/app/Interface/");
    struct Case { const char *url; bool trusted; };
    const Case cases[] = {
        {"file:///opt/app/Interface/content.htm", true},
        {"file:///opt/app/Interface/sub/page.htm?x=1#y", true},
        {"file:///opt/app/Interface/../outside.htm", false},
        {"file:///opt/app/InterfaceX/content.htm", false},
        {"file:///opt/app/content.htm", false},
        {"http://example.com/opt/app/Interface/content.htm", false},
        {"about:blank", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page.isInterfaceUrl(QUrl(c.url)), c.trusted) << c.url;
}

TEST(LauncherWebPage, TopLevelRemoteNavigationGoesToDesktop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile local(dir.filePath("page.htm"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("<html><body>local</body></html>");
    local.close();

    UrlRecorder recorder;
    // While it is registered, http URLs opened through QDesktopServices reach the recorder instead
    // of a browser.
    QDesktopServices::setUrlHandler("http", &recorder, "open");
    CWebPage page;
    page.setInterfaceFolder(dir.path() + "/");
    const QUrl localUrl = QUrl::fromLocalFile(dir.filePath("page.htm"));
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&page, &QWebPage::loadFinished, [&](bool ok) { loaded = ok; loop.quit(); });
    // This bounds the wait, so a load that never finishes ends the loop with loaded still false.
    QTimer::singleShot(scaledMs(10000), &loop, &QEventLoop::quit);
    page.mainFrame()->load(localUrl);
    loop.exec();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(page.mainFrame()->url(), localUrl);

    // The page must not fetch this address; the expectation is that it goes to the desktop
    // handler.
    const QUrl remote("http://127.0.0.1:9/elsewhere.htm");
    page.mainFrame()->load(remote);
    // A single pass of events must be enough for the URL to reach the recorder.
    QCoreApplication::processEvents();
    // The handler is removed before the checks, so it does not outlive the recorder.
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(recorder.urls, QList<QUrl>({remote}));
    // The frame keeps showing the local page after the hand-off.
    EXPECT_EQ(page.mainFrame()->url(), localUrl);
}

#include "webpage_test.moc"

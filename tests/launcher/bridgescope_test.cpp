// Which documents get the bridge: the interface's own local pages only.
#include "launcher_helpers.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(LauncherBridgeScope, RemoteAndOutsideDocumentsSeeNoBridge)
{
    HttpServer server;
    ASSERT_TRUE(server.isValid());
    LauncherRun run;
    ASSERT_TRUE(run.isValid());
    run.addPage("frames.htm");
    // A local page beside the program but outside "Interface/": it reports back
    // through the address of the interface page.
    const QString back = run.interfaceUrl("content.htm");
    run.writeFile("outside.htm",
                  "<html><body><script>location.href = \"" + back.toUtf8()
                      + "?stage=2&external=\" + typeof external + \"&DOMXML=\" + typeof DOMXML;</script></body></html>");
    run.setParams({{"server", server.url()}, {"outsideUrl", QUrl::fromLocalFile(run.path("outside.htm")).toString()}});
    QJsonObject f;
    ASSERT_TRUE(runPage(run, f));

    const QJsonObject stage1 = run.findings("stage1.json");
    const QJsonObject remote = stage1.value("remote").toObject();
    ASSERT_FALSE(remote.isEmpty()) << run.output().toStdString();
    EXPECT_FALSE(remote.value("externalHasBridge").toBool(true));
    EXPECT_EQ(remote.value("domxmlType").toString(), "undefined");
    EXPECT_NE(remote.value("parentExternal").toString(), "object");

    EXPECT_EQ(f.value("returnedWith").toString(), "?stage=2&external=undefined&DOMXML=undefined");
    // Back on an interface page after another document, the bridge is there again.
    EXPECT_EQ(f.value("externalHere").toString(), "object");
    EXPECT_EQ(f.value("domxmlHere").toString(), "object");

    // The remote address went to the desktop's browser and the page stayed.
    EXPECT_EQ(f.value("stillHere").toString(), back + "?stage=2&external=undefined&DOMXML=undefined");
    EXPECT_EQ(run.opened(1, 10000), QStringList({server.url("/nav.html")}));
    for (const QJsonObject &r : server.requests())
        EXPECT_NE(r.value("path").toString(), "/nav.html");
}

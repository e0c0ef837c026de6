// The real editor worked hard and closed: the fixture book opened twenty times
// through "app", fifty photos added through "pool", the book saved with its
// page previews rendering, a loopback download running, then closeApp. In the
// sanitizer pass (scripts/sanitize-tests.sh) the program is the sanitized
// build: any report ends it with a failing exit code, and leaks are reported
// at its exit.
#include "shell_test_helpers.h"
#include "../common/bookfixture.h"
#include "tools/httptestserver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

TEST(ShellProgram, HardWorkThenCloseLeavesNothingBehind)
{
    EditorRun run;
    ASSERT_TRUE(run.isValid());
    ASSERT_FALSE(bookfixture::makeStyle(run.dir()).isEmpty());
    const QString folder = run.tempPath() + "/projects/soak";
    ASSERT_FALSE(bookfixture::makeBook(folder, 4).isEmpty());
    const QString book = folder + "/book.folio";
    ASSERT_TRUE(QFile::rename(folder + "/book.xml", book));

    QStringList photos;
    for (int i = 0; i < 50; ++i) {
        const QString path = run.tempPath() + QString("/photos/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(640 + 8 * i, 480, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(7 * i, 160, 200));
        ASSERT_TRUE(picture.save(path, "JPEG", 85));
        photos << path;
    }

    HttpTestServer server;
    ASSERT_TRUE(server.start({"--root", run.tempPath() + "/photos"}));

    // Saving writes the previews the page view has painted so far: the case
    // saves until some are there (or 30 s pass), then closes.
    run.setPageCase(QString("window.keepOpen = true;\n"
                            "var book = '%1';\n"
                            "var opened = 0;\n"
                            "for (var i = 0; i < 20; ++i)\n"
                            "  if (app.setProjectSource(book)) ++opened;\n"
                            "record('opened', opened);\n"
                            "record('added', pool.addItemsFromList(['%2']));\n"
                            "var layouts = storage.pathDecode('style:\\\\\\\\layouts.xml');\n"
                            "record('layouts_path', layouts);\n"
                            "record('layouts', pool.addLayoutsFromXML(layouts));\n"
                            "storage.getRemoteFile('%3', 'download.jpg');\n"
                            "var ticks = 0;\n"
                            "var timer = setInterval(function () {\n"
                            "  ++ticks;\n"
                            "  var saved = app.saveProjectToFile(book);\n"
                            "  var previews = storage.dirList('pages:\\\\\\\\', '*', false, true);\n"
                            "  if ((saved && previews) || ticks > 60) {\n"
                            "    clearInterval(timer);\n"
                            "    record('saved', saved);\n"
                            "    record('previews', previews);\n"
                            "    app.closeApp();\n"
                            "  }\n"
                            "}, 500);\n")
                        .arg(book, photos.join("','"), server.url("/photo00.jpg"))
                        .toUtf8());
    ASSERT_TRUE(ranCleanly(run));
    const std::string output = run.output().toStdString();
    EXPECT_EQ(run.finding("page_opened"), "20") << output;
    EXPECT_EQ(run.finding("page_added"), "true");
    EXPECT_EQ(run.finding("page_layouts"), "true") << run.finding("page_layouts_path").toStdString() << output;
    EXPECT_EQ(run.finding("page_saved"), "true");
    // The photo sheet's file lists every photo.
    const QString pool = QString::fromUtf8(readAll(folder + "/pool/index.xml"));
    for (const QString &photo : qAsConst(photos))
        EXPECT_TRUE(pool.contains(QFileInfo(photo).fileName())) << photo.toStdString();
    EXPECT_FALSE(run.finding("page_previews").trimmed().isEmpty()) << "no page preview rendered\n" << output;

    // Nothing a sanitizer or Qt says about threads, timers or GL contexts
    // left alive or used from the wrong place.
    const QRegularExpression bad("AddressSanitizer|LeakSanitizer|runtime error|QThread: Destroyed|"
                                 "QObject::(startTimer|killTimer)|Timers cannot|QBasicTimer|"
                                 "QGLContext|QOpenGLContext|makeCurrent|Cannot move to target thread");
    const QRegularExpressionMatch found = bad.match(run.output());
    EXPECT_FALSE(found.hasMatch()) << found.captured(0).toStdString() << "\n" << run.output().toStdString();
}

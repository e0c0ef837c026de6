// The real editor program in a program folder of its own, driven by the
// fixture interface: start-up, the first run of the control script, the
// command line, opening a project, and where outside pages go.
#include "shell_test_helpers.h"
#include "../common/bookfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

TEST(ShellProgram, StartUp)
{
    // EditorRun runs the editor in a folder of its own. Text recorded by the control case and the
    // page case is read back under control_ and page_ prefixes.
    EditorRun run;
    // Each C++ "\\\\\\\\" is four backslashes in the script source and two in the script string.
    // Each prefix decodes to a folder ending in a slash, as checked below.
    const QByteArray controlCase("record('tags', [storage.pathDecode('app_root:\\\\\\\\'), storage.pathDecode('temp:\\\\\\\\'),"
                       " storage.pathDecode('interface_root:\\\\\\\\'), storage.pathDecode('products_root:\\\\\\\\'),"
                       " storage.pathDecode('web_cache:\\\\\\\\')].join('\\n'));\n"
                       "record('globals', [typeof storage, typeof app, typeof editor, typeof pool].join(','));\n");
    // Geometry answers script values: the control script asks, when the page says so.
    run.setControlCase(controlCase + "app.signalFromWeb.connect(function (v) {\n"
                       "  var r = app.appGeometry();\n"
                       "  record('geometry', v + ' ' + typeof r + ' ' + (r.width() > 0) + ' ' + (r.height() > 0));\n"
                       "});\n");
    // The page's sendToScript fires the control script's signalFromWeb handler with 'later', and
    // that handler records the geometry.
    run.setPageCase("app.sendToScript('later');\n"
                    "record('args', app.getArgsString());\n");
    // The second argument contains a space and must arrive as a single argument, as page_args
    // shows.
    ASSERT_TRUE(ranCleanly(run, {"first", "second arg"}));
    // The canonical path is used because the decoded paths are compared as plain text.
    const QString dir = QDir(run.dir()).canonicalPath();
    EXPECT_EQ(run.finding("control_tags"),
              QStringList({dir + "/", dir + "/temp/", dir + "/interface/", dir + "/products/", dir + "/web_cache/"})
                  .join('\n'));
    // temp and web_cache exist after start-up, while products is only named, not created.
    EXPECT_TRUE(QFileInfo(run.path("temp")).isDir());
    EXPECT_TRUE(QFileInfo(run.path("web_cache")).isDir());
    EXPECT_FALSE(QFileInfo::exists(run.path("products"))) << "not created";
    EXPECT_EQ(run.finding("control_globals"), "object,object,object,object");
    EXPECT_EQ(run.finding("control_geometry_first_run"), "0");
    EXPECT_EQ(run.finding("page_objects"), "storage,parser,webControl,app,pool,editor");
    EXPECT_EQ(run.finding("control_geometry"), "later object true true");
    EXPECT_EQ(run.finding("page_args"), "first,second arg");
}

TEST(ShellProgram, NoArgumentsAndAThrowingControlScript)
{
    EditorRun run;
    // A throw on the control script's first line must neither stop the page from loading nor hide
    // the error text from the program's output.
    run.setControlCase("throw new Error('control fails on its first line');\n");
    run.setPageCase("record('args', '[' + app.getArgsString() + ']');\n");
    ASSERT_TRUE(ranCleanly(run));
    // With no arguments, getArgsString gives an empty string, recorded as "[]".
    EXPECT_EQ(run.finding("page_args"), "[]");
    EXPECT_EQ(run.finding("page_objects"), "storage,parser,webControl,app,pool,editor");
    EXPECT_TRUE(run.output().contains("control fails on its first line")) << run.output().toStdString();
}

TEST(ShellProgram, ThrowOnTheControlScriptsFirstLine)
{
    EditorRun run;
    // The fixture's control.js itself replaced by one that throws at once.
    ASSERT_TRUE(writeFile(run.path("interface/control.js"), "undefinedFunction();\nvar never = 1;\n"));
    run.setPageCase("record('loaded', 'yes');\n");
    ASSERT_TRUE(ranCleanly(run));
    EXPECT_EQ(run.finding("page_loaded"), "yes");
}

TEST(ShellProgram, OpenSaveAndClose)
{
    EditorRun run;
    const QString style = bookfixture::makeStyle(run.dir());
    ASSERT_FALSE(style.isEmpty());
    const QString folder = run.tempPath() + "/projects/one";
    // makeBook writes book.xml, which is renamed to the .folio name passed to setProjectSource.
    ASSERT_FALSE(bookfixture::makeBook(folder, 1, false, false).isEmpty());
    ASSERT_TRUE(QFile::rename(folder + "/book.xml", folder + "/book.folio"));
    // The working folder is the temporary folder: a relative path.
    run.setPageCase("record('open', app.setProjectSource('projects/one/book.folio'));\n"
                    "record('book', storage.pathDecode('book:\\\\\\\\'));\n"
                    "record('save', app.saveProjectToFile('book:\\\\\\\\saved.folio'));\n"
                    "var queries = 0;\n"
                    "window.keepOpen = true;\n"
                    "setTimeout(function () { app.closeApp(); }, 0);\n");
    // Returning true lets closeApp finish. The recorded query proves that closing asked the
    // control script first.
    run.setControlCase("function appCloseQueryEvent() { record('query', 'asked'); return true; }\n");
    ASSERT_TRUE(ranCleanly(run));
    EXPECT_EQ(run.finding("page_open"), "true");
    // book: decodes to the project folder, and cleanPath drops the trailing separator before the
    // comparison.
    EXPECT_EQ(QDir::cleanPath(run.finding("page_book")), QDir(run.tempPath() + "/projects/one").canonicalPath());
    EXPECT_EQ(run.finding("page_save"), "true");
    EXPECT_EQ(run.finding("control_query"), "asked");
    EXPECT_TRUE(QFileInfo(run.tempPath() + "/projects/one/saved.folio").isFile());
    // The project's pool/borders.xml must have the same content as the style's borders/index.xml.
    EXPECT_EQ(readAll(run.tempPath() + "/projects/one/pool/borders.xml"), readAll(style + "/borders/index.xml"));
}

TEST(ShellProgram, NavigationAwayGoesToTheDesktopOpener)
{
    EditorRun run;
    // The navigation must not replace the page. After 300 ms the page still has its storage
    // object, and the address goes to the desktop opener instead.
    run.setPageCase("window.keepOpen = true;\n"
                    "setTimeout(function () {\n"
                    "  location.href = 'http://127.0.0.1:9/elsewhere.html';\n"
                    "  setTimeout(function () {\n"
                    "    record('still_here', window.storage ? 'yes' : 'no');\n"
                    "    app.closeApp();\n"
                    "  }, 300);\n"
                    "}, 0);\n");
    ASSERT_TRUE(ranCleanly(run));
    EXPECT_EQ(run.finding("page_still_here"), "yes");
    // The opener is reached asynchronously, so the test waits up to 5000 ms for it.
    EXPECT_TRUE(waitUntil([&] { return !run.opened().isEmpty(); }, 5000));
    EXPECT_EQ(run.opened(), QStringList({"http://127.0.0.1:9/elsewhere.html"}));
}

TEST(ShellProgram, ConsoleMessagesAreSeen)
{
    EditorRun run;
    // The box would wait for a click: the run is cut short once the message
    // is on stderr.
    run.setPageCase("console.log('a message from the page');\n");
    // The third argument lists texts whose appearance in the output ends the run early. A run
    // ended that way returns false.
    EXPECT_FALSE(run.run(QStringList(), 60000, {"page console:", "a message from the page"}));
    EXPECT_TRUE(run.output().contains("page console:")) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains("a message from the page")) << run.output().toStdString();
}

// The editor's window closes and the program ends, whatever else is on
// screen: here a window that the control script shows and never closes.
TEST(ShellProgram, EndsWithItsWindow)
{
    EditorRun run;
    run.setControlCase("var left = new QWidget();\n"
                       "left.setWindowTitle('left open');\n"
                       "left.setGeometry(300, 300, 200, 100);\n"
                       "left.show();\n"
                       "record('left', left.isVisible());\n");
    ASSERT_TRUE(ranCleanly(run));
    // The recorded visibility shows that the extra window really was on screen, so the clean end
    // is not due to it never appearing.
    EXPECT_EQ(run.finding("control_left"), "true");
}

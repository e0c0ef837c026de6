// The page bridge: call texts, values reaching the page exactly, object
// properties as text, and which pages get the window objects.
#include "testpaths.h"
#include "shell/cvgwebcontrol.h"
#include "shell/cvgwebcontrolview.h"
#include "shell/cvgwebpage.h"
#include "storage/cvgstorage.h"

#include "shell_test_helpers.h"
#include "common/testtime.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebFrame>

namespace {

// Four properties after objectName: the last two a text and a number.
class Props : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool flag READ flag)
    Q_PROPERTY(QVariant nothing READ nothing)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(int count READ count)
public:
    // Each getter returns a fixed value so the serialized text can be compared literally: flag a
    // bool, nothing an invalid QVariant.
    bool flag() const { return true; }
    QVariant nothing() const { return QVariant(); }
    QString label() const { return m_label; }
    int count() const { return 3; }
    // The apostrophe comes back as a backtick in the expected text, because the serialized form
    // quotes its values with single quotes.
    QString m_label = QStringLiteral("it's");
};

// Gathers the page console messages routed here by Panel; each Panel clears it and expects it
// empty when it goes.
QStringList g_console;
void recordConsole(const QString &, const QString &text)
{
    g_console << text;
}

// A panel over a storage whose "interface_root:\\" is a temporary folder.
struct Panel
{
    Panel()
    {
        // A console message would wait for a click: recorded, and no test expects one.
        g_console.clear();
        // Installed before the control is built, so messages from its construction are recorded
        // too.
        CVGWebPage::setConsoleBoxHandler(recordConsole);
        // Pages under dir are the interface pages; WindowObjectsOnlyForInterfacePages expects only
        // those to see the window objects.
        storage.addPathInEncoder(QStringLiteral("interface_root:\\\\"), dir.path(), false);
        // The control keeps pointers to the members above. Declared before control, they are built
        // first and destroyed after it.
        control = std::make_unique<CVGWebControl>(&storage, &pageView, &pool, &root);
        // These are the names the test pages look up on window: app, editor, pool and webControl.
        root.setObjectName(QStringLiteral("app"));
        pageView.setObjectName(QStringLiteral("editor"));
        pool.setObjectName(QStringLiteral("pool"));
        control->setObjectName(QStringLiteral("webControl"));
    }
    QTemporaryDir dir;
    CVGStorage storage;
    QWidget root;
    QObject pageView;
    QObject pool;
    std::unique_ptr<CVGWebControl> control;
    ~Panel()
    {
        // The control goes first, while the handler is still installed, so messages from its
        // teardown are still recorded and checked below.
        control.reset();
        CVGWebPage::setConsoleBoxHandler(nullptr);
        EXPECT_EQ(g_console, QStringList());
    }
};

// echo keeps its arguments as a real array plus their count and returns 'r', so both what arrived
// and the call's result can be checked.
const char kEchoPage[] =
    "<html><head><script>"
    "var got = null; var count = -1;"
    "function echo() { got = Array.prototype.slice.call(arguments); count = arguments.length; return 'r'; }"
    "</script></head><body></body></html>";

// Evaluates in the main frame and returns the result as text, so every check compares strings.
QString evalText(CVGWebControl *control, const QString &script)
{
    return control->webPage()->mainFrame()->evaluateJavaScript(script).toString();
}

} // namespace

TEST(ShellBridge, CallTexts)
{
    struct Row { const char *what; QVariantList values; const char *text; };
    const Row rows[] = {
        {"number then string", {5, QStringLiteral("two words")}, "f(5,\"two words\")"},
        {"five empty strings", {QString(), QString(), QString(), QString(), QString()}, "f()"},
        {"empty first value: no leading comma", {QString(), 7}, "f(7)"},
        {"empty value between", {1, QString(), 2}, "f(1,2)"},
        {"bools and a double", {true, false, 2.5}, "f(true,false,2.5)"},
        {"a number as text stays text", {QStringLiteral("5")}, "f(\"5\")"},
        {"quote and backslash", {QStringLiteral("a\"b\\c")}, "f(\"a\\\"b\\\\c\")"},
        {"line breaks", {QStringLiteral("a\nb\rc")}, "f(\"a\\nb\\rc\")"},
        {"invalid value left out", {QVariant(), 1}, "f(1)"},
    };
    // Empty strings and invalid values are left out with no stray comma, quotes, backslashes and
    // line breaks are escaped, and the text "5" stays quoted.
    for (const Row &row : rows)
        EXPECT_EQ(CVGWebControl::callText(QStringLiteral("f"), row.values), QString::fromUtf8(row.text)) << row.what;
}

TEST(ShellBridge, ValuesReachThePageExactly)
{
    Panel panel;
    ASSERT_TRUE(setHtmlAndWait(panel.control->webView(), QString::fromLatin1(kEchoPage), QUrl()));
    const QString hostile[] = {
        QStringLiteral("quote \" inside"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("lines\nand\r\nbreaks"),
        QString::fromUtf8("sep\u2028ara\u2029tors"),
        QStringLiteral("</script><script>x=1</script>"),
        QStringLiteral("\");x=1;(\""),
        QString::fromUtf8("Кириллица and \U0001F600"),
        QStringLiteral("tab\tand\x01control"),
    };
    for (const QString &text : hostile) {
        // Resets got and x so that a value left by the previous text cannot pass this row.
        panel.control->webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("got = null; x = 0;"));
        const QVariant result = panel.control->callJavaScript(QStringLiteral("echo"), text, 42, true);
        EXPECT_EQ(result.toString(), QStringLiteral("r")) << text.toStdString();
        EXPECT_EQ(evalText(panel.control.get(), QStringLiteral("got[0]")), text);
        EXPECT_EQ(evalText(panel.control.get(), QStringLiteral("typeof got[1] + ' ' + typeof got[2]")),
                  QStringLiteral("number boolean"));
        // x stays 0: the texts that try to close the call or the script tag and assign x = 1
        // arrive as data, not as code.
        EXPECT_EQ(evalText(panel.control.get(), QStringLiteral("String(x)")), QStringLiteral("0"));
        // No console message means the call text parsed for this value.
        EXPECT_EQ(g_console, QStringList()) << text.toStdString();
    }
    // Five values, the last one a double.
    panel.control->callJavaScript(QStringLiteral("echo"), 1, QStringLiteral("b"), false, QStringLiteral("d"), 0.5);
    // JSON.stringify shows each value's type: numbers bare, strings quoted, false a boolean.
    EXPECT_EQ(evalText(panel.control.get(), QStringLiteral("JSON.stringify(got)")),
              QStringLiteral("[1,\"b\",false,\"d\",0.5]"));
    // A missing function makes the call fail; the page's console reports it.
    EXPECT_FALSE(panel.control->callJavaScript(QStringLiteral("noSuchFunction"), 1).isValid());
    // Exactly one message; cleared so that the Panel's destructor check passes.
    EXPECT_EQ(g_console.size(), 1);
    g_console.clear();
}

TEST(ShellBridge, ObjectPropertiesAsText)
{
    Panel panel;
    Props props;
    // After objectName, each property becomes 'name':value joined by " , "; the invalid value
    // leaves nothing after its colon, and "it's" becomes 'it`s'.
    EXPECT_EQ(panel.control->serializeToJSON(&props),
              QStringLiteral("{'flag':true , 'nothing': , 'label':'it`s' , 'count':3}"));
    EXPECT_EQ(panel.control->serializeToJSON(nullptr), QStringLiteral("{}"));

    ASSERT_TRUE(setHtmlAndWait(panel.control->webView(), QString::fromLatin1(kEchoPage), QUrl()));
    // A QObject argument reaches the page as its serialized text, the same string serializeToJSON
    // returns.
    panel.control->callJavaScript(QStringLiteral("echo"), static_cast<QObject *>(&props));
    EXPECT_EQ(evalText(panel.control.get(), QStringLiteral("got[0]")), panel.control->serializeToJSON(&props));
    // A null object calls nothing.
    panel.control->webPage()->mainFrame()->evaluateJavaScript(QStringLiteral("count = -1;"));
    panel.control->callJavaScript(QStringLiteral("echo"), static_cast<QObject *>(nullptr));
    panel.control->callJavaScript(static_cast<QObject *>(nullptr));
    EXPECT_EQ(evalText(panel.control.get(), QStringLiteral("String(count)")), QStringLiteral("-1"));
}

TEST(ShellBridge, WindowObjectsOnlyForInterfacePages)
{
    Panel panel;
    // The page records which of six names exist on window when its script runs.
    const QByteArray page = "<html><head><script>"
                            "var names = ['storage','parser','webControl','app','pool','editor'];"
                            "var seen = names.filter(function (n) { return !!window[n]; }).join(',');"
                            "</script></head><body></body></html>";
    ASSERT_TRUE(writeFile(panel.dir.filePath("index.html"), page));
    QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.filePath("index.html"), page));
    QDir(panel.dir.path()).mkdir("sub");
    ASSERT_TRUE(writeFile(panel.dir.filePath("sub/page.html"), page));

    struct Row { const char *what; QString path; const char *seen; };
    const Row rows[] = {
        {"the interface page", panel.dir.filePath("index.html"), "storage,parser,webControl,app,pool,editor"},
        {"a page in a subfolder", panel.dir.filePath("sub/page.html"), "storage,parser,webControl,app,pool,editor"},
        {"a local page outside", outside.filePath("index.html"), ""},
        {"climbing out with ..", panel.dir.filePath("sub/../../") + QDir(outside.path()).dirName() + "/index.html",
         ""},
    };
    for (const Row &row : rows) {
        bool done = false;
        // Connected per row and disconnected after it, because done lives only in this loop body
        // and a later load must not write to it.
        const auto c = QObject::connect(panel.control->webView(), &QWebView::loadFinished, [&] { done = true; });
        panel.control->load(row.path);
        // The wait's result is not asserted; a load that never finished shows up in the check on
        // seen.
        waitUntil([&] { return done; });
        QObject::disconnect(c);
        EXPECT_EQ(evalText(panel.control.get(), "seen"), QString::fromLatin1(row.seen)) << row.what;
    }
}

TEST(ShellBridge, HttpPageSeesNoObjectsAndNavigationGoesToDesktop)
{
    Panel panel;
    // A page served from the loopback test server.
    QTemporaryDir served;
    ASSERT_TRUE(writeFile(served.filePath("page.html"),
                          "<html><head><script>var seen = ['storage','parser','webControl','app','pool','editor']"
                          ".filter(function (n) { return !!window[n]; }).join(',');</script></head></html>"));
    QProcess server;
    server.start(QStringLiteral(PB_PYTHON3),
                 {QStringLiteral(PB_SOURCE_DIR "/tests/tools/http_test_server.py"), "--root", served.path()});
    ASSERT_TRUE(server.waitForReadyRead(scaledMs(10000)));
    const QByteArray first = server.readLine();
    // The port is the first comma-separated field between the first '[' and ']' of the server's
    // first line; a line holding "[8123, x]" gives 8123.
    const int at = first.indexOf("[") + 1;
    const int port = first.mid(at, first.indexOf("]") - at).split(',').first().trimmed().toInt();
    ASSERT_GT(port, 0) << first.toStdString();
    const QUrl remote(QStringLiteral("http://127.0.0.1:%1/page.html").arg(port));

    // In a frame of the interface page: the window objects are the main frame's alone.
    ASSERT_TRUE(writeFile(panel.dir.filePath("index.html"),
                          "<html><body><iframe src=\"" + remote.toEncoded() + "\"></iframe></body></html>"));
    ASSERT_TRUE(loadAndWait(panel.control->webView(), QUrl::fromLocalFile(panel.dir.filePath("index.html"))));
    // The interface page itself sees storage.
    EXPECT_EQ(evalText(panel.control.get(), "typeof storage"), QStringLiteral("object"));
    QWebFrame *child = nullptr;
    // Polls until the child frame exists and its script has run, which is when seen is a string.
    waitUntil([&] {
        const auto children = panel.control->webPage()->mainFrame()->childFrames();
        child = children.isEmpty() ? nullptr : children.first();
        return child && child->evaluateJavaScript("typeof seen").toString() == "string";
    });
    ASSERT_NE(child, nullptr);
    // Empty: none of the six names exist in the served page's frame.
    EXPECT_EQ(child->evaluateJavaScript("seen").toString(), QString());
    const QString reach = child->evaluateJavaScript(
        "(function () { try { return typeof parent.storage; } catch (e) { return 'blocked'; } })()").toString();
    // Reading the parent's storage is either blocked or finds nothing.
    EXPECT_TRUE(reach == "undefined" || reach == "blocked") << reach.toStdString();

    // From the interface page, a navigation there goes to the desktop.
    ASSERT_TRUE(writeFile(panel.dir.filePath("index.html"), "<html><body>interface</body></html>"));
    g_console.clear();
    UrlRecorder recorder;
    // http URLs go to the recorder's open slot, so the navigation reaches no real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    ASSERT_TRUE(loadAndWait(panel.control->webView(), QUrl::fromLocalFile(panel.dir.filePath("index.html"))));
    panel.control->webPage()->mainFrame()->evaluateJavaScript(
        QStringLiteral("location.href = '%1';").arg(remote.toString()));
    waitUntil([&] { return !recorder.urls.isEmpty(); }, 5000);
    // Unset before the checks, so a failure leaves no handler behind for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(recorder.urls, QList<QUrl>({remote}));
    // The main frame stayed on the local interface page instead of following the link.
    EXPECT_TRUE(panel.control->webPage()->mainFrame()->url().isLocalFile());
    // Asks the server to quit with a JSON command on its standard input.
    server.write("{\"cmd\": \"quit\"}\n");
    server.waitForFinished(scaledMs(5000));
}

#include "bridge_test.moc"

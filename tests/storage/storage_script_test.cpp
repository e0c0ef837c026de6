// The storage as the interface's scripts see it: every slot by name, with its
// defaults, through a script engine.
#include "storage_test_helpers.h"

#include "common/projecttransform.h"

#include <QDir>
#include <QMetaMethod>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

using storagetest::ScriptedStorage;
using storagetest::str;
using storagetest::writeFile;

// Collects the public slots declared on the storage's own class (methodOffset skips those
// inherited from QObject) and compares them with a fixed list, so any added, removed or renamed
// slot fails here. It then checks that scripts reach each one by name.
TEST(StorageScript, PublishesEverySlotByName)
{
    const std::set<std::string> expected = {
        "getPathApplication", "getDirSeparatop", "getFileTime", "clearEncoder", "addPathInEncoder",
        "pathDecode", "pathEncode", "pathCheck", "fileExists", "fileSize", "filePath", "fileLock",
        "fileRemove", "fileRename", "fileCopy", "fileRead", "xmlRead", "fileReadEncode", "fileWrite",
        "fileWriteEncode", "dirCreate", "dirRemove", "dirRename", "dirList", "fileDialogOpen", "findFiles",
        "filesDialogOpen", "getStyleFonts", "registerProtocol", "md5", "setNetCacheHost", "getNetCacheHost",
        "getStyleUrl", "getWebCasheName", "getWebStyleElement", "getRemoteFile"};
    ScriptedStorage s;
    std::set<std::string> published;
    const QMetaObject *meta = s.storage.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Signals, private slots and plain methods are left out. Only what a script can call
        // counts.
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            published.insert(method.name().toStdString());
    }
    EXPECT_EQ(published, expected);
    // The engine exposes each published slot as a function property of the object.
    for (const std::string &name : expected)
        EXPECT_EQ(str(s.eval(QString::fromStdString("typeof storage." + name)).toString()), "function") << name;
    // ScriptedStorage only names the global property. The object's own objectName must already be
    // "storage".
    EXPECT_EQ(str(s.eval("storage.objectName").toString()), "storage");
}

// Runs script calls in order and compares each result, as a string, with the expected text.
TEST(StorageScript, CallsWithTheirDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    writeFile(d + "/a.txt", "hello");
    // The NUL in the middle checks that fileRead stops there and returns "ab".
    writeFile(d + "/nul.txt", QByteArray("ab\0cd", 5));
    writeFile(d + "/copy-src", "S");
    // copy-dst already exists, so copying onto it is refused and it keeps "T".
    writeFile(d + "/copy-dst", "T");
    writeFile(d + "/ren-a", "A");
    writeFile(d + "/ren-b", "B");
    writeFile(d + "/list/b.txt", "b");
    // The upper-case suffix checks that the "*.txt" filter in dirList ignores letter case.
    writeFile(d + "/list/a.TXT", "a");
    writeFile(d + "/list/c.png", "c");
    writeFile(d + "/find/one.txt", "1");
    // Stored transformed, so the xmlRead row exercises decoding through a script.
    writeFile(d + "/book.folio", projectfile::encodeProject(QString::fromUtf8("<STAGE name=\"Фото\"/>")));
    ASSERT_TRUE(QDir().mkpath(d + "/sub"));

    ScriptedStorage s;
    // D holds the temporary folder for the scripts. The eval below builds the tag strings without
    // C++ escaping in the way.
    s.engine.globalObject().setProperty("D", d);
    // "book:" and two backslashes, and the style tag.
    s.eval("var B = 'book:' + '\\\\' + '\\\\'; var S = 'style:' + '\\\\' + '\\\\';");
    ASSERT_TRUE(s.storage.addPathInEncoder(R"(book:\\)", d));
    // With true the cache folder is created now. The "made" and "later" rows below show the same
    // argument deciding whether a folder is made.
    ASSERT_TRUE(s.storage.addPathInEncoder(R"(web_cache:\\)", d + "/wc", true));
    // Requests for files already in the cache reach no server.
    const QString host = "http://127.0.0.1:9/style/";
    // Cache names are the folder, the upper-case MD5 of the full address and the suffix, as
    // StorageWeb checks. A file placed under that name stops any fetch to the unused port.
    const QString cached = d + "/wc/" + s.storage.md5(host + "borders/a.png").toUpper() + ".png";
    writeFile(cached, "png");
    // Lets the calls that take an explicit cache name find their file already present.
    writeFile(d + "/wc/a.png", "png");

    // Run in order: later rows see what earlier ones did.
    struct Row
    {
        // Script source, evaluated as it stands in the shared engine.
        const char *call;
        QString expected; // String() of the result; "%D" stands for the folder
    };
    // Some expectations are not obvious. fileExists('') is true. fileSize is 0 for a folder and
    // for a missing file. fileLock gives false when it can create the lock file, which then
    // exists, and true when its folder is missing. dirCreate succeeds again on an existing path.
    // dirList with these flags puts a newline before each name. Slots returning nothing give
    // "undefined". After clearEncoder the book tag is no longer mapped, and pathDecode only turns
    // its backslashes into slashes.
    const Row rows[] = {
        {"storage.getPathApplication()", QDir::currentPath()},
        {"storage.getDirSeparatop()", "/"},
        {"storage.pathCheck('a\\\\b')", "a/b/"},
        {"storage.pathCheck('a/b', false)", "a/b"},
        {"storage.pathDecode(B + 'a.txt')", "%D/a.txt"},
        {"storage.pathEncode(D + '/a.txt')", R"(book:\\a.txt)"},
        {"storage.addPathInEncoder('sub:' + '\\\\\\\\', D + '/sub')", "true"},
        {"storage.addPathInEncoder('made:' + '\\\\\\\\', D + '/made/here', true)", "true"},
        {"storage.fileExists(D + '/made/here')", "true"},
        {"storage.addPathInEncoder('later:' + '\\\\\\\\', D + '/not/made')", "true"},
        {"storage.fileExists(D + '/not')", "false"},
        {"storage.fileExists('')", "true"},
        {"storage.fileExists(B + 'sub')", "true"},
        {"storage.fileSize(B + 'a.txt')", "5"},
        {"storage.fileSize(B + 'sub')", "0"},
        {"storage.fileSize(B + 'missing')", "0"},
        {"storage.filePath(B + 'sub/x.jpg')", "%D/sub/"},
        {"storage.fileLock(D + '/locked.txt')", "false"},
        {"storage.fileExists(B + 'locked.txt')", "true"},
        {"storage.fileLock(D + '/missing/locked.txt')", "true"},
        {"storage.fileRead(B + 'nul.txt')", "ab"},
        {"storage.fileRead(B + 'missing')", ""},
        {"storage.fileReadEncode(B + 'a.txt')", "hello"},
        {"storage.xmlRead(B + 'book.folio')", QString::fromUtf8("<STAGE name=\"Фото\"/>")},
        {"storage.fileWrite(B + 'w.txt', '\\u0416')", "true"},
        {"storage.fileWrite(B + 'w.txt', '!', true)", "true"},
        {"storage.fileRead(B + 'w.txt')", QString::fromUtf8("Ж!")},
        {"storage.fileWrite(B + 'w.txt', 'new')", "true"},
        {"storage.fileRead(B + 'w.txt')", "new"},
        {"storage.fileWriteEncode(B + 'e.txt', '\\u00e9')", "true"},
        {"storage.fileWriteEncode(B + 'e.txt', '+', true)", "true"},
        {"storage.fileReadEncode(B + 'e.txt')", QString::fromUtf8("é+")},
        {"storage.fileCopy(B + 'copy-src', B + 'copy-dst')", "false"},
        {"storage.fileRead(B + 'copy-dst') + storage.fileRead(B + 'copy-src')", "TS"},
        {"storage.fileCopy(B + 'copy-src', B + 'copy-new')", "true"},
        {"storage.fileCopy(B + 'missing', B + 'copy-none')", "false"},
        {"storage.fileRename(B + 'ren-a', B + 'ren-b')", "true"},
        {"storage.fileRead(B + 'ren-b') + storage.fileExists(B + 'ren-a')", "Afalse"},
        {"storage.fileRename(B + 'missing', B + 'ren-c')", "false"},
        {"storage.fileRemove(B + 'sub')", "false"},
        {"storage.fileRemove(B + 'copy-new')", "true"},
        {"storage.fileRemove(B + 'copy-new')", "false"},
        {"storage.dirCreate(B + 'n1/n2')", "true"},
        {"storage.dirCreate(B + 'n1/n2')", "true"},
        {"storage.dirCreate(B + 'a.txt/n3')", "false"},
        {"storage.dirRemove(B + 'n1/n2')", "true"},
        {"storage.fileExists(B + 'n1')", "false"},
        {"storage.dirRename(D + '/sub', D + '/sub2')", "true"},
        {"storage.fileExists(B + 'sub2')", "true"},
        {"storage.dirList(B + 'list', '*.txt', false, true)", "\na.TXT\nb.txt"},
        {"storage.dirList(B + 'list', '', false, false)", ""},
        {"storage.findFiles(D + '/find', '*.TXT')", "%D/find/one.txt\n"},
        {"storage.getStyleFonts()", ""},
        {"storage.md5('abc')", "900150983cd24fb0d6963f7d28e17f72"},
        {"storage.getFileTime(B + 'missing')", "18446744073709552000"},
        {"storage.registerProtocol('web:' + '\\\\\\\\', D + '/list')", "undefined"},
        {"storage.pathDecode('web:' + '\\\\\\\\' + 'b.txt')", "%D/list/b.txt"},
        {"storage.setNetCacheHost('http://127.0.0.1:9/style/')", "undefined"},
        {"storage.getNetCacheHost()", host},
        {"storage.getStyleUrl(S + 'borders/a.png')", host + "borders/a.png"},
        {"storage.getStyleUrl(B + 'a.png')", R"(book:\\a.png)"},
        {"storage.getWebCasheName(S + 'borders/a.png')", cached},
        {"storage.getWebStyleElement(S + 'borders/a.png')", "undefined"},
        {"storage.getWebStyleElement(S + 'borders/a.png', D + '/wc/a.png')", "undefined"},
        {"storage.getRemoteFile(B + 'a.png', D + '/wc/a.png')", "undefined"},
        {"storage.clearEncoder()", "undefined"},
        {"storage.pathDecode(B + 'a.txt')", "book://a.txt"},
    };
    // toString turns every result into text, so numbers appear in script number format and void
    // calls appear as "undefined".
    for (const Row &row : rows) {
        QString expected = row.expected;
        // The folder is only known at run time, so it is put into the expected text here.
        expected.replace("%D", d);
        EXPECT_EQ(str(s.eval(row.call).toString()), str(expected)) << row.call;
    }
}

// Opening and saving projects: the failure table, the book that stays open
// when a new one is refused, relative paths, the style copies, and saves that
// fail without harming the old file.
#include "shell/cvgeditor.h"
#include "common/projecttransform.h"
#include "storage/cvgstorage.h"

#include "shell_test_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray bookXml(const QByteArray &style)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STAGE style=\"" + style
           + "\" title=\"Фото\">\n <PAGE dpi=\"300\"/>\n</STAGE>\n";
}

// A temporary world: products/classic (a style with a borders index), two
// projects, and an editor whose "products_root:\\" points into it.
struct World
{
    World()
    {
        products = temp.filePath("products");
        writeFile(products + "/classic/borders/index.xml", "<?xml version=\"1.0\"?><POOL/>");
        QDir().mkpath(products + "/classic/backgrounds");
        writeFile(temp.filePath("first/book.folio"), bookXml("classic"));
        writeFile(temp.filePath("second/book.folio"), bookXml("classic"));
        editor.storage()->addPathInEncoder("products_root:\\\\", products, false);
    }
    QString bookFolder() { return editor.storage()->pathDecode("book:\\\\"); }
    // Every file and folder under the temporary world.
    QStringList listing()
    {
        QStringList all;
        QDirIterator it(temp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    }
    QTemporaryDir temp;
    QString products;
    CVGEditor editor;
};

} // namespace

TEST(ShellProject, RefusedBooksLeaveTheOpenOneAsItWas)
{
    World w;
    ASSERT_TRUE(w.editor.setProjectSource(w.temp.filePath("first/book.folio")));
    const QString openFolder = w.bookFolder();
    EXPECT_EQ(QDir::cleanPath(openFolder), w.temp.filePath("first"));
    EXPECT_TRUE(w.editor.isProjectOpen());

    struct Row { const char *what; QByteArray content; bool exists; bool result; };
    const Row rows[] = {
        {"empty path", "", false, true},
        {"book file missing", "", false, false},
        {"no style attribute", "<?xml version=\"1.0\"?><STAGE/>", true, false},
        {"style folder missing", bookXml("nosuchstyle"), true, false},
        {"style climbing out", bookXml("../x"), true, false},
        {"style climbing out deeper", bookXml("classic/../../first"), true, false},
        {"absolute style", bookXml("/etc"), true, false},
        {"empty style", bookXml(""), true, false},
        {"style with a tag", bookXml("app_root:\\\\"), true, false},
        {"style without a closing quote", "<?xml?><STAGE style=\"classic", true, false},
        {"a folder instead of a file", "", false, false},
    };
    int n = 0;
    for (const Row &row : rows) {
        QString path;
        if (QByteArray(row.what) == "empty path")
            path = "";
        else if (QByteArray(row.what) == "a folder instead of a file")
            path = w.temp.filePath("first");
        else
            path = w.temp.filePath(QString("bad%1/book.folio").arg(++n));
        if (row.exists) {
            ASSERT_TRUE(writeFile(path, row.content));
        }
        const QStringList before = w.listing();
        EXPECT_EQ(w.editor.setProjectSource(path), row.result) << row.what;
        EXPECT_EQ(w.bookFolder(), openFolder) << row.what;
        EXPECT_EQ(w.listing(), before) << row.what << ": nothing created";
        EXPECT_TRUE(w.editor.saveProjectToFile(w.temp.filePath("first/book.folio"))) << row.what;
    }
    // Nothing was made beside the products folder either.
    EXPECT_FALSE(QFileInfo::exists(w.temp.filePath("x")));
}

TEST(ShellProject, LaterFailuresAndSaving)
{
    World w;
    EXPECT_FALSE(w.editor.saveProjectToFile(w.temp.filePath("first/book.folio"))) << "no book open";

    // Not a book: the tags are registered, no book is shown.
    ASSERT_TRUE(writeFile(w.temp.filePath("broken/book.folio"), "<?xml version=\"1.0\"?><STAGE style=\"classic\"><PAGE></STAGE>"));
    EXPECT_FALSE(w.editor.setProjectSource(w.temp.filePath("broken/book.folio")));
    EXPECT_EQ(QDir::cleanPath(w.bookFolder()), w.temp.filePath("broken"));
    EXPECT_FALSE(w.editor.saveProjectToFile(w.temp.filePath("broken/book.folio")));

    // A relative path counts from the working folder.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(w.temp.path()));
    const bool opened = w.editor.setProjectSource("second/book.folio");
    QDir::setCurrent(cwd);
    ASSERT_TRUE(opened);
    EXPECT_EQ(QDir::cleanPath(w.bookFolder()), w.temp.filePath("second"));

    // Opening rewrote the book transformed; decoded, it is well-formed XML.
    const QByteArray stored = readAll(w.temp.filePath("second/book.folio"));
    EXPECT_FALSE(stored.contains("xml"));
    ASSERT_TRUE(writeFile(w.temp.filePath("decoded.xml"), projectfile::decodeProject(stored).toUtf8()));
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", w.temp.filePath("decoded.xml")});
    ASSERT_TRUE(xmllint.waitForFinished(20000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    EXPECT_EQ(projectfile::decodeProject(stored).toUtf8(), bookXml("classic"));

    // Folders and the style copy made on opening; a second open copies nothing again.
    EXPECT_TRUE(QFileInfo(w.temp.filePath("second/pool")).isDir());
    EXPECT_TRUE(QFileInfo(w.temp.filePath("second/pages")).isDir());
    EXPECT_TRUE(QFileInfo(w.temp.filePath("second/layouts")).isDir());
    EXPECT_EQ(readAll(w.temp.filePath("second/pool/borders.xml")), "<?xml version=\"1.0\"?><POOL/>");
    EXPECT_FALSE(QFileInfo::exists(w.temp.filePath("second/pool/backgrounds.xml"))) << "no source, no copy";
    ASSERT_TRUE(writeFile(w.temp.filePath("second/pool/borders.xml"), "<POOL changed=\"1\"/>"));
    ASSERT_TRUE(w.editor.setProjectSource(w.temp.filePath("second/book.folio")));
    EXPECT_EQ(readAll(w.temp.filePath("second/pool/borders.xml")), "<POOL changed=\"1\"/>");

    // A virtual path saves too.
    EXPECT_TRUE(w.editor.saveProjectToFile("book:\\\\copy.folio"));
    EXPECT_EQ(readAll(w.temp.filePath("second/copy.folio")), stored);
}

TEST(ShellProject, FailedSaveKeepsTheOldFile)
{
    World w;
    // A large book, so that its save passes the file-size limit below.
    QByteArray big = "<?xml version=\"1.0\"?>\n<STAGE style=\"classic\">\n";
    for (int i = 0; i < 4000; ++i)
        big += " <PAGE n=\"" + QByteArray::number(i) + "\"/>\n";
    big += "</STAGE>\n";
    ASSERT_TRUE(writeFile(w.temp.filePath("first/book.folio"), big));
    ASSERT_TRUE(w.editor.setProjectSource(w.temp.filePath("first/book.folio")));
    const QByteArray before = readAll(w.temp.filePath("first/book.folio"));
    ASSERT_GT(before.size(), 64 * 1024);

    // A write past the limit fails (EFBIG) instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = w.editor.saveProjectToFile(w.temp.filePath("first/book.folio"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(w.temp.filePath("first/book.folio")), before);
    // No temporary file left behind.
    EXPECT_EQ(QDir(w.temp.filePath("first")).entryList(QDir::Files), QStringList({"book.folio"}));

    // A folder cannot be written as a book.
    EXPECT_FALSE(w.editor.saveProjectToFile(w.temp.filePath("first/pool")));
}

// Opening and saving projects: the failure table, the book that stays open
// when a new one is refused, relative paths, the style copies, and saves that
// fail without harming the old file.
#include "shell/cvgeditor.h"
#include "common/projecttransform.h"
#include "pageview/cvgpageview.h"
#include "pageview/cvgpageviewthread.h"
#include "storage/cvgstorage.h"

#include "bookworld.h"
#include "shell_test_helpers.h"
#include "common/testtime.h"

#include <QDir>
#include <QProcess>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>

namespace {

// A book text of the given style, the fixture book's own otherwise.
QByteArray withStyle(const QByteArray &book, const QByteArray &style)
{
    QByteArray out = book;
    return out.replace("style=\"books\\a4\"", "style=\"" + style + "\"");
}

// The GUID of the first text region of a book text; empty when there is none.
QString firstTextRegion(const QString &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("REGION")
            && reader.attributes().value("type") == QLatin1String("text"))
            return reader.attributes().value("guid").toString();
    }
    return QString();
}

// Book fixtures the reader refuses though they are well-formed enough for a
// streaming first look: elements nested 6,000 deep, and a DOCTYPE whose
// entities expand into the book.
QByteArray nestedDeep(const QByteArray &book)
{
    QByteArray out = book;
    const int at = out.indexOf("</PAGE>");
    return out.insert(at, QByteArray("<G>").repeated(6000) + QByteArray("</G>").repeated(6000));
}

QByteArray doctypeEntities(const QByteArray &book)
{
    QByteArray out = book;
    const int at = out.indexOf("<STAGE");
    out.insert(at, "<!DOCTYPE STAGE [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n");
    return out.replace("<PAGE ", "<PAGE label=\"&b;\" ");
}

// Two fixture books, "first" and "second", and an editor pointed at the world.
struct World
{
    World()
    {
        first = book.makeBook("first", 2, false);
        second = book.makeBook("second", 2, false);
        book.attach(editor);
    }
    QString bookFolder() { return QDir::cleanPath(editor.storage()->pathDecode("book:\\\\")); }
    QString path(const QString &relative) const { return book.path(relative); }

    BookWorld book;
    QString first;
    QString second;
    CVGEditor editor;
};

} // namespace

TEST(ShellProject, RefusedBooksLeaveTheOpenOneAsItWas)
{
    World w;
    ASSERT_FALSE(w.first.isEmpty());
    ASSERT_TRUE(w.editor.setProjectSource(w.first));
    const QString openFolder = w.bookFolder();
    EXPECT_EQ(openFolder, w.path("first"));
    EXPECT_TRUE(w.editor.isProjectOpen());
    const QByteArray good = projectfile::decodeProject(readAll(w.first)).toUtf8();
    // The loader held: the shown book changes as it finds the fixture's
    // pictures, and a refusal must change nothing.
    CVGLoaderPause pause(w.editor.pageView());
    // An edit not saved yet: every refusal below must leave it to be saved.
    const QString caption = firstTextRegion(w.editor.pageView()->getProjectXML());
    ASSERT_FALSE(caption.isEmpty());
    ASSERT_TRUE(w.editor.pageView()->setItemTextByGUID(caption, "an edit not saved yet"));
    const QString shown = w.editor.pageView()->getProjectXML();
    ASSERT_TRUE(shown.contains("an edit not saved yet"));

    struct Row { const char *what; QByteArray content; bool exists; bool result; };
    const Row rows[] = {
        {"empty path", "", false, true},
        {"book file missing", "", false, false},
        {"no style attribute", "<?xml version=\"1.0\"?><STAGE/>", true, false},
        {"style folder missing", withStyle(good, "nosuchstyle"), true, false},
        {"style climbing out", withStyle(good, "../x"), true, false},
        {"style climbing out deeper", withStyle(good, "books/../../first"), true, false},
        {"absolute style", withStyle(good, "/etc"), true, false},
        {"empty style", withStyle(good, ""), true, false},
        {"style with a tag", withStyle(good, "app_root:\\\\"), true, false},
        {"style without a closing quote", "<?xml?><STAGE style=\"books\\a4", true, false},
        {"a folder instead of a file", "", false, false},
        {"cut in half", good.left(good.size() / 2), true, false},
        {"not XML", "style=\"books\\a4\" \x01\x02\xff plain bytes", true, false},
        {"another first element", "<?xml version=\"1.0\"?><POOL style=\"books\\a4\"/>", true, false},
        // Refused only by the reader itself.
        {"no type", QByteArray(good).replace("type=\"BOOK\"", ""), true, false},
        {"elements nested 6,000 deep", nestedDeep(good), true, false},
        {"a DOCTYPE with entities", doctypeEntities(good), true, false},
    };
    int n = 0;
    for (const Row &row : rows) {
        QString path;
        if (QByteArray(row.what) == "empty path")
            path = "";
        else if (QByteArray(row.what) == "a folder instead of a file")
            path = w.path("first");
        else
            path = w.path(QString("bad%1/book.folio").arg(++n));
        if (row.exists) {
            ASSERT_TRUE(writeFile(path, row.content));
        }
        const QStringList before = w.book.listing();
        EXPECT_EQ(w.editor.setProjectSource(path), row.result) << row.what;
        EXPECT_EQ(w.bookFolder(), openFolder) << row.what;
        EXPECT_EQ(w.book.listing(), before) << row.what << ": nothing created";
        if (row.exists) {
            EXPECT_EQ(readAll(path), row.content) << row.what << ": the refused file is untouched";
        }
        EXPECT_EQ(w.editor.pageView()->getProjectXML(), shown) << row.what;
        EXPECT_TRUE(w.editor.saveProjectToFile(w.first)) << row.what;
    }
    // Nothing was made beside the products folder either.
    EXPECT_FALSE(QFileInfo::exists(w.path("x")));
    // The open book went on saving to its own file, the edit in it.
    EXPECT_TRUE(projectfile::decodeProject(readAll(w.first)).contains("an edit not saved yet"));
}

TEST(ShellProject, BooksThatAreNotUtf8AreRefusedUntouched)
{
    World w;
    ASSERT_TRUE(w.editor.setProjectSource(w.first));
    const QString openFolder = w.bookFolder();
    CVGLoaderPause pause(w.editor.pageView());
    const QString shown = w.editor.pageView()->getProjectXML();
    const QByteArray good = projectfile::decodeProject(readAll(w.first)).toUtf8();

    struct Row { const char *what; QByteArray bytes; bool atEnd; };
    const Row rows[] = {
        {"lone continuation byte", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate encoded", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated before a quote", "\xE2\x82", false},
        {"truncated at the end of the file", "\xE2\x82", true},
    };
    int n = 0;
    for (const Row &row : rows) {
        for (const bool scrambled : {false, true}) {
            const std::string what = std::string(row.what) + (scrambled ? ", scrambled" : ", plain");
            // In a page name, where a lenient decoding would let the book open.
            QByteArray bytes = good;
            if (row.atEnd)
                bytes += row.bytes;
            else
                bytes.replace("<PAGE ", "<PAGE label=\"" + row.bytes + "\" ");
            if (scrambled)
                projectfile::transformBytes(bytes);
            ASSERT_EQ(projectfile::isPlainProject(bytes), !scrambled) << what;
            const QString path = w.path(QString("not-utf8-%1/book.folio").arg(++n));
            ASSERT_TRUE(writeFile(path, bytes));
            const QStringList before = w.book.listing();
            EXPECT_FALSE(w.editor.setProjectSource(path)) << what;
            EXPECT_EQ(readAll(path), bytes) << what << ": byte for byte as it was";
            EXPECT_EQ(w.book.listing(), before) << what << ": nothing created";
            EXPECT_EQ(w.bookFolder(), openFolder) << what;
            EXPECT_EQ(w.editor.pageView()->getProjectXML(), shown) << what;
        }
    }
    EXPECT_TRUE(w.editor.saveProjectToFile(w.first));
}

TEST(ShellProject, LaterFailuresAndSaving)
{
    World w;
    ASSERT_FALSE(w.second.isEmpty());
    EXPECT_FALSE(w.editor.saveProjectToFile(w.first)) << "no book open";

    // A well-formed book the reader refuses (no type): no tag registered,
    // nothing made in its folder, no book shown or saved.
    const QByteArray good = readAll(w.first);
    QByteArray noType = good;
    noType.replace("type=\"BOOK\"", "");
    ASSERT_NE(noType, good);
    ASSERT_TRUE(writeFile(w.path("broken/book.folio"), noType));
    EXPECT_FALSE(w.editor.setProjectSource(w.path("broken/book.folio")));
    EXPECT_FALSE(w.editor.isProjectOpen());
    EXPECT_EQ(QDir(w.path("broken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"book.folio"}));
    EXPECT_FALSE(w.editor.saveProjectToFile(w.path("broken/book.folio")));
    EXPECT_EQ(readAll(w.path("broken/book.folio")), noType);

    // A relative path counts from the working folder.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(w.path("")));
    const bool opened = w.editor.setProjectSource("second/book.folio");
    QDir::setCurrent(cwd);
    ASSERT_TRUE(opened);
    EXPECT_EQ(w.bookFolder(), w.path("second"));

    // Opening rewrote the book transformed; decoded, it is well-formed XML
    // holding the book that is shown.
    const QByteArray stored = readAll(w.second);
    EXPECT_FALSE(stored.contains("xml"));
    const QString decoded = projectfile::decodeProject(stored);
    ASSERT_TRUE(writeFile(w.path("decoded.xml"), decoded.toUtf8()));
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", w.path("decoded.xml")});
    ASSERT_TRUE(xmllint.waitForFinished(scaledMs(20000)));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    EXPECT_EQ(decoded, w.editor.pageView()->getProjectXML());

    // Folders and the style copies made on opening; a second open copies nothing again.
    EXPECT_TRUE(QFileInfo(w.path("second/pool")).isDir());
    EXPECT_TRUE(QFileInfo(w.path("second/pages")).isDir());
    EXPECT_TRUE(QFileInfo(w.path("second/layouts")).isDir());
    for (const char *sheet : {"borders", "backgrounds", "backgroundscover", "cliparts", "gadgets"}) {
        EXPECT_TRUE(QFileInfo(w.path(QString("second/pool/%1.xml").arg(sheet))).isFile()) << sheet;
    }
    const QString copy = w.path("second/pool/borders.xml");
    const QByteArray changed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<POOL>\n</POOL>\n";
    ASSERT_TRUE(writeFile(copy, changed));
    ASSERT_TRUE(w.editor.setProjectSource(w.second));
    EXPECT_EQ(readAll(copy), changed);

    // A virtual path saves too (both saved now, with the loader held: the
    // shown book changes as its missing photos are found missing).
    {
        CVGLoaderPause pause(w.editor.pageView());
        EXPECT_TRUE(w.editor.saveProjectToFile("book:\\\\copy.folio"));
        EXPECT_TRUE(w.editor.saveProjectToFile(w.second));
    }
    EXPECT_EQ(readAll(w.path("second/copy.folio")), readAll(w.second));
}

TEST(ShellProject, FailedSaveKeepsTheOldFile)
{
    World w;
    // A larger book, so that its save passes the file-size limit below.
    const QString big = w.book.makeBook("big", 8, false);
    ASSERT_FALSE(big.isEmpty());
    ASSERT_TRUE(w.editor.setProjectSource(big));
    const QByteArray before = readAll(big);
    ASSERT_GT(before.size(), 32 * 1024);

    // A write past the limit fails (EFBIG) instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = w.editor.saveProjectToFile(big);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(big), before);
    // No temporary file left behind.
    EXPECT_EQ(QDir(w.path("big")).entryList({"*.folio*"}, QDir::Files), QStringList({"book.folio"}));

    // A folder cannot be written as a book.
    EXPECT_FALSE(w.editor.saveProjectToFile(w.path("big/pool")));
}

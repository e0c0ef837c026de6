// A book saved as the editor saves it: read, saved at once, the product meta
// applied (makeup pages), saved again by the user; then opened from that file
// and saved the same way. Every one of these saves must write the same bytes.
// The fixtures are small books whose style pictures carry an empty "_hashUse",
// as books written before the key was kept, or makeup taken from the meta.
// The page XML of a page must name its pictures by the same keys.
#include "doctest_helpers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace doctest;

namespace {

// The fixture style's meta, with its cover makeup page or without it.
QString fixtureMeta(bool makeup)
{
    QFile file(styleFolder() + "/meta.xml");
    QString meta = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (!makeup) {
        const int from = meta.indexOf(QLatin1String("<MAKEUP"));
        const QString end = QStringLiteral("</MAKEUP>");
        meta.remove(from, meta.indexOf(end) + end.size() - from);
    }
    return meta;
}

// A cover spread of one page and an inner spread of two, the cover holding
// `coverContent` (page level: IMAGE, REGION, MASK elements).
QString bookWithCover(const QString &coverContent)
{
    const QString page = QStringLiteral(
        "<PAGE guid=\"P%1\" width=\"210\" height=\"297\" dpi=\"300\" bgcolor=\"FFFFFF\" view=\"%2\" name=\"p\">%3</PAGE>\n");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<STAGE type=\"BOOK\" version=\"2.0.0a\" "
                          "style=\"books\\a4\">\n")
        + page.arg(1).arg(1).arg(coverContent) + page.arg(2).arg(2).arg(QString())
        + page.arg(3).arg(2).arg(QString()) + QStringLiteral("</STAGE>");
}

QString region(const char *type, const QString &inner)
{
    return QStringLiteral("<REGION guid=\"R1\" type=\"%1\" name=\"r\" left=\"0\" top=\"0\" width=\"10\" "
                          "height=\"297\">%2</REGION>")
        .arg(QLatin1String(type), inner);
}

struct Saves
{
    QString atOpen;  // the save the editor makes right after reading
    QString byUser;  // after the meta has been applied (its margins and makeup)
    QString again;   // the user saves once more
};

Saves openAndSave(const QString &text, const QString &meta)
{
    Saves out;
    auto scene = newScene();
    bool ok = false;
    readBook(text, *scene, &ok);
    EXPECT_TRUE(ok);
    out.atOpen = writeBook(*scene);
    EXPECT_TRUE(scene->setPagePermission(meta));
    out.byUser = writeBook(*scene);
    out.again = writeBook(*scene);
    return out;
}

// The `_hashUse` values of the saved text, in document order.
QStringList keys(const QString &text)
{
    QStringList out;
    int from = 0;
    const QString name = QStringLiteral("_hashUse=\"");
    for (int at = text.indexOf(name, from); at >= 0; at = text.indexOf(name, from)) {
        const int start = at + name.size();
        const int end = text.indexOf(QLatin1Char('"'), start);
        out << text.mid(start, end - start);
        from = end;
    }
    return out;
}

struct StableRow
{
    const char *what;
    bool makeup;  // the meta's cover makeup page is applied
    QString book;
    bool style = true;  // the cover's picture is a style picture
};

std::vector<StableRow> stableRows()
{
    return {
        // The one the meta's cover makeup replaces on every open.
        {"cover makeup picture with an empty _hashUse", true,
         bookWithCover(region("makeup", "<IMAGE guid=\"I1\" _hashUse=\"\" left=\"0\" top=\"0\" width=\"10\" "
                                        "height=\"297\" src=\"style:\\\\cliparts/c1.png\"/>"))},
        {"cover makeup added by the meta", true, bookWithCover(QString())},
        {"page background picture with an empty _hashUse", false,
         bookWithCover("<IMAGE guid=\"I1\" _hashUse=\"\" src=\"style:\\\\backgroundscover/cover1.jpg\"/>")},
        {"clipart with an empty _hashUse", false,
         bookWithCover(region("clipart", "<IMAGE guid=\"I1\" _hashUse=\"\" src=\"style:\\\\cliparts/c2.png\"/>"))},
        {"gadget with an empty _hashUse", false,
         bookWithCover(region("gadget", "<GADGET guid=\"G1\" _hashUse=\"\" src=\"style:\\\\gadgets/g1.png\"></GADGET>"))},
        {"frame of a region with an empty _hashUse", false,
         bookWithCover(region("image", "<MASK guid=\"M1\" _hashUse=\"\" src=\"style:\\\\borders/b1.png\"/>"))},
        {"frame of a page with an empty _hashUse", false,
         bookWithCover("<MASK guid=\"M1\" _hashUse=\"\" src=\"style:\\\\borders/b2.png\"/>")},
        {"style tag written in capitals", false,
         bookWithCover(region("image", "<MASK guid=\"M1\" _hashUse=\"\" src=\"STYLE:\\\\borders/b1.png\"/>"))},
        {"style picture named by its real path", false,
         bookWithCover(region("image", "<MASK guid=\"M1\" _hashUse=\"\" src=\"" + styleFolder().toHtmlEscaped()
                                           + "/borders/b1.png\"/>"))},
        {"photo of the book without a key keeps none", false,
         bookWithCover(region("image", "<IMAGE guid=\"I1\" _hashUse=\"\" src=\"book:\\\\F1\"/>")), false},
    };
}

TEST(SaveStable, FromTheFirstSave)
{
    const std::vector<StableRow> rows = stableRows();
    ASSERT_TRUE(fixtureMeta(true).contains("<MAKEUP"));
    ASSERT_FALSE(fixtureMeta(false).contains("MAKEUP"));
    for (const StableRow &row : rows) {
        SCOPED_TRACE(row.what);
        const QString meta = fixtureMeta(row.makeup);
        const Saves first = openAndSave(row.book, meta);
        const Saves second = openAndSave(first.byUser, meta);
        EXPECT_EQ(keys(second.atOpen), keys(first.byUser));
        EXPECT_EQ(keys(second.byUser), keys(first.byUser));
        EXPECT_EQ(first.again, first.byUser);
        EXPECT_EQ(second.byUser, first.byUser);
        EXPECT_EQ(second.atOpen, first.byUser);
    }
}

// The page XML the scripts take of a page (getPageXMLByGUID writes it with
// the page-list writer) and the whole book name a picture by one use key: the
// picture item's own, given when the book was read or the makeup imposed.
TEST(UseKey, PageXmlAndWholeBookAgree)
{
    for (const StableRow &row : stableRows()) {
        SCOPED_TRACE(row.what);
        auto scene = newScene();
        bool ok = false;
        readBook(row.book, *scene, &ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(scene->setPagePermission(fixtureMeta(row.makeup)));
        const QList<QGraphicsItem *> cover{scene->pagesAll.first()};
        const QStringList inPage = keys(CVGXMLFactoryOld(&storage()).serialize(&cover));
        const QStringList inBook = keys(writeBook(*scene));
        EXPECT_EQ(inPage, inBook);
        ASSERT_FALSE(inPage.isEmpty());
        for (const QString &key : inPage)
            EXPECT_EQ(key.isEmpty(), !row.style) << key.toStdString();
        // The permission pass imposes the makeup again: its keys count once.
        const int uses = storage().valieHashBookUse(inBook.first().toLatin1());
        ASSERT_TRUE(scene->setPagePermission(fixtureMeta(row.makeup)));
        EXPECT_EQ(storage().valieHashBookUse(inBook.first().toLatin1()), uses);
    }
}

} // namespace

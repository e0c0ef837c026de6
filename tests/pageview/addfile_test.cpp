// Adding files to the book: what each kind of source becomes in the project
// folder, what a failure leaves behind (nothing), the use digest and the
// metadata text, as one table.
#include "droptest_helpers.h"
#include "viewfixture.h"

#include "../common/bookfixture.h"

#include <controls/cvgdrag.h>
#include <imagelib/cdctmip.h>
#include <imagelib/vgformat.h>
#include <imagelib/vgimage.h>
#include <imagelib/vgstream.h>
#include <pageview/cvgpageview.h>
#include <storage/cvgstorage.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace droptest;

namespace {

// The protected slot, as the scripts reach it.
class AddingView : public CVGPageView
{
public:
    using CVGPageView::CVGPageView;
    using CVGPageView::addFileToBook;
};

// The digest is the uppercase hex MD5 of the path's UTF-8 bytes, not of the file contents. The
// same path therefore always gives the same hashUse.
QByteArray digestOf(const QString &path)
{
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

// One source kind and what adding it must leave behind.
struct AddRow
{
    const char *what;
    // Builds the source inside the temporary folder and returns the path to pass to addFileToBook.
    std::function<QString(const QString &dir)> make;  // the source path
    bool ok;
    QSize full;     // expected full image (ok rows)
    int layout;     // expected layout of the full image (0: any)
    // True also for the cut JPEG and the oversized PNG: their hashUse is written even though
    // adding them fails, so it is set before the later failure.
    bool digestSet; // hashUse written (also on a late failure)
};

// Each row snapshots the book folder's files, calls addFileToBook, and compares the files added
// and the two out-parameters with the row.
TEST(AddFileToBook, Table)
{
    QTemporaryDir dir;
    CVGDrag drag;
    AddingView view(&bookfixture::storage(), &drag, nullptr);
    const AddRow rows[] = {
        {"a 300-pixel JPEG keeps its bytes and gains a 1024 level",
         [](const QString &d) { return jpeg(d + "/small.jpg", QSize(300, 200), QColor(200, 40, 40)); }, true,
         QSize(300, 200), 0, true},
        {"a PNG without alpha", [](const QString &d) {
             // RGB888 has no alpha channel, so the stored layout must be plain RGB.
             QImage i(40, 30, QImage::Format_RGB888);
             i.fill(Qt::blue);
             i.save(d + "/plain.png");
             return d + "/plain.png";
         },
         true, QSize(40, 30), VG_IM_RGB, true},
        {"a PNG with alpha and no mask keeps its alpha",
         [](const QString &d) { return pngWithAlpha(d + "/alpha.png", QSize(50, 40), Qt::green); }, true,
         QSize(50, 40), VG_IM_BGRA, true},
        {"a PNG with a mask of its size",
         [](const QString &d) {
             // pnaFor writes a mask beside the PNG at the image's own size, and the layout must
             // then carry the mask.
             const QString p = pngWithAlpha(d + "/masked.png", QSize(50, 40), Qt::green);
             pnaFor(p, QSize(50, 40), 128);
             return p;
         },
         true, QSize(50, 40), VG_IM_BGRA_MASK, true},
        {"a PNG with a mask of another size",
         [](const QString &d) {
             const QString p = pngWithAlpha(d + "/resized.png", QSize(50, 40), Qt::green);
             // A mask at half the image's size is still accepted, and the full image keeps its 50
             // by 40 size.
             pnaFor(p, QSize(25, 20), 200);
             return p;
         },
         true, QSize(50, 40), VG_IM_BGRA_MASK, true},
        {"a path with a tag is taken literally and not found",
         [](const QString &) { return QStringLiteral("book:\\\\F0000000000000000000000000000001"); }, false, QSize(),
         0, false},
        {"a missing file", [](const QString &d) { return d + "/none.jpg"; }, false, QSize(), 0, false},
        {"text that is no image", [](const QString &d) {
             // Plain text behind a .jpg name is refused before any digest is written, so hashUse
             // stays "kept".
             QFile f(d + "/notes.jpg");
             f.open(QIODevice::WriteOnly);
             f.write("just text");
             return d + "/notes.jpg";
         },
         false, QSize(), 0, false},
        {"a JPEG cut after its header", [](const QString &d) {
             // Cut to two thirds, the header still gives a size, so the refusal comes later and
             // the digest is already set.
             const QString p = jpeg(d + "/cut.jpg", QSize(200, 200), Qt::red);
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             f.resize(f.size() * 2 / 3);  // past the header, inside the scan
             return p;
         },
         false, QSize(), 0, true},
        {"a PNG over 250 megapixels is refused before it is decoded",
         [](const QString &d) { return pngHeaderOnly(d + "/huge.png", QSize(20000, 20000)); }, false, QSize(), 0,
         true},
        {"a CDCT is refused", [](const QString &d) {
             // An 8 by 8 image encoded as CDCT: the row expects it refused without a digest.
             QImage i(8, 8, QImage::Format_RGB888);
             i.fill(Qt::red);
             lvgptr_2 pixels;
             pixels.dataSize = 8 * 8 * 3;
             pixels.data = static_cast<unsigned char *>(malloc(size_t(pixels.dataSize)));
             for (int y = 0; y < 8; ++y)
                 memcpy(pixels.data + y * 24, i.constScanLine(y), 24);
             QtStdFileOutput out;
             out.Open(d + "/thumb.cdct");
             _VG_IM_COLOR stored = VG_IM_RGB;
             encodeStream(pixels, 8, 8, VG_IM_RGB, &out, VG_FMT_CDCT, stored, nullptr, 90, 0);
             out.engine.close();
             return d + "/thumb.cdct";
         },
         false, QSize(), 0, false},
        {"a name with a quote and an ampersand",
         [](const QString &d) { return jpeg(d + "/say \"cheese\" & smile.jpg", QSize(20, 10), Qt::yellow); }, true,
         QSize(20, 10), 0, true},
    };
    // The stored file name must be 32 uppercase hex digits and nothing else.
    const QRegularExpression guidName(QStringLiteral("^[0-9A-F]{32}$"));
    for (const AddRow &row : rows) {
        SCOPED_TRACE(row.what);
        const QString source = row.make(dir.path());
        const QSet<QString> before = bookFiles();
        // Both out-parameters start as "kept", so the test can tell whether the call wrote them.
        // On failure bookName must come back null, while hashUse changes only where digestSet says
        // so.
        QString bookName = QStringLiteral("kept"), hashUse = QStringLiteral("kept");
        EXPECT_EQ(view.addFileToBook(source, bookName, hashUse), row.ok);
        // The set difference is exactly the files this call added to the book folder.
        const QSet<QString> added = bookFiles() - before;
        EXPECT_EQ(hashUse, row.digestSet ? QString::fromLatin1(digestOf(source)) : QStringLiteral("kept"));
        if (!row.ok) {
            // A failed add must leave no file behind.
            EXPECT_TRUE(added.isEmpty());
            EXPECT_TRUE(bookName.isNull());
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        const QString name = *added.begin();
        EXPECT_TRUE(guidName.match(name).hasMatch()) << name.toStdString();
        EXPECT_EQ(bookName, QStringLiteral("book:\\\\") + name);
        const Stored stored = readStored(bookfixture::bookFolder() + "/" + name);
        ASSERT_TRUE(stored.ok);
        // Every source, JPEG or PNG, is stored as a CDCTMIP container. It keeps the full size and
        // holds a level whose long side is 1024, even for the 300 by 200 JPEG.
        EXPECT_EQ(stored.format, int(VG_FMT_CDCTMIP));
        EXPECT_EQ(stored.full, row.full);
        EXPECT_EQ(std::max(stored.level.width(), stored.level.height()), 1024);
        if (row.layout) {
            EXPECT_EQ(stored.layout, row.layout);
        }
        // The source path is escaped for the text: "&" becomes "&amp;" and a double quote becomes
        // "&quot;". This is what the quote-and-ampersand row checks.
        QByteArray escaped = source.toUtf8();
        escaped.replace("&", "&amp;").replace("\"", "&quot;");
        EXPECT_EQ(stored.text1, "src=\"" + escaped + "\" hashUse=\"" + digestOf(source) + "\"");
    }

    // The same file twice: two copies, one digest; a container is copied as it is.
    const QString photo = jpeg(dir.path() + "/twice.jpg", QSize(64, 48), Qt::cyan);
    QString a, b, ha, hb;
    // Adding the same path twice makes two stored files under different names but gives one
    // digest, since the digest depends only on the path.
    ASSERT_TRUE(view.addFileToBook(photo, a, ha));
    ASSERT_TRUE(view.addFileToBook(photo, b, hb));
    EXPECT_NE(a, b);
    EXPECT_EQ(ha, hb);
    // pathDecode turns the "book:\\" name into a file path, so the stored container is added again
    // as a source.
    const QString container = bookfixture::storage().pathDecode(a);
    QString c, hc;
    const QSet<QString> before = bookFiles();
    ASSERT_TRUE(view.addFileToBook(container, c, hc));
    QFile one(container), two(bookfixture::storage().pathDecode(c));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly) && two.open(QIODevice::ReadOnly));
    // The container is copied byte for byte rather than re-encoded.
    EXPECT_EQ(one.readAll(), two.readAll());
    EXPECT_EQ(hc, QString::fromLatin1(digestOf(container)));
    // Adding the container makes exactly one new file in the book folder.
    EXPECT_EQ(bookFiles().size(), before.size() + 1);
}

} // namespace

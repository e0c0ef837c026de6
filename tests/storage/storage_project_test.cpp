// Project files: the byte transform shared with the packer, the storage's
// reader (plain and transformed files) and the root window's writer.
#include "storage_test_helpers.h"

#include "common/projecttransform.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using storagetest::readFile;
using storagetest::str;
using storagetest::writeFile;

namespace {

// Cyrillic page labels, both quote kinds, an ampersand and a four-byte emoji.
const QString kBookText = QString::fromUtf8(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<STAGE style=\"classic\">\n"
    " <PAGE name=\"Обложка «лицевая»\" label='it&apos;s \"ours\"'>\n"
    "  <TEXT value=\"С днём рождения! \xF0\x9F\x8E\x82 ёЁ\"/>\n"
    " </PAGE>\n"
    "</STAGE>\n");

} // namespace

// The expected 21 bytes match the 21 bytes of the plain text, since the transform maps byte to
// byte. Its last byte, 0x3e, is the plain '>' left unchanged, as StoredBytes also requires of the
// final byte. Hex strings are compared so that a mismatch prints readable bytes.
TEST(ProjectTransform, FixedVector)
{
    // Pinned once from the mapping: a change here breaks every stored project
    // and the packer's reading of it.
    const QByteArray plain("<?xml version=\"1.0\"?>");
    const QByteArray expected("\xa4\xd5\xf8\xba\x71\x51\x34\x1a\x5d\x70\x24\xa9\x47\x12\x06\x7f\xb7\xde\x06\xd5\x3e",
                              21);
    // fromLatin1 turns each ASCII byte into one character, so the input to encodeProject is
    // exactly the bytes of `plain`.
    EXPECT_EQ(projectfile::encodeProject(QString::fromLatin1(plain)).toHex().toStdString(),
              expected.toHex().toStdString());
}

// Checks all 256 byte values. Applying the mapping twice gives back the byte, so one function both
// hides and restores a project. Only 0 maps to 0, so transformed text never gains a NUL, which
// would cut it short when xmlRead stops at the first NUL.
TEST(ProjectTransform, MappingProperties)
{
    for (int b = 0; b < 256; ++b) {
        const unsigned char t = projectfile::transformByte(static_cast<unsigned char>(b));
        // Compares the unsigned char result with the int loop value, so no sign extension can hide
        // a mismatch above 127.
        EXPECT_EQ(projectfile::transformByte(t), b) << "not its own inverse at " << b;
        EXPECT_EQ(t == 0, b == 0) << "NUL mapping at " << b;
    }
}

// Checks properties of the whole-buffer transform on the sample book text.
TEST(ProjectTransform, StoredBytes)
{
    const QByteArray utf8 = kBookText.toUtf8();
    const QByteArray stored = projectfile::encodeProject(kBookText);
    // Equal sizes show the transform adds no header or padding and keeps multi-byte UTF-8
    // sequences at the same length.
    ASSERT_EQ(stored.size(), utf8.size());
    EXPECT_FALSE(stored.contains('\0'));
    // The stored form must not hold "xml": a text holding it is read back as plain, so a
    // transformed file containing it would not be restored.
    EXPECT_FALSE(stored.contains("xml"));
    EXPECT_FALSE(projectfile::isPlainProject(stored));
    // The final byte stays as it is, like the single-character case below.
    EXPECT_EQ(stored.back(), utf8.back());

    // Running the in-place transform over the stored bytes gives back the UTF-8 exactly, so
    // writing and reading can share one routine.
    QByteArray twice = stored;
    projectfile::transformBytes(twice);
    EXPECT_EQ(twice, utf8);

    // One byte is never transformed.
    EXPECT_EQ(projectfile::encodeProject(QStringLiteral("x")), QByteArray("x"));
}

// Each row writes its bytes under a tagged name and expects xmlRead to return the given text,
// whether the file is plain or transformed.
TEST(XmlRead, PlainAndTransformedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Plain UTF-8 that holds "xml" must come back unchanged.
    const QString plainUtf8 = QString::fromUtf8("<?xml version=\"1.0\"?><POOL name=\"Фото\"/>");
    // Transformed, "\x04b" is "5b": still UTF-8 when taken as plain.
    QByteArray transformedWithXml = QByteArray("<?xml?>") + projectfile::encodeProject(QStringLiteral("\x04" "b"));

    struct Row
    {
        const char *what;
        QByteArray bytes;
        QString expected;
    };
    // Beyond the plain and transformed cases: bytes after a NUL are dropped, a file holding "xml"
    // is decoded as UTF-8 with no transform even if its tail is transformed, and one byte or an
    // empty file come back as they are.
    const Row rows[] = {
        {"plain UTF-8 as it is", plainUtf8.toUtf8(), plainUtf8},
        {"transformed restored", projectfile::encodeProject(kBookText), kBookText},
        {"stops at the first NUL", plainUtf8.toUtf8() + QByteArray("\0tail", 5), plainUtf8},
        // A text holding "xml" is taken as plain even when part of it is not.
        {"holding xml is plain", transformedWithXml, QString::fromUtf8(transformedWithXml)},
        {"one byte", QByteArray("A"), QStringLiteral("A")},
        {"empty file", QByteArray(), QString()},
    };
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", dir.path()));
    int n = 0;
    for (const Row &row : rows) {
        // The C++ literal holds two backslashes after "book:". n gives each row its own file, so
        // no row reads what an earlier row wrote.
        const QString name = QStringLiteral("book:\\\\p%1.folio").arg(n++);
        writeFile(storage.pathDecode(name), row.bytes);
        EXPECT_EQ(str(storage.xmlRead(name)), str(row.expected)) << row.what;
    }
    // A missing file and a folder both give an empty string rather than a failure.
    EXPECT_EQ(storage.xmlRead(R"(book:\\missing.folio)"), QString());
    EXPECT_EQ(storage.xmlRead(R"(book:\\)"), QString()) << "a folder";
}

// Invalid UTF-8 makes xmlRead return an empty string instead of text with replacement characters,
// both in plain and in transformed storage, and reading leaves the file untouched.
TEST(XmlRead, TextThatIsNotUtf8IsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", dir.path()));
    const QByteArray head("<?xml version=\"1.0\"?><STAGE name=\"");
    const QByteArray tail("\"/>");

    struct Row
    {
        const char *what;
        QByteArray bytes;
        bool utf8;
    };
    // The last two rows are valid. A literal U+FFFD in the file must not be taken for a decoding
    // error.
    const Row rows[] = {
        {"lone continuation byte", head + "a\x80z" + tail, false},
        {"overlong slash", head + "\xC0\xAF" + tail, false},
        {"overlong three bytes", head + "\xE0\x80\xAF" + tail, false},
        {"surrogate encoded", head + "\xED\xA0\x80" + tail, false},
        {"beyond U+10FFFF", head + "\xF4\x90\x80\x80" + tail, false},
        {"byte that never occurs", head + "\xFE" + tail, false},
        {"truncated before the quote", head + "\xE2\x82" + tail, false},
        {"truncated at the end", head + tail + "\xF0\x9F\x8E", false},
        {"four-byte emoji", head + "\xF0\x9F\x8E\x82" + tail, true},
        {"U+FFFD written as such", head + "\xEF\xBF\xBD" + tail, true},
    };
    int n = 0;
    for (const Row &row : rows) {
        // Each row is stored twice: once as written and once transformed.
        for (const bool scrambled : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (scrambled ? ", scrambled" : ", plain"));
            QByteArray stored = row.bytes;
            if (scrambled)
                projectfile::transformBytes(stored);
            // Guards the setup itself: head holds "xml", so only the untransformed copy may be
            // recognised as plain.
            ASSERT_EQ(projectfile::isPlainProject(stored), !scrambled);
            // n grows on both inner passes, so ten rows make twenty separate files.
            const QString name = QStringLiteral("book:\\\\u%1.folio").arg(n++);
            writeFile(storage.pathDecode(name), stored);
            const QString text = storage.xmlRead(name);
            if (row.utf8)
                EXPECT_EQ(text.toUtf8(), row.bytes);
            else
                EXPECT_TRUE(text.isEmpty()) << str(text);
            // xmlRead must not rewrite the file, not even when it refuses the text.
            EXPECT_EQ(readFile(storage.pathDecode(name)), stored);
        }
    }
}

// writeProject must store the transformed form, and xmlRead must restore it character for
// character.
TEST(ProjectWriter, RoundTripIsExact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    ASSERT_TRUE(storage.addPathInEncoder(R"(book:\\)", dir.path()));

    ASSERT_TRUE(storage.writeProject(R"(book:\\book.folio)", kBookText));
    const QByteArray onDisk = readFile(dir.path() + "/book.folio");
    // The writer's bytes equal encodeProject's, so the packer, which uses the same transform, can
    // read them.
    EXPECT_EQ(onDisk, projectfile::encodeProject(kBookText));
    EXPECT_FALSE(onDisk.contains("xml"));
    EXPECT_EQ(str(storage.xmlRead(R"(book:\\book.folio)")), str(kBookText));

    // The same bytes through the script-visible writer, one character per
    // byte, as the interface may store them.
    ASSERT_TRUE(storage.fileWriteEncode(R"(book:\\copy.folio)",
                                        QString::fromLatin1(projectfile::encodeProject(kBookText))));
    // fileWriteEncode stores one byte per character (see the next test), so a Latin-1 string of
    // the transformed bytes lands on disk identically to writeProject's output.
    EXPECT_EQ(readFile(dir.path() + "/copy.folio"), onDisk);

    // A second save replaces the first whole, also with a shorter text.
    ASSERT_TRUE(storage.writeProject(R"(book:\\book.folio)", QStringLiteral("<STAGE/>")));
    // The file must be truncated: a tail left from the longer first save would follow "<STAGE/>"
    // in the text read back.
    EXPECT_EQ(str(storage.xmlRead(R"(book:\\book.folio)")), "<STAGE/>");
}

// Characters up to U+00FF become one byte each, and others become '?'. For example, é becomes
// 0xE9, ÿ becomes 0xFF, and Ж and € each become 0x3F. fileReadEncode maps each byte back to one
// character.
TEST(FileWriteEncode, OneBytePerCharacter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CVGStorage storage;
    const QString path = dir.path() + "/latin1.txt";
    ASSERT_TRUE(storage.fileWriteEncode(path, QString::fromUtf8("é\xC3\xBF Ж€")));
    EXPECT_EQ(readFile(path), QByteArray("\xE9\xFF ??"));
    EXPECT_EQ(str(storage.fileReadEncode(path)), str(QString::fromUtf8("é\xC3\xBF ??")));
    // A third argument of true appends, so the earlier five bytes stay and "!" follows them.
    ASSERT_TRUE(storage.fileWriteEncode(path, QStringLiteral("!"), true));
    EXPECT_EQ(readFile(path), QByteArray("\xE9\xFF ??" "!"));
}

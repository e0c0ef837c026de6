// The archive writer on files larger than a piece (written piece by piece,
// never held whole), and writes that fail part way, as on a disk that fills.
#include "packer_helpers.h"

#include "packer/cdxpacker.h"
#include "packer/cdxstorage.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace packertest;

namespace {

QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &b : bytes)
        b = char(random.generate() & 0xFF);
    return bytes;
}

// name size compressed-size per entry, as zip_layout.py reads them; "ok" first when all check out.
QStringList zipLayout(const QString &zip)
{
    QByteArray out;
    if (runTool(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/packer/zip_layout.py"), zip}, &out) != 0)
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        lines.append(f.size() == 8 ? f[0] + ' ' + f[5] + ' ' + f[6] : line);
    }
    return lines;
}

} // namespace

// Extra files of 2 GiB and more were read whole, came back empty, and were
// packed as empty entries. Here the piece is 64 KiB, so files several pieces
// long (and one of a piece and a byte) take the same way: each entry must
// hold the whole file, with its CRC, in the local header as in the directory.
TEST(PackerArchive, FilesLargerThanAPieceArePackedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const int piece = 64 * 1024;
    const struct
    {
        const char *name;
        QByteArray data;
    } files[] = {
        {"a-noise.bin", noise(5 * piece + 17, 1)},
        {"b-photo.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + noise(3 * piece, 2)},  // stored, not deflated
        {"c-text.txt", QByteArray("страница, обложка; ").repeated(40000)},
        {"d-one-more.bin", noise(piece + 1, 3)},
        {"e-small.txt", QByteArray("under a piece")},
    };
    for (const auto &f : files)
        ASSERT_TRUE(writeAll(work + '/' + f.name, f.data));

    CDXStorage storage;
    storage.registerProtocol(QString::fromLatin1(kTmpFolderName), work);
    storage.outputPath = dir.filePath("order.zip");
    {
        CDXPacker packer(&storage);
        packer.setPieceBytes(piece);
        ASSERT_TRUE(packer.pack()) << packer.errorText().toStdString();
    }
    const QStringList layout = zipLayout(storage.outputPath);
    ASSERT_EQ(layout.size(), int(sizeof files / sizeof files[0]) + 1) << layout.join('\n').toStdString();
    EXPECT_EQ(layout[0], QStringLiteral("ok"));
    for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
        const QStringList f = layout[int(i) + 1].split(' ');
        EXPECT_EQ(f[0], QString::fromLatin1(files[i].name));
        EXPECT_EQ(f[1].toLongLong(), files[i].data.size()) << files[i].name;
        EXPECT_EQ(zipEntry(storage.outputPath, files[i].name), files[i].data) << files[i].name;
    }
    // Text shrinks; a photo's bytes go in stored blocks, a few bytes per 64 KB above its size.
    EXPECT_LT(layout[3].section(' ', 2).toLongLong() * 10, files[2].data.size());
    EXPECT_LT(layout[2].section(' ', 2).toLongLong(), files[1].data.size() + 100);
}

namespace {

// A file-size limit stands in for a full disk: the kernel writes what fits
// below it, then refuses the rest (EFBIG, "File too large"), as a full disk
// writes what fits and then refuses with ENOSPC. Both give a short write
// first, which alone carries no reason; the message must carry the system's.
struct FullDiskCase {
    const char *name;
    QStringList photos;  // make_photos.py specs; each is shown at its own size
    int exitCode;
    const char *message;  // followed by ": " and strerror(EFBIG)
    bool errorBox;
};

void PrintTo(const FullDiskCase &c, std::ostream *os)
{
    *os << c.name;
}

const long kFileLimitBytes = 600 * 1000;

const FullDiskCase kFullDiskCases[] = {
    // A photo larger than the limit: its encoded bytes cannot be written.
    {"PhotoCannotBeWritten", {"big.jpg:progressive:900:700"}, 1,
     "Ошибка на странице 1.\nНе удалось обработать фотографию big.jpg\ncannot write into the work folder", true},
    // Photos each below the limit, the archive above it.
    {"ArchiveCannotBeWritten", {"p1.jpg:progressive:300:300", "p2.jpg:progressive:300:300", "p3.jpg:progressive:300:300"},
     2, "packer: cannot write the archive", false},
};

class PackerFullDisk : public testing::TestWithParam<FullDiskCase>
{
};

} // namespace

TEST_P(PackerFullDisk, MessageGivesTheSystemsReason)
{
    const FullDiskCase &c = GetParam();
    if (c.errorBox && !haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    if (!QFileInfo(QStringLiteral("/usr/bin/prlimit")).isExecutable())
        GTEST_SKIP() << "needs prlimit (util-linux)";
    QTemporaryDir dir;
    ASSERT_TRUE(makePhotos(dir.path(), c.photos));
    Page page;
    for (const QString &described : c.photos) {
        const QStringList f = described.split(':');
        const QString name = f[0];
        ASSERT_GT(QFileInfo(dir.filePath(name)).size(), 0);
        page.items.append(photo(QStringLiteral("book:\\\\") + name, f[2].toInt() * 25.4 / 300, f[3].toInt() * 25.4 / 300));
    }
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, bookXml({page})));
    const QString zip = dir.filePath("order.zip");

    // Past the limit a write raises SIGXFSZ, which would end the program:
    // ignored here, and so in the program started.
    std::signal(SIGXFSZ, SIG_IGN);
    bool boxSeen = false;
    const RunResult r = runPacker({book, zip}, 60000, c.errorBox, &boxSeen, {},
                                  {QStringLiteral("/usr/bin/prlimit"),
                                   QStringLiteral("--fsize=%1").arg(kFileLimitBytes), QStringLiteral("--")});
    ASSERT_TRUE(r.finished) << r.err.right(2000).toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.right(2000).toStdString();
    EXPECT_EQ(boxSeen, c.errorBox);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const int at = r.err.indexOf(QString::fromUtf8(c.message));
    ASSERT_GE(at, 0) << r.err.right(2000).toStdString();
    const QString line = r.err.mid(at).section('\n', c.errorBox ? 2 : 0, c.errorBox ? 2 : 0);
    EXPECT_TRUE(line.endsWith(QStringLiteral(": ") + reason)) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(zip));
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(book)));
}

INSTANTIATE_TEST_SUITE_P(Runs, PackerFullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase> &info) { return std::string(info.param.name); });

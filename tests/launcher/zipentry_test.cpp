// One package entry read in process: exactly its declared bytes or a failure.
#include "launcher/zipentry.h"

#include "launcher_helpers.h"
#include "testzip.h"

#include <quazip.h>
#include <quazipfileinfo.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bytes that deflate barely shrinks, so that input and output both span
// several of the reader's 64 KiB chunks.
QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = char(state >> 24);
    }
    return bytes;
}

} // namespace

TEST(LauncherZipEntry, DeclaredBytesOrFailure)
{
    struct Case {
        const char *what;
        ZipEntry entry;
        QByteArray expected;   // the bytes written when it succeeds
        const char *failure;   // part of the reason when it fails; "" when it succeeds
    };
    const QByteArray big = noise(300000);
    const Case cases[] = {
        {"stored", {"a", "stored bytes", 0100644, false, 0, -1, true}, "stored bytes", ""},
        {"deflated", {"a", "deflated bytes"}, "deflated bytes", ""},
        {"empty stored", {"a", {}, 0100644, false, 0, -1, true}, {}, ""},
        {"empty deflated", {"a", {}}, {}, ""},
        {"stored, many chunks", {"a", big, 0100644, false, 0, -1, true}, big, ""},
        {"deflated, many chunks", {"a", big}, big, ""},
        {"deflated, high ratio", {"a", "x", 0100644, false, 1 << 20}, "x" + QByteArray(1 << 20, '\0'), ""},
        {"deflated past its size", {"a", big, 0100644, false, 0, 1000}, {}, "runs past the declared size"},
        {"stored past its size", {"a", big, 0100644, false, 0, 1000, true}, {}, "runs past the declared size"},
        {"stored, damaged", {"a", "some stored bytes", 0100644, true}, {}, "CRC"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString(c.what) + ".zip");
        const QByteArray zip = makeZip({c.entry});
        ASSERT_FALSE(zip.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(zip);
        file.close();

        QuaZip archive(path);
        ASSERT_TRUE(archive.open(QuaZip::mdUnzip));
        ASSERT_TRUE(archive.goToFirstFile());
        QuaZipFileInfo64 info;
        ASSERT_TRUE(archive.getCurrentFileInfo(&info));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString error;
        const bool ok = unpackCurrentEntry(archive, info, out, &error);
        EXPECT_EQ(ok, *c.failure == '\0') << error.toStdString();
        if (ok)
            EXPECT_EQ(out.data(), c.expected);
        else
            EXPECT_TRUE(error.contains(c.failure)) << error.toStdString();
        // Never more than declared, whatever the outcome.
        EXPECT_LE(quint64(out.data().size()), info.uncompressedSize);
    }
}

/*
 * Writes test input files and reads stored containers back. The inputs are a solid JPEG, a PNG
 * with a 4-pixel transparent border, a uniform grey mask beside a PNG, and a PNG carrying a real
 * header with only a tiny IDAT. bookFiles lists the book folder so tests can spot new stored
 * files. readStored fills Stored step by step from a container: format, colour layout and first
 * text, then for CDCTMIP the full image size and centre colour, and finally the size of the first
 * level from the level table. Each writer returns an empty string on failure; readStored leaves ok
 * false when any step fails.
 */
#include "droptest_helpers.h"

#include "../common/bookfixture.h"

#include <imagelib/cdct.h>
#include <imagelib/cdctmip.h>
#include <imagelib/vgformat.h>
#include <imagelib/vgstream.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace droptest {

QString jpeg(const QString &path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path, "JPEG", 95) ? path : QString();
}

QString pngWithAlpha(const QString &path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Sizes of 8 or less in either direction give a fully transparent picture.
    for (int y = 4; y < size.height() - 4; ++y)
        for (int x = 4; x < size.width() - 4; ++x)
            image.setPixelColor(x, y, colour);
    return image.save(path, "PNG") ? path : QString();
}

QString pnaFor(const QString &pngPath, QSize size, int grey)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(QColor(grey, grey, grey));
    // The last three characters are replaced, so "leaf.png" becomes "leaf.pna".
    const QString path = pngPath.left(pngPath.size() - 3) + QStringLiteral("pna");
    return mask.save(path, "PNG") ? path : QString();
}

QString pngHeaderOnly(const QString &path, QSize size)
{
    QByteArray ihdr("IHDR");
    char body[13];
    // The 13-byte IHDR body: width and height big-endian, bit depth 8, colour type 2, and zero
    // compression, filter and interlace.
    qToBigEndian<quint32>(quint32(size.width()), body);
    qToBigEndian<quint32>(quint32(size.height()), body + 4);
    body[8] = 8;  // bit depth
    body[9] = 2;  // RGB
    body[10] = body[11] = body[12] = 0;
    ihdr.append(body, 13);
    char len[4], crc[4];
    qToBigEndian<quint32>(13, len);
    // Each chunk's CRC covers its type and data but not its length, as PNG requires.
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(ihdr.constData()), uInt(ihdr.size()))), crc);
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file.append(len, 4).append(ihdr).append(crc, 4);
    // One IDAT chunk of a few bytes where megabytes would follow, then IEND.
    auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        char n[4], c[4];
        qToBigEndian<quint32>(quint32(data.size()), n);
        const QByteArray body = type + data;
        qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), c);
        file.append(n, 4).append(body).append(c, 4);
    };
    chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00", 5));
    chunk("IEND", QByteArray());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        return QString();
    return path;
}

QSet<QString> bookFiles()
{
    // Only file names are returned, without directories, so set differences before and after a
    // drop show new stored files.
    const QStringList names = QDir(bookfixture::bookFolder()).entryList(QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

Stored readStored(const QString &path)
{
    Stored out;
    QtStdFileInput in;
    if (in.Open(path) != 0)
        return out;
    _VG_IM_FMT format = VG_FMT_UNKNOWN;
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    CCDCTData texts;
    if (!getStreamParams(&in, format, w, h, layout, &texts))
        return out;
    out.format = format;
    out.layout = layout;
    // size1 counts a trailing terminator, which is dropped here.
    if (texts.text1 && texts.size1 > 0)
        out.text1 = QByteArray(texts.text1, int(texts.size1) - 1);
    // Other formats keep format, layout and text1, and ok stays false.
    if (format != VG_FMT_CDCTMIP)
        return out;
    lvgptr_2 full, level;
    int sw, sh, ow, oh;
    _VG_IM_COLOR sl, ol;
    if (!decodeStreamCDCTMIP(&in, sw, sh, sl, full, ow, oh, ol, nullptr, 0, VG_IM_NONE))
        return out;
    out.full = QSize(ow, oh);
    const int bytes = ol == VG_IM_GRAY ? 1 : ol == VG_IM_RGB ? 3 : 4;
    // The offset of the centre pixel. Example: 640 x 480 RGB gives (240 * 640 + 320) * 3.
    const unsigned char *p = full.data + (size_t(oh / 2) * ow + ow / 2) * bytes;
    // Four-byte pixels are read with red at p[2], in blue-green-red order.
    out.centre = bytes == 1 ? QColor(p[0], p[0], p[0]) : bytes == 3 ? QColor(p[0], p[1], p[2]) : QColor(p[2], p[1], p[0]);
    // The first level from the header's table (the decoder prefers the
    // full image to an enlarged level, so it is read directly).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // The header tag, the block and the first level entry are read in sequence, and a short read
    // stops here.
    const QByteArray head = file.read(sizeof(_CDCTMIP_HEADER::tag) + sizeof(_CDCTMIP_BLOCK) + sizeof(_CDCTMIP_LEVEL));
    if (head.size() < int(sizeof(_CDCTMIP_HEADER::tag) + sizeof(_CDCTMIP_BLOCK) + sizeof(_CDCTMIP_LEVEL)))
        return out;
    _CDCTMIP_BLOCK block;
    memcpy(&block, head.constData() + sizeof(_CDCTMIP_HEADER::tag), sizeof(block));
    _CDCTMIP_LEVEL first;
    memcpy(&first, head.constData() + sizeof(_CDCTMIP_HEADER::tag) + sizeof(block), sizeof(first));
    // The stream is moved to the first level's offset so that this level, not the full image, is
    // decoded.
    if (block.levelCount < 1 || in.Seek(int64_t(first.offset), CVGBaseStreamInput::SeekBegin) != 0)
        return out;
    if (!decodeStreamCDCT(&in, sw, sh, sl, level, ow, oh, ol, nullptr, 0, VG_IM_NONE))
        return out;
    out.level = QSize(ow, oh);
    // ok is true only when the block lists exactly one level.
    out.ok = block.levelCount == 1;
    return out;
}

} // namespace droptest

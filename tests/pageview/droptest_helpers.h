// Pictures made by the drop and add-file tests, and reading back what the
// view stored in the project folder.
#ifndef DROPTEST_HELPERS_H
#define DROPTEST_HELPERS_H

#include <QByteArray>
#include <QColor>
#include <QSet>
#include <QSize>
#include <QString>

namespace droptest {

// A JPEG of one colour (quality 95).
QString jpeg(const QString &path, QSize size, QColor colour);
// A PNG with an alpha channel: `colour` opaque inside, transparent in a
// 4-pixel frame.
QString pngWithAlpha(const QString &path, QSize size, QColor colour);
// A grey ".pna" mask beside a PNG (the PNG's name ending in "pna").
QString pnaFor(const QString &pngPath, QSize size, int grey);
// A PNG whose header claims `size` and whose data is cut off.
QString pngHeaderOnly(const QString &path, QSize size);

// The names in the project folder ("book:\\").
QSet<QString> bookFiles();

// What a stored container holds, read with our decoder.
struct Stored
{
    bool ok = false;
    int format = 0;           // _VG_IM_FMT
    QSize full;               // the full image
    QSize level;              // the 1024 level, decoded
    int layout = 0;           // of the full image
    QByteArray text1;         // metadata text 1, without its NUL
    QColor centre;            // the full image's centre pixel
};
Stored readStored(const QString &path);

} // namespace droptest

#endif // DROPTEST_HELPERS_H

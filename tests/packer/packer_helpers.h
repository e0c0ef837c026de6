// Shared helpers of the packer tests: book XML fixtures as the editor writes
// them, running the real packer program, and reading archives with unzip.
#ifndef PACKER_HELPERS_H
#define PACKER_HELPERS_H

#include "testpaths.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace packertest {

// One element of a page, written in the editor's whole-book form.
struct Item {
    enum Kind { PhotoRegion, MaskRegion, TextRegion, PageImage };
    Kind kind = PhotoRegion;
    QString src;          // IMAGE (or MASK) src, e.g. "book:\\\\A1.jpg"
    double widthMm = 0;   // printed size of the IMAGE / MASK
    double heightMm = 0;
    QString regionType;   // overrides the REGION's type when not empty
    QString text;         // TEXT content
};

struct Page {
    QString dpi = QStringLiteral("300");  // written as is; empty leaves the attribute out
    QVector<Item> items;
};

Item photo(const QString &src, double widthMm, double heightMm);
Item maskRegion(const QString &photoSrc, const QString &maskSrc, double widthMm, double heightMm);
Item textRegion(const QString &text);

// The whole-book document text.
QString bookXml(const QVector<Page> &pages);
// Writes the text transformed (as the editor stores it) or plain.
bool writeProject(const QString &path, const QString &xml, bool transformed = true);

struct RunResult {
    int exitCode = -1;
    bool finished = false;  // false: killed at the time limit or crashed
    QString out;
    QString err;
};

// Runs build/bin/packer, killed after `timeoutMs`. With `closeErrorBox` the
// program's error message boxes are dismissed through xdotool (needs an X
// display); `boxSeen` tells whether one appeared.
// `extraEnv` holds "NAME=value" settings for the program; `wrapper` is a
// command that runs it (e.g. taskset -c 0, /usr/bin/time -v).
RunResult runPacker(const QStringList &args, int timeoutMs = 120000, bool closeErrorBox = false,
                    bool *boxSeen = nullptr, const QStringList &extraEnv = {}, const QStringList &wrapper = {});

// Runs the packer under /usr/bin/time -v; `peakKb` gets its peak resident
// set size in KiB (-1 when not found).
RunResult runPackerMeasured(const QStringList &args, long *peakKb, bool closeErrorBox = false, bool *boxSeen = nullptr);

// True when packer processes can show windows (a real X display).
bool haveDisplay();

// The command's exit status, stdout into `out`.
int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr, int timeoutMs = 60000);

QStringList zipEntries(const QString &zip);              // unzip -Z1
bool zipTestOk(const QString &zip);                       // unzip -t
QByteArray zipEntry(const QString &zip, const QString &name);  // unzip -p

// Compares the project text given to the packer with an archive's
// "book.folio" (transformed) as XML trees, with a tool of Python's; true when
// only src values differ. `srcChanges` gets "old -> new" per changed src.
bool sameBookButSrc(const QString &xml, const QByteArray &packed, QStringList *srcChanges, QString *why);

// Source photos made by Pillow: "name:kind:width:height" (see make_photos.py).
bool makePhotos(const QString &folder, const QStringList &photos);

// The packer's work folder for a project path, for a program in `programDir`.
QString workFolderFor(const QString &projectPath, const QString &programDir = QStringLiteral(PB_BIN_DIR));

QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace packertest

#endif // PACKER_HELPERS_H

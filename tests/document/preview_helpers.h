// Shared by the preview tests: a project with its tagged folders and the
// shared style fixture, pictures made here, page XML, waits, and a guard that
// fails a test on any Qt thread-affinity or GL-context warning.
#ifndef PREVIEW_HELPERS_H
#define PREVIEW_HELPERS_H

#include "tools/waituntil.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class CVGPreviewEngine;
class CVGStorage;

namespace previewtest {

// A temporary root with the folders the tags name: "book:\\" (project),
// "pages:\\", "temp:\\", "web_cache:\\", "style:\\" (the shared style fixture:
// DejaVu Sans as "style:\\fonts/arial.ttf" and the gadgets' shared font), and
// a folder "outside" under no tag. GUI thread.
class Project
{
public:
    Project();
    ~Project();

    QString path(const QString &relative) const { return root.filePath(relative); }
    // Every file under the root, as paths relative to it, sorted.
    QStringList files() const;

    QTemporaryDir root;
    std::unique_ptr<CVGStorage> storage;
    QString book, pages, temp, webCache, style, outside;
};

// A w x h picture of one colour, or of four: top-left, top-right,
// bottom-left, bottom-right.
QImage solid(int w, int h, const QColor &colour);
QImage quadrants(int w, int h, const QColor &tl, const QColor &tr, const QColor &bl, const QColor &br);
// A frame picture (an opaque band of `band` pixels, transparent inside) and
// its ".pna" mask (0 on the band, 255 in the opening), as path and path with
// its extension replaced by "pna".
bool writeFrame(const QString &pngPath, int w, int h, int band, const QColor &colour);
bool writeJpeg(const QImage &image, const QString &path);
bool writePng(const QImage &image, const QString &path);

// The colour at (x, y), and whether each channel is within `tolerance`.
QColor pixel(const QImage &image, int x, int y);
bool near(const QColor &a, const QColor &b, int tolerance);
QString describe(const QColor &c);

// The engine's worker has ended (its last request drawn or refused), with
// the event loop running meanwhile.
bool waitIdle(CVGPreviewEngine &engine, int ms = 20000);

// One page of page XML: `body` between the PAGE tags.
QString pageXml(const QString &pageAttributes, const QString &body);

// Makes the global font engine once (GUI thread).
void ensureFontEngine();

} // namespace previewtest

#endif // PREVIEW_HELPERS_H

// Reading a preview picture file, shared by the page item's preview and the
// preview engine's: the format is taken from the content, whatever the name
// says, and a header that declares more than kMaxPreviewFileSide pixels a
// side is refused before anything is allocated for it.
//
// Threads: any (image reading only, no GL).
#ifndef PREVIEWFILE_H
#define PREVIEWFILE_H

#include <QByteArray>
#include <QImage>
#include <QString>

// Far above any preview (they are page-sized, about one pixel a unit): a
// corrupt or hostile header cannot make the reader allocate gigabytes.
constexpr int kMaxPreviewFileSide = 16384;

// The picture at `path`, scaled inside the reader to `maxSide` pixels on its
// larger side when it is larger (0: read at its own size); null for a
// missing, unreadable, corrupt or oversized file.
QImage readPreviewFile(const QString &path, int maxSide);
// The same for a picture file's bytes held in memory.
QImage readPreviewData(const QByteArray &data, int maxSide);
// A preview as its file holds it: JPEG at quality 85. Empty on failure.
QByteArray encodePreview(const QImage &image);

#endif // PREVIEWFILE_H

// Where a preview picture may be written: the decoded preview folders.
#ifndef PREVIEWTARGET_H
#define PREVIEWTARGET_H

#include <QString>

class CVGStorage;

namespace previewtarget {

// The decoded, cleaned absolute path of `previewFile` when it names a file
// (not a folder) inside the decoded folder of "web_cache:\\", "temp:\\",
// "book:\\" or "pages:\\" and holds no ".."; empty otherwise. Any thread:
// it only decodes paths.
QString decodePreviewPath(CVGStorage *storage, const QString &previewFile);

} // namespace previewtarget

#endif // PREVIEWTARGET_H

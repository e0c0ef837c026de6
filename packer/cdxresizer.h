// Re-encodes one photo for print: decoded at no more pixels than its frames
// need at their page's dpi (never enlarged) and written into the work folder
// as JPEG (quality 99, the dpi as density) or, with alpha, as PNG.
//
// Two steps: encode() (decode, resize, encode, and write the bytes into a
// hidden staging file of the work folder) may run on any thread, one resizer
// per thread; write() (the name, given by renaming the staging file) runs on
// the walker's thread, in document order, since names depend on earlier
// photos. resize() does both. A staging file not renamed is removed with the
// resizer.
#ifndef CDXRESIZER_H
#define CDXRESIZER_H

#include <QSet>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

class CDXImage;
class CDXStorage;
class CVGMemBuffOutput;

class CDXResizer
{
public:
    // Pixel size one frame needs, and the dpi of its page.
    struct Use {
        int widthPx = 0;
        int heightPx = 0;
        int dpi = 0;
    };

    CDXResizer(CDXImage *img, CDXStorage *storage);
    ~CDXResizer();

    // Other frames that show the same photo; the largest need wins.
    void setOtherUses(const QVector<Use> &uses);
    // Names already given to other photos in the work folder; the new name avoids them.
    void setTakenNames(const QSet<QString> *names);
    // The staging file's name in the work folder: hidden (never packed), and
    // distinct for resizers that run at once.
    void setStagingName(const QString &name);

    bool resize();
    // The photo encoded into its staging file; pixels and bytes are released when it returns.
    bool encode();
    // After encode(): the staging file gets its name in the work folder, one
    // that avoids the taken names.
    bool write();
    // Name of the written file in the work folder, after a successful resize().
    QString newFileName() const;
    // Why the photo could not be written into the work folder (a full disk,
    // the folder gone); empty when it failed before that, or did not fail.
    QString errorText() const;

    // `relative` without every ".<1-4 ASCII letters>", then `ext` (".jpg", ".png").
    static QString outputName(const QString &relative, const QString &ext);
    // `name`, or "<stem>_<n>.<ext>" with the smallest n >= 2 not in `taken`.
    static QString uniqueName(const QString &name, const QSet<QString> &taken);
    // The metric to decode at: for each use its larger pixel side, or the
    // source's larger side when the frame would enlarge it (or needs 0);
    // the largest of those. `dpi` gets the deciding use's dpi.
    static int targetMetric(const QVector<Use> &uses, int srcWidth, int srcHeight, int &dpi);
    // What encode() announces for writing a decoded image of this size (alpha: as PNG).
    static uint64_t encodeBytes(int width, int height, bool alpha);

private:
    CDXImage *_img;
    QString m_newFileName;
    QString m_tmpFolder;
    CDXStorage *m_storage;
    QVector<Use> m_otherUses;
    const QSet<QString> *m_takenNames = nullptr;
    bool stage();

    std::unique_ptr<CVGMemBuffOutput> m_output;  // while encode() runs
    uint64_t m_length = 0;                       // encoded bytes
    QString m_ext;                               // ".jpg" or ".png"
    QString m_stagingName = QStringLiteral(".photo.part");
    QString m_staged;                            // staging file written and not yet renamed
    QString m_errorText;
};

#endif // CDXRESIZER_H

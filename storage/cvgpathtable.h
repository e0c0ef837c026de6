// The tag table of virtual paths ("book:\\pool/a.jpg" and the like): tags, their
// folders, and the conversions between virtual and real paths.
#ifndef CVGPATHTABLE_H
#define CVGPATHTABLE_H

#include <QObject>
#include <QString>
#include <QVector>

#include <shared_mutex>

// Owned by the storage, which forwards its path slots here unchanged.
//
// Threads: the table is written on the GUI thread (start-up, project opening,
// scripts) and read from the GUI thread and from workers (page loader, pool
// worker, preview engine) that decode paths. Every operation takes the table's
// read-write lock itself, so a tag re-pointed by a script never races a
// worker's decode; a reader sees the table either before or after a change.
class CVGPathTable : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGPathTable)

public:
    explicit CVGPathTable(QObject *parent = nullptr);
    ~CVGPathTable() override;

    // Slashes only, "://" -> ":\\" unless the text begins with "http:", and a
    // trailing "/" when rightSlash is set. Needs no table.
    QString pathCheck(const QString &value, bool rightSlash = true) const;
    // Virtual path -> real path: the longest registered tag found anywhere in
    // the text (ignoring case; the earlier registered on a tie) is replaced at
    // every occurrence by its folder, then every backslash becomes "/".
    QString pathDecode(const QString &value) const;
    // Real path -> virtual path: the longest registered folder found in the
    // text is replaced at every occurrence by its tag. Nothing else changes.
    QString pathEncode(const QString &value) const;
    // The folder of the tag that pathDecode would replace in `value`, in the
    // slashed form it takes in the decoded text; "" when no tag occurs.
    QString tagFolder(const QString &value) const;
    // The file a path read from a book may open: `value` decoded, with "."
    // and ".." resolved as text, when it lies below the local folder that its
    // decoded text begins with (the longest registered one, the folder it is
    // saved under). The empty text for a path that climbs out of that folder,
    // an absolute or relative path under no registered folder, an address,
    // and a path whose links lead out of that folder (or to nothing, or round
    // in a loop): books come from others.
    QString pathInside(const QString &value) const;
    // `path` lies below `base` (both cleaned, "/" separators); `base` itself
    // does not count.
    static bool isBelow(const QString &path, const QString &base);
    // Registers a tag or re-points an existing one (keeping its place). False,
    // and no change, when the folder is already registered under any tag, or
    // when create is set and the folder neither exists nor can be made.
    bool addPathInEncoder(const QString &tag, const QString &value, bool create = false);
    void clearEncoder();
    // "products_root:\\" with an "http://" value names the network cache host
    // (signalNetCacheHost) instead of a tag; anything else is registered.
    void registerProtocol(const QString &protocol, const QString &value);

signals:
    // Emitted on the calling thread (the GUI thread) by registerProtocol.
    void signalNetCacheHost(const QString &host);

private:
    struct Pair
    {
        QString tag;
        QString folder;
    };

    // The caller holds the lock.
    // The longest registered tag found in `value` (the earlier on a tie).
    const Pair *chooseTag(const QString &value) const;
    Pair *getPairByTag(const QString &tag);
    Pair *getPairByValue(const QString &value);
    // The folder exists (as a file or a folder) or could be created.
    bool folderUsable(const QString &folder) const;

    mutable std::shared_mutex m_lock;
    // In the order of first registration, which decides ties.
    QVector<Pair> m_pairs;
};

#endif // CVGPATHTABLE_H

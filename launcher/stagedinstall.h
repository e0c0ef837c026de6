// Unpacked entries wait in a staging folder inside the target folder and are
// moved into place together: a failure at any point leaves the target as it was.
#ifndef STAGEDINSTALL_H
#define STAGEDINSTALL_H

#include <QList>
#include <QScopedPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QTemporaryDir;

// Used by one thread at a time. Relative paths are checked, cleaned entry
// paths ("a/b.txt"): no "..", not absolute.
class StagedInstall
{
    Q_DISABLE_COPY(StagedInstall)
public:
    explicit StagedInstall(const QString &targetFolder);
    // Removes the staging folder with whatever is still in it (the new files
    // after a failure, the replaced old files after a commit).
    ~StagedInstall();

    // Creates the hidden staging folder in the target folder (the same file
    // system, so that moving in is a rename).
    bool begin(QString *error);

    QString stagedPath(const QString &relative) const;
    // Records an unpacked entry; entries go into place in the order recorded.
    void addFolder(const QString &relative);
    void addFile(const QString &relative);

    // Moves every recorded entry into the target folder, replacing files there.
    // On a failure puts back everything moved so far and returns false.
    bool commit(QString *error);

private:
    struct Item {
        QString relative;
        bool folder;
    };
    struct Moved {
        QString target;
        QString backup;   // "" when nothing stood there before
    };

    void add(const QString &relative, bool folder);
    bool ensureFolder(const QString &relative, QString *error);
    bool moveFile(const QString &relative, QString *error);
    void rollback();

    QString m_target;
    QScopedPointer<QTemporaryDir> m_staging;
    QList<Item> m_items;
    QSet<QString> m_known;
    QList<Moved> m_moved;
    QStringList m_createdFolders;
};

#endif // STAGEDINSTALL_H

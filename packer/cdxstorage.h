// The packer's run record: project and output paths, extra files, the folder
// table ("book:\\" for the project folder, "tmpFolder" for the work folder)
// and the work folder in which the archive's files are assembled.
//
// Threads: every write happens on the GUI thread before the worker starts;
// the worker only reads (lookups never insert) and copies files.
#ifndef CDXSTORAGE_H
#define CDXSTORAGE_H

#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;

// Removes a folder tree; symbolic links are deleted, never followed.
// True when the folder is gone or never existed; stops at the first entry
// that cannot be removed.
bool removeDir(const QString &dirName);

// Writes all `size` bytes of `data`. A short write (a disk that fills part
// way) sets no error, so the rest is written again until the system refuses
// it: a failure then leaves the system's reason, such as "No space left on
// device", in the device's errorString(). Files are to be opened Unbuffered,
// or a buffered write that fails part way reports only "Unknown error".
bool writeWhole(QIODevice *device, const char *data, qint64 size);

class CDXStorage
{
public:
    CDXStorage();
    ~CDXStorage();

    // Stores `folder` under `name` with "/" separators, no doubled "/" and a final "/".
    void registerProtocol(const QString &name, const QString &folder);
    // The folder stored under `name`, or an empty text.
    QString folder(const QString &name) const;

    // Work folder: <program folder>/_temp/<md5 of the project path>, emptied
    // and created anew. False when it could not be created.
    bool setTmpFolder();
    void removeTmpFolder();

    void addAdditionalFiles(const QString &list);
    void copyAdditionalFiles();

    // A name that may be joined to a folder without leaving it: not empty,
    // no separator, no "..", not absolute.
    static bool isPlainFileName(const QString &name);
    // Names the packer itself writes into the work folder.
    static bool isReservedFileName(const QString &name);

    QString projectPath;
    QString outputPath;
    QStringList additionalFiles;
    QString tmpFolder;  // without a final "/"
    bool tmpFolderReady = false;  // created empty by setTmpFolder()

private:
    QHash<QString, QString> m_folders;
};

extern const char *const kBookTag;        // "book:\\"
extern const char *const kTmpFolderName;  // "tmpFolder"
extern const char *const kProjectFileName;
extern const char *const kOriginalFileName;

#endif // CDXSTORAGE_H

// Folders, file root, log file and file operations of one launcher window.
#ifndef PSTORAGE_H
#define PSTORAGE_H

#include <QByteArray>
#include <QObject>
#include <QString>

// Paths are plain local paths; relative ones are taken from the working folder.
// Results follow the page's bridge: 1 and 0 for true and false, "" or a null
// text for a failed read. GUI thread only.
class PStorage : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PStorage)
public:
    // Prepares the folders beside the program ("Interface/", "Log/") and names
    // this window's log file after the current second.
    PStorage();

    QString appFolder() const { return m_appFolder; }        // ends with "/"
    QString interfaceFolder() const { return m_interfaceFolder; }
    QString root() const { return m_root; }
    QString logFile() const { return m_logFile; }

    QString setRoot(const QString &path);
    QString list(const QString &path, int mode) const;
    int fileExists(const QString &name) const;
    int createFolder(const QString &dirname) const;
    int write(const QString &fileName, const QString &data) const;
    QString read1251(const QString &fileName, const QString &folderName) const;
    QString read(const QString &fileName, const QString &folderName) const;
    int move(const QString &src, const QString &dst) const;
    int remove(const QString &fileName) const;
    void log(const QString &text) const;
    // The path a program slot starts: the application folder is put in front
    // unless the text already holds it somewhere.
    QString programPath(const QString &fileName) const;

    // Reads a whole file into `buffer`; returns the bytes read, 0 when the file
    // does not open (the buffer is then left as it was).
    static qint64 vg_rfile(const QString &path, QByteArray &buffer);

private:
    QString m_appFolder;
    QString m_interfaceFolder;
    QString m_root;
    QString m_logFile;
};

// Bytes up to the first zero byte, each byte taken as the Latin-1 character of
// the same code.
QString latin1UpToZero(const QByteArray &bytes);

#endif // PSTORAGE_H

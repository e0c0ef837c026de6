// The progress bar an embedded "application/zip" object becomes: it downloads
// the package, checks it and has it unpacked above the program's folder.
#ifndef VPROGRESSINSTALLER_H
#define VPROGRESSINSTALLER_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class vUnzupThread;

// GUI thread. Arguments read from the object: "width", "height" (the bar's
// maximum size in pixels), "to" (the download folder, from the program's
// folder), "guid" (names the report; several are joined) and "sha256" (the
// package's digest in hex). A package without a valid digest, one whose bytes
// do not match it, plain http to another host, an HTTP status of 400 or more
// or a failed transfer is never unpacked and leaves no file behind; the
// report then stays at its last LOAD state.
class vProgressInstaller : public QProgressBar
{
    Q_OBJECT
    Q_DISABLE_COPY(vProgressInstaller)
public:
    vProgressInstaller(const QUrl &url, const QStringList &argumentNames, const QStringList &argumentValues,
                       QWidget *parent = nullptr);
    ~vProgressInstaller() override;

public slots:
    void updateDataReadProgress(int bytesRead, int totalBytes);
    // `sucess` is the transfer's error flag: true when it failed or was refused.
    void isDownloaded(bool sucess);
    void incrementValue();

private:
    void startDownload(const QUrl &url, const QString &folder);
    void readBody();
    void transferFinished();
    void discardFile();
    void refuse(const QString &why);

    QSaveFile *m_file = nullptr;     // the package while it arrives; replaces the target only when checked
    QNetworkAccessManager *m_http;
    QString m_guid;
    vUnzupThread *m_thread = nullptr;

    QPointer<QNetworkReply> m_reply;  // owned by m_http
    QString m_targetPath;
    QByteArray m_digest;              // expected SHA-256, 32 bytes
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    bool m_writeFailed = false;
};

#endif // VPROGRESSINSTALLER_H

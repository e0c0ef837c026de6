// The launcher window: shows a page of the "Interface/" folder and lends it the
// "external" bridge (files, archives, dialogs, HTTP, order numbers, windows).
#ifndef REZUVOZADIZ_H
#define REZUVOZADIZ_H

#include "pstorage.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QStringList>

class CWebPage;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class Ui_REzuvoZadiz;

// Every slot runs on the GUI thread inside a call of the page and answers the
// page with a plain result (1/0, "OK"/"ERR" and the like); none raises an error.
class REzuvoZadiz : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(REzuvoZadiz)
public:
    // `page` is a file name inside "Interface/" ("content.htm" when empty); a
    // "?" query or "#" fragment in it stays one.
    REzuvoZadiz(QWidget *parent, const QString &page);
    ~REzuvoZadiz() override;

    // Order numbers: a 64-bit value packing date, running number, a three-letter
    // project code, author, algorithm and a 3-bit check. `trace` writes the
    // intermediate values to the debug output.
    static qint64 encodeOrderNumber(const QDate &date, int number, int algorithmId, int authorId,
                                    const QString &pcode, bool trace = false);
    static QString decodeOrderNumber(qint64 id);
    static QString decodePartnerID(int letters);
    static QString getLeadingZeroValue(int value);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void addJSObject();
    void getReplyFinished();
    void addDownloaded(const QString &url);
    void delDownloaded(const QString &url);

public slots:
    QString fs_setRoot(const QString &path);
    QString fs_list(const QString &path, int mode);
    int fs_file_exist(const QString &src_name);
    QString fs_read_1251(const QString &file_name, const QString &folder_name);
    QString fs_read(const QString &file_name, const QString &folder_name);
    int fs_create(const QString &dirname);
    int fs_write(const QString &file_name, const QString &data);
    int fs_copy(const QString &src_name, const QString &dst_name);
    int fs_move(const QString &src_name, const QString &dst_name);
    QString dialog_selectFile(const QString &mask);
    QString dialog_selectFolder();
    QString fs_arhive_read(const QString &arhive_name, const QString &file_name);
    int fs_arhive_write(const QString &arhive_name, const QString &file_name, const QString &data);
    int fs_exec(const QString &file_name);
    int fs_exec(const QString &file_name, const QStringList &arguments);
    int fs_del(const QString &file_name);
    void fs_log(const QString &str);
    int dialog_open(const QString &html, int lleft, int ltop, int lwidth, int lheight,
                    bool lautohide, bool lsizeble, bool lborder);
    void dialog_close();
    void app_terminate();
    void app_set_caption(const QString &caption);
    QString system_getCmdLine();
    QString get_orderNumber(int number, int algorithmId, int authorId, const QString &pcode);
    QString get_orderNumber_ext(const QString &currDate, int number, int algorithmId, int authorId,
                                const QString &pcode);
    QString get_decodeOrderNumber(const QString &Id);
    QString net_check_url(const QString &url);
    QString net_send_post(const QString &url, const QString &data);
    QStringList net_downloaded_url();
    QString net_send_feedback(const QString &url, const QString &data, const QString &filename);

private:
    // Posts `body` through the window's manager and waits for the answer.
    QString postAndWait(const QNetworkRequest &request, const QByteArray &body);
    CWebPage *webPage() const;

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;   // owned by m_network
    QStringList m_downloaded;
    Ui_REzuvoZadiz *ui;
    PStorage m_storage;
    QString m_replyText;               // Latin-1 view of the last reply's bytes
};

#endif // REZUVOZADIZ_H

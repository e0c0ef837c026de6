// File, folder, program, log and selection-dialog slots of the bridge.
#include "rezuvozadiz.h"

#include "cwebpage.h"
#include "jscall.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWebFrame>

QString REzuvoZadiz::fs_setRoot(const QString &path)
{
    return m_storage.setRoot(path);
}

QString REzuvoZadiz::fs_list(const QString &path, int mode)
{
    return m_storage.list(path, mode);
}

int REzuvoZadiz::fs_file_exist(const QString &src_name)
{
    return m_storage.fileExists(src_name);
}

QString REzuvoZadiz::fs_read_1251(const QString &file_name, const QString &folder_name)
{
    return m_storage.read1251(file_name, folder_name);
}

QString REzuvoZadiz::fs_read(const QString &file_name, const QString &folder_name)
{
    return m_storage.read(file_name, folder_name);
}

int REzuvoZadiz::fs_create(const QString &dirname)
{
    return m_storage.createFolder(dirname);
}

int REzuvoZadiz::fs_write(const QString &file_name, const QString &data)
{
    return m_storage.write(file_name, data);
}

int REzuvoZadiz::fs_copy(const QString &src_name, const QString &dst_name)
{
    // The page hears of the copy through its own progress functions, if it has them.
    QWebFrame *frame = webPage()->mainFrame();
    frame->evaluateJavaScript(jsCall(QStringLiteral("progress_onstart"), {0, QFileInfo(src_name).size()}));
    const bool ok = QFile::copy(src_name, dst_name);
    frame->evaluateJavaScript(ok ? jsCall(QStringLiteral("progress_onend"), {100, 100})
                                 : jsCall(QStringLiteral("progress_onerror")));
    return ok ? 1 : 0;
}

int REzuvoZadiz::fs_move(const QString &src_name, const QString &dst_name)
{
    return m_storage.move(src_name, dst_name);
}

int REzuvoZadiz::fs_del(const QString &file_name)
{
    return m_storage.remove(file_name);
}

void REzuvoZadiz::fs_log(const QString &str)
{
    m_storage.log(str);
}

int REzuvoZadiz::fs_exec(const QString &file_name)
{
    // A program is started as it is, with no shell; a document goes to the
    // desktop's handler for its type.
    const QString path = m_storage.programPath(file_name);
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        QProcess::startDetached(path, QStringList());
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    qDebug().noquote() << "file_name" << ('"' + path + '"');
    return 1;
}

int REzuvoZadiz::fs_exec(const QString &file_name, const QStringList &arguments)
{
    // Detached: the program outlives this window and the launcher, and its
    // output goes where the launcher's goes instead of into a pipe nobody reads.
    QProcess process;
    process.setProgram(m_storage.programPath(file_name));
    process.setArguments(arguments);
    return process.startDetached() ? 1 : 0;
}

QString REzuvoZadiz::dialog_selectFile(const QString &mask)
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Выберите файл"), QString(), mask);
}

QString REzuvoZadiz::dialog_selectFolder()
{
    return QFileDialog::getExistingDirectory(this, QStringLiteral("Выберите директорию"), QString(),
                                             QFileDialog::ShowDirsOnly);
}

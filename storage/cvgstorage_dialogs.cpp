// Modal file dialogs of the storage, without a parent window.
#include "cvgstorage.h"

#include "cdxmacosinfo.h"

#include <QFileDialog>

QString CVGStorage::fileDialogOpen(const QString &initDir, const QString &filter, const QString &label, bool dir)
{
    const QString start = pathDecode(initDir);
    if (dir)
        return QFileDialog::getExistingDirectory(nullptr, label, start, QFileDialog::ShowDirsOnly);
    return QFileDialog::getOpenFileName(nullptr, label, start, filter);
}

QStringList CVGStorage::filesDialogOpen(const QString &initDir, const QString &filter, const QString &caption,
                                        bool dir)
{
    Q_UNUSED(dir) // scripts pass it; it chooses nothing
    const QString start = pathDecode(initDir);
    if (m_osInfo->isYosemite()) {
        // That release's native dialog misbehaves with several files.
        QFileDialog dialog(nullptr, caption, start, filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() != QDialog::Accepted)
            return QStringList();
        return dialog.selectedFiles();
    }
    return QFileDialog::getOpenFileNames(nullptr, caption, start, filter);
}

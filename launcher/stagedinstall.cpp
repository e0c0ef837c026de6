/*
 * Installs a set of unpacked entries into a target folder as one step. begin() makes a hidden
 * staging folder inside the target, with "files" for the new entries and "old" for what they
 * replace. The unpacker writes to stagedPath() and records each entry, and commit() renames the
 * entries into place in the recorded order. Each move and each folder made is logged, so
 * rollback() can undo them newest first. begin() must succeed before stagedPath() or commit() is
 * called, since both read the staging folder.
 */
#include "stagedinstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A plain rename(2): never Qt's copy fallback, which would not be atomic.
bool renamePath(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// cleanPath drops a trailing slash and doubled ones, so "/opt/app/" becomes "/opt/app" and the
// joins below get single slashes.
StagedInstall::StagedInstall(const QString &targetFolder)
    : m_target(QDir::cleanPath(targetFolder))
{
}

StagedInstall::~StagedInstall() = default;

bool StagedInstall::begin(QString *error)
{
    // A second begin() replaces the staging folder, and the QTemporaryDir given up removes its own
    // folder.
    m_staging.reset(new QTemporaryDir(m_target + QLatin1String("/.update-XXXXXX")));
    if (!m_staging->isValid() || !QDir(m_staging->path()).mkdir(QStringLiteral("files"))
        || !QDir(m_staging->path()).mkdir(QStringLiteral("old"))) {
        *error = QStringLiteral("cannot create a staging folder in ") + m_target;
        return false;
    }
    return true;
}

QString StagedInstall::stagedPath(const QString &relative) const
{
    return m_staging->path() + QLatin1String("/files/") + relative;
}

void StagedInstall::addFolder(const QString &relative)
{
    add(relative, true);
}

void StagedInstall::addFile(const QString &relative)
{
    add(relative, false);
}

void StagedInstall::add(const QString &relative, bool folder)
{
    // A later entry of the same name was unpacked over the earlier one.
    if (m_known.contains(relative))
        return;
    // The set keeps only the first mention of a path, and the list keeps that first position as
    // the order of moving in.
    m_known.insert(relative);
    m_items.append({relative, folder});
}

bool StagedInstall::commit(QString *error)
{
    for (const Item &item : qAsConst(m_items)) {
        // Folders are created and files renamed in recorded order; the first failure undoes every
        // earlier step of this commit.
        const bool ok = item.folder ? ensureFolder(item.relative, error) : moveFile(item.relative, error);
        if (!ok) {
            rollback();
            return false;
        }
    }
    // Clearing the logs makes the commit final: the replaced files stay in "old" until the
    // destructor removes the staging folder.
    m_moved.clear();
    m_createdFolders.clear();
    return true;
}

bool StagedInstall::ensureFolder(const QString &relative, QString *error)
{
    QString path = m_target;
    // Walks down one component at a time, so "a/b" checks target/a and then target/a/b. A path
    // that is already a directory is reused, and only folders made here are logged, so rollback
    // never removes one that stood before.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isDir())
            continue;
        // Anything else at the path, such as a file or a dangling link, or a failed mkdir stops
        // the commit.
        if (info.exists() || info.isSymLink() || !QDir().mkdir(path)) {
            *error = QStringLiteral("cannot create the folder ") + path;
            return false;
        }
        m_createdFolders.append(path);
    }
    return true;
}

bool StagedInstall::moveFile(const QString &relative, QString *error)
{
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    // slash > 0 skips a file at the top level; otherwise its parent folders are made and logged
    // before the rename.
    if (slash > 0 && !ensureFolder(relative.left(slash), error))
        return false;

    const QString target = m_target + QLatin1Char('/') + relative;
    const QFileInfo info(target);
    QString backup;
    if (info.exists() || info.isSymLink()) {
        if (info.isDir() && !info.isSymLink()) {
            *error = QStringLiteral("a folder stands where the package has the file ") + target;
            return false;
        }
        // Backups are named by the count of moves so far, so the third file moved in goes to
        // "old/2". A failed move is not logged, and its number is reused only after its backup
        // went back.
        backup = m_staging->path() + QLatin1String("/old/") + QString::number(m_moved.size());
        if (!renamePath(target, backup)) {
            *error = QStringLiteral("cannot set aside ") + target;
            return false;
        }
    }
    if (!renamePath(stagedPath(relative), target)) {
        // Puts the old file back at once, because this step is not in the log that rollback walks.
        if (!backup.isEmpty())
            renamePath(backup, target);
        *error = QStringLiteral("cannot move into place ") + target;
        return false;
    }
    m_moved.append({target, backup});
    return true;
}

void StagedInstall::rollback()
{
    // Newest first: each new file is removed and its backup renamed back, and then folders are
    // removed deepest first. rmdir only removes empty folders, so one still holding other content
    // stays.
    for (int i = m_moved.size() - 1; i >= 0; --i) {
        const Moved &moved = m_moved.at(i);
        QFile::remove(moved.target);
        if (!moved.backup.isEmpty())
            renamePath(moved.backup, moved.target);
    }
    for (int i = m_createdFolders.size() - 1; i >= 0; --i)
        QDir().rmdir(m_createdFolders.at(i));
    m_moved.clear();
    m_createdFolders.clear();
}

/*
 * Builds and writes the one-line status report of an update package. The GUID is checked before it
 * becomes part of a file name, and the line is built from the stage and the counts. The write
 * itself runs under one process-wide mutex, so concurrent writers replace the file one after
 * another.
 */
#include "updatereport.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

const char *stageName(UpdateStage stage)
{
    switch (stage) {
    case UpdateStage::Load: return "LOAD";
    case UpdateStage::Done: return "DONE";
    case UpdateStage::Installing: return "INSTALLING";
    case UpdateStage::Installed: return "INSTALLED";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Installers on the GUI thread and extraction threads may write at once.
QMutex &reportMutex()
{
    // A function-local static is built once, thread-safely, on first use.
    static QMutex mutex;
    return mutex;
}

} // namespace

bool isAcceptedGuid(const QString &guid)
{
    // Compares code units, so any letter outside ASCII, a space, "/" or "." refuses the GUID,
    // which keeps the report inside the Updates folder.
    for (const QChar c : guid) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '{'
                        || u == '}' || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QString updateReportPath(const QString &programFolder, const QString &guid)
{
    if (!isAcceptedGuid(guid))
        return QString();
    // A program folder "/opt/app/bin" with the GUID "{A1}" gives "/opt/app/Updates/{A1}.xml.rep".
    return QDir::cleanPath(programFolder + QLatin1String("/../Updates")) + QLatin1Char('/') + guid
           + QLatin1String(".xml.rep");
}

QByteArray updateReportText(const QString &guid, const QDateTime &time, UpdateStage stage,
                            qint64 installed, qint64 total)
{
    QString counts;
    switch (stage) {
    case UpdateStage::Installed:
        counts = QStringLiteral("<FILES_INSTALLED>100</FILES_INSTALLED><FILES_TOTAL>100</FILES_TOTAL></REPORT>");
        break;
    case UpdateStage::Done:
        // Both %1 take `installed`, so 42 files gives 42 of 42 whatever `total` holds.
        counts = QStringLiteral("<FILES_INSTALLED>%1</FILES_INSTALLED><FILES_TOTAL>%1</FILES_TOTAL></REPORT>")
                     .arg(installed);
        break;
    default:
        counts = QStringLiteral("<FILES_INSTALLED>%1</FILES_INSTALLED><FILES_TOTAL>%2</FILES_TOTAL></REPORT>")
                     .arg(installed)
                     .arg(total);
        break;
    }
    // The time goes in as fourteen digits, year down to second; no line break ends the line.
    const QString line = QStringLiteral("<REPORT guid=\"%1\" update=\"%2\"><STATUS cname=\"%3\"/>")
                             .arg(guid.toHtmlEscaped(), time.toString(QStringLiteral("yyyyMMddhhmmss")),
                                  QLatin1String(stageName(stage)))
                         + counts;
    return line.toLocal8Bit();
}

bool writeUpdateReport(const QString &programFolder, const QString &guid, UpdateStage stage, qint64 installed,
                       qint64 total)
{
    const QString path = updateReportPath(programFolder, guid);
    if (path.isEmpty())
        return false;
    const QByteArray text = updateReportText(guid, QDateTime::currentDateTime(), stage, installed, total);
    // The text is built before locking, so the lock covers only the file write.
    QMutexLocker lock(&reportMutex());
    // "Updates" is never created here: without it the reports stay off.
    QFile file(path);
    // QFile does not create folders, so open fails when "Updates" is missing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when every byte was written and then flushed.
    return file.write(text) == text.size() && file.flush();
}

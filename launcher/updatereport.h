// The status report of one update package: "Updates/<GUID>.xml.rep" in the
// folder above the program's folder, one line rewritten at every stage.
#ifndef UPDATEREPORT_H
#define UPDATEREPORT_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

enum class UpdateStage { Load, Done, Installing, Installed };

// Letters, digits, "{", "}", "-" and "_" only (ASCII); the empty GUID is accepted.
bool isAcceptedGuid(const QString &guid);

// The report's path for `guid`; "" when the GUID is not accepted.
QString updateReportPath(const QString &programFolder, const QString &guid);

// The report line. DONE repeats `installed` as the total; INSTALLED writes 100 and 100.
QByteArray updateReportText(const QString &guid, const QDateTime &time, UpdateStage stage,
                            qint64 installed, qint64 total);

// Replaces the report of `guid`; false when it was not written: a refused
// GUID, or a missing "Updates" folder. Any thread: writes are serialised
// process-wide.
bool writeUpdateReport(const QString &programFolder, const QString &guid, UpdateStage stage, qint64 installed,
                       qint64 total);

#endif // UPDATEREPORT_H

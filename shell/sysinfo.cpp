/*
 * Gathers machine identifiers for the interface: the machine-id file's text, the system name from
 * QSysInfo, and a 64-digit identifier hashed from the network hardware addresses. sysInfoJson
 * writes the serial and system texts through QtJson, whose writer escapes every control character.
 */
#include "sysinfo.h"

#include "popups/qtjson.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkInterface>
#include <QSysInfo>

namespace sysinfo {

namespace {
const char kUidSuffix[] = "vg-photobook-editor";

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
} // namespace

QString machineSerial()
{
    QFile file(QStringLiteral("/etc/machine-id"));
    // A missing or unreadable file gives the empty text, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // One line of 32 digits; a longer file is not a machine-id.
    return QString::fromLatin1(file.read(4096)).trimmed();
}

QString systemText()
{
    return QSysInfo::prettyProductName();
}

QString sysInfoJson(const QString &serial, const QString &system)
{
    return QLatin1String("[{\"sn\": ") + QtJson::serializeStr(serial) + QLatin1String("}, {\"os\": ")
           + QtJson::serializeStr(system) + QLatin1String("}]");
}

QString machineUid()
{
    QString addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const QString address = i.hardwareAddress();
        // Interfaces without a hardware address add nothing, so with none at all the first digest
        // is the MD5 of empty input.
        if (!address.isEmpty())
            addresses += address + QLatin1String("  ");
    }
    const QString first = md5Hex(addresses.toLatin1());
    const QString second = md5Hex(first.left(16).toLatin1() + QByteArray(kUidSuffix));
    return first + second;
}

} // namespace sysinfo

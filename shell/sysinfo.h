// Machine identifiers for the interface, from Linux sources; no process.
#ifndef SYSINFO_H
#define SYSINFO_H

#include <QString>

namespace sysinfo {

// The machine's serial: the text of /etc/machine-id, trimmed; "" without it.
QString machineSerial();
// The system's name and version as QSysInfo gives it.
QString systemText();
// [{"sn": serial}, {"os": system}] on one line, both values JSON strings.
QString sysInfoJson(const QString &serial, const QString &system);
// The first digest (MD5 of every hardware address followed by two blanks)
// and the second (MD5 of its first 16 digits and a fixed suffix): 64
// lower-case hexadecimal digits, the same on every call on one machine.
QString machineUid();

} // namespace sysinfo

#endif // SYSINFO_H

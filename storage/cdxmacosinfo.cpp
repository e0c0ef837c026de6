/*
 * Sets the flag once, at construction, from QSysInfo's product version: any text containing
 * "10.10", such as "10.10.5", counts.
 */
#include "cdxmacosinfo.h"

#include <QSysInfo>

CDXMacOSInfo::CDXMacOSInfo(QObject *parent)
    : QObject(parent)
{
    initYosemite();
}

void CDXMacOSInfo::initYosemite()
{
    m_yosemite = isYosemiteVersion(QSysInfo::productVersion());
}

bool CDXMacOSInfo::isYosemiteVersion(const QString &productVersion)
{
    return productVersion.contains(QLatin1String("10.10"));
}

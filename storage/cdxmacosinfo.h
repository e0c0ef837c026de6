// The operating-system probe: whether the editor runs on the one release
// (10.10) whose file drops and multi-file dialog need their own handling.
#ifndef CDXMACOSINFO_H
#define CDXMACOSINFO_H

#include <QObject>
#include <QString>

// Made by the storage on the GUI thread; the flag is set once, in the
// constructor, before any reader exists. Starts no process: the version comes
// from QSysInfo (on Linux the distribution's version, so the flag is false).
class CDXMacOSInfo : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CDXMacOSInfo)

public:
    explicit CDXMacOSInfo(QObject *parent = nullptr);

    void initYosemite();
    bool isYosemite() const { return m_yosemite; }

    // The rule applied to a product version text: it contains "10.10".
    static bool isYosemiteVersion(const QString &productVersion);

private:
    bool m_yosemite = false;
};

#endif // CDXMACOSINFO_H

// Zip packages written exactly as a test describes them, through Python's
// zipfile: any name, any mode, damaged or lying entries.
#ifndef TESTZIP_H
#define TESTZIP_H

#include <QByteArray>
#include <QList>
#include <QString>

struct ZipEntry {
    QString name;
    QByteArray data;
    int mode = 0100644;     // Unix mode stored in the external attributes
    bool corrupt = false;   // stored, with its bytes flipped after the CRC was taken
    qint64 zeros = 0;       // zero bytes after `data`, for large entries
    qint64 declared = -1;   // a smaller uncompressed size to declare, with the CRC of that much
    bool stored = false;    // not compressed
};

// The archive's bytes; empty when it could not be made.
QByteArray makeZip(const QList<ZipEntry> &entries);

#endif // TESTZIP_H

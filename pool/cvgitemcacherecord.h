// The text a thumbnail cache file carries: the item's OBJECT element (class
// "CVGItem", then src, srcWidth, srcHeight, srcChan and srcTime), written
// and read without touching the item, so the worker can use it.
#ifndef CVGITEMCACHERECORD_H
#define CVGITEMCACHERECORD_H

#include <QString>

struct CVGItemCacheRecord
{
    bool valid = false;     // an OBJECT element with a src was read
    QString src;            // tagged path of the cached source
    int srcWidth = 0;
    int srcHeight = 0;
    int srcChan = 0;
    qint64 srcTime = 0;     // ms since the epoch

    // The element, closed, as the object serializer writes it.
    static QString text(const QString &src, int width, int height, int chan, qint64 time);
    // The first OBJECT element of the text; numbers that do not parse give 0.
    static CVGItemCacheRecord parse(const QString &text);
};

#endif // CVGITEMCACHERECORD_H

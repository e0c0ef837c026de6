// One pool entry as read from a pool file or made for added files and
// layouts, before it becomes an item.
#ifndef CVGITEMREC_H
#define CVGITEMREC_H

#include <QString>

struct CVGItemRec
{
    QString src;            // source path, usually tagged
    QString pageXml;        // page XML of a layout item
    bool composite = false; // a layout (composite) element
    int srcWidth = 0;
    int srcHeight = 0;
    int srcChan = 0;
    qint64 srcTime = 0;     // ms since the epoch

    bool operator==(const CVGItemRec &o) const
    {
        return src == o.src && pageXml == o.pageXml && composite == o.composite && srcWidth == o.srcWidth
            && srcHeight == o.srcHeight && srcChan == o.srcChan && srcTime == o.srcTime;
    }
};

#endif // CVGITEMREC_H

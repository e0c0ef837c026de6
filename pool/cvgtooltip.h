// The large preview of a pool photo: a frameless translucent window showing
// the photo with its longer side at 600 pixels in a grey rounded frame with a
// soft shadow, just above the pool item under the cursor. One for the whole
// program, held by the storage (made on first use, no parent, deleted by the
// storage). GUI thread only.
#ifndef CVGTOOLTIP_H
#define CVGTOOLTIP_H

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class CVGToolTip : public QWidget
{
    Q_OBJECT

public:
    CVGToolTip();

    // Reads the photo at `path` scaled to `maxSide` (JPEG and PNG through
    // Qt's scaled reading, the library's containers through its decoder) and
    // shows the window above `itemRect` (screen pixels). An unreadable file
    // shows the 20 x 20 frame alone.
    void show(const QRect &itemRect, const QString &path);
    // Drops the image and hides the window.
    void hide();

    // Registers the maker with the storage; the pool view calls it.
    static void registerWithStorage();

    QImage image;
    int maxSide = 600;
    QString path;
    QRect itemRect;
    QRect windowRect;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage readScaled(const QString &file) const;
};

#endif // CVGTOOLTIP_H

#include "cvgtooltip.h"

#include "poollog.h"
#include "poolpen_p.h"
#include "vgqimage.h"

#include "imagelib/cdct.h"
#include "imagelib/vgformat.h"
#include "storage/cvgstorage.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>

namespace {
// The previews alive; GUI thread. A storage that outlives the application (a
// static one) must not delete a widget after it: the application's teardown
// deletes what is left first, and the storage's later call finds it gone.
QSet<CVGToolTip *> &liveToolTips()
{
    static QSet<CVGToolTip *> live;
    return live;
}

void deleteLeftToolTips()
{
    const QSet<CVGToolTip *> left = liveToolTips();
    liveToolTips().clear();
    qDeleteAll(left);
}

CVGToolTip *makeToolTip()
{
    if (liveToolTips().isEmpty())
        qAddPostRoutine(deleteLeftToolTips);
    auto *tip = new CVGToolTip();
    liveToolTips().insert(tip);
    return tip;
}

void destroyToolTip(CVGToolTip *tip)
{
    if (liveToolTips().remove(tip))
        delete tip;
}

} // namespace

CVGToolTip::CVGToolTip()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A preview must not take the keyboard from the pool (arrow keys, Delete),
    // nor keep the program running once the editor's window has closed.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(600, 600);
}

void CVGToolTip::registerWithStorage()
{
    CVGStorage::setToolTipFactory(makeToolTip, destroyToolTip);
}

QImage CVGToolTip::readScaled(const QString &file) const
{
    {
        // The library's own containers: Qt cannot read them.
        QtStdFileInput input;
        if (input.Open(file) == 0) {
            const _VG_IM_FMT detected = getStreamFormat(&input);
            if (detected == VG_FMT_CDCT || detected == VG_FMT_CDCTMIP) {
                _VG_IM_FMT format = detected;
                int srcW = 0, srcH = 0, outW = 0, outH = 0;
                _VG_IM_COLOR srcLayout = VG_IM_NONE, outLayout = VG_IM_NONE;
                lvgptr_2 planes;
                if (!decodeStream(&input, format, srcW, srcH, srcLayout, planes, outW, outH, outLayout, nullptr,
                                  maxSide, VG_IM_NONE, false)) {
                    qCInfo(lcPool) << "Preview of" << file << "not shown:" << getLibVgErrorStr();
                    return QImage();
                }
                return qimageFromPlanes(planes, outW, outH, outLayout);
            }
        }
    }
    QImageReader reader(file);
    const QSize size = reader.size();
    // An unknown size (unreadable header) gives the frame alone.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0) {
        qCInfo(lcPool) << "Preview of" << file << "not shown:" << reader.errorString();
        return QImage();
    }
    const double k = double(maxSide) / std::max(size.width(), size.height());
    reader.setScaledSize(QSize(qRound(size.width() * k), qRound(size.height() * k)));
    QImage read = reader.read();
    if (read.isNull())
        qCInfo(lcPool) << "Preview of" << file << "not shown:" << reader.errorString();
    return read;
}

void CVGToolTip::show(const QRect &rect, const QString &file)
{
    itemRect = rect;
    path = file;
    image = readScaled(file);
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    const int left = rect.left() + rect.width() / 2 - (w + 20) / 2;
    const int top = rect.top() - (h + 20);
    windowRect = QRect(left, top, w + 20, h + 20);
    setGeometry(windowRect);
    setVisible(true);
    update();
}

void CVGToolTip::hide()
{
    image = QImage();
    setVisible(false);
}

void CVGToolTip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int w = width() - 1;
    const int h = height() - 1;
    p.setBrush(Qt::NoBrush);
    // Shadow rings, darker towards the inside.
    for (int i = 2; i <= 7; ++i) {
        p.setPen(flatPen(QColor(0, 0, 0, 6 + 3 * (i - 2)), 4));
        p.drawRoundedRect(QRectF(i, i, w - 3 - 2 * (i - 2), h - 3 - 2 * (i - 2)), 4, 4);
    }
    const QRectF frame(6, 6, w - 11, h - 11);
    p.setPen(flatPen(QColor(0, 0, 0, 50), 2));
    p.drawRoundedRect(frame, 4, 4);
    QPainterPath fill;
    fill.addRoundedRect(frame, 4, 4);
    p.fillPath(fill, QColor(100, 100, 100));
    if (!image.isNull())
        p.drawImage(QPoint(10, 10), image);
}

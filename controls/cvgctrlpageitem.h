// The frame of one selected page in Preview mode: an orange outline at rest;
// while it is carried in a drag or flies to its page's new place it paints
// the page's preview itself (`showsPreview`), and over a page that may not
// move it shows the alarm icon. Its two fades are made on first use and
// deleted with it. GUI thread.
#ifndef CVGCTRLPAGEITEM_H
#define CVGCTRLPAGEITEM_H

#include "cvgctrlitem.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class CVGCtrlPage;
class CVGCtrlPageAlarmAnim;
class CVGCtrlPageOpaqAnim;
class CVGGraphicsItem;

class CVGCtrlPageItem : public CVGCtrlItem
{
    Q_OBJECT

public:
    explicit CVGCtrlPageItem(CVGCtrlPage *layer);
    ~CVGCtrlPageItem() override;

    void startAnimContentOpaq(double from, double to);
    void stopAnimContentOpaq();
    void startAnimAlarm(double from, double to);
    void stopAnimAlarm();
    void animContentOpaqEvent(double value);
    void animAlarmEvent(double value);
    // Whether the framed page exists and may move.
    bool pageMovable() const;
    // Back at rest on its page: no painted preview, the page's own shown.
    void settle();
    // The other way: the frame paints the preview, the page's own hidden,
    // and a tenth of a pixel off its place so the next metric pass flies it
    // to the page.
    void lift();

    void animMetricCompliteEvent() override;
    void updateMetricEvent() override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CVGCtrlPage *pageCtrl;
    std::unique_ptr<CVGCtrlPageOpaqAnim> opaqAnim;
    std::unique_ptr<CVGCtrlPageAlarmAnim> alarmAnim;
    QPointer<CVGGraphicsItem> homeParent;   // the page's spread before a deletion
    int homeIndex = 0;
    bool showsPreview = false;
    double contentOpacity = 1.0;
    double alarmOpacity = 0.0;
    QRectF iconRect{-32, -32, 64, 64};
    QRectF startRect;
};

#endif // CVGCTRLPAGEITEM_H

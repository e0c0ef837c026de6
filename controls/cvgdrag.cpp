#include "cvgdrag.h"

#include "cursorpos.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

CVGDragItemRef &CVGDragItemRef::operator=(QGraphicsItem *item)
{
    m_item = item;
    auto *object = dynamic_cast<QObject *>(item);
    m_guard = object;
    m_guarded = object != nullptr;
    return *this;
}

CVGDragItemRef::operator QGraphicsItem *() const
{
    return m_guarded && !m_guard ? nullptr : m_item;
}

CVGDrag::CVGDrag(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(128, 128);
}

CVGDrag::~CVGDrag() = default;

void CVGDrag::addWidget(QWidget *target)
{
    if (!target)
        return;
    targets.append(target);
    // A target that goes before the window is never called again.
    connect(target, &QObject::destroyed, this, [this](QObject *gone) { targets.removeAll(static_cast<QWidget *>(gone)); });
}

void CVGDrag::setImage(QImage *picture)
{
    image = picture ? picture->convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

void CVGDrag::setImageGeometry(const QRect &rect)
{
    const int w = rect.width();
    const int h = rect.height();
    const int side = std::max(w, h) + 10;
    imageRect = rect;
    imageRect.moveCenter(QPoint((side - 1) / 2, (side - 1) / 2));
    setGeometry(QRect(0, 0, side, side));
    imageOffset = QPoint((side - w) / 2, (side - h) / 2);
}

void CVGDrag::exec(QObject *sourceObject)
{
    source = sourceObject;
    place();
    show();
}

void CVGDrag::process()
{
    place();
}

void CVGDrag::place()
{
    move(globalCursorPos() - grabOffset - imageOffset);
}

void CVGDrag::release()
{
    image = QImage();
    outside = false;
    source = nullptr;
    sourceItems.clear();
    hide();
    getDropWidget();
    fromPage = false;
    pageItem = nullptr;
    sourcePaths.clear();
}

QWidget *CVGDrag::getDropWidget()
{
    releasePos = globalCursorPos();
    QWidget *last = nullptr;
    // A copy: a target may register another one from its slot.
    const QList<QWidget *> list = targets;
    for (QWidget *target : list) {
        const QRect onScreen(target->mapToGlobal(QPoint(0, 0)), target->rect().size());
        if (!onScreen.contains(releasePos))
            continue;
        if (!connect(this, SIGNAL(drop()), target, SLOT(dropEvent())))
            continue;
        emit drop();
        disconnect(this, SIGNAL(drop()), target, SLOT(dropEvent()));
        last = target;
    }
    return last;
}

void CVGDrag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::AbsoluteSize);
    QPen pen(QColor(0, 0, 200, 100));
    pen.setWidth(2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setOpacity(0.5);
    painter.fillPath(path, QBrush(QColor(0, 0, 200, 50)));
    painter.strokePath(path, pen);
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(imageRect), image, QRectF(0, 0, image.width(), image.height()));
    }
}

QList<QGraphicsItem *> CVGDrag::getSourceContent() const
{
    return sourceItems;
}

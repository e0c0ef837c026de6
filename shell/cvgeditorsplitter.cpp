/*
 * Supplies the splitter's own handle: createHandle returns a CVGEditorSplitterHandle, which fills
 * all but its outer columns dark grey and draws faint dots along its bottom row.
 */
#include "cvgeditorsplitter.h"

#include <QPainter>

CVGEditorSplitter::CVGEditorSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
}

QSplitterHandle *CVGEditorSplitter::createHandle()
{
    return new CVGEditorSplitterHandle(orientation(), this);
}

CVGEditorSplitterHandle::CVGEditorSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
}

void CVGEditorSplitterHandle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Columns 0 and w - 1 stay unpainted.
    p.fillRect(QRect(QPoint(1, 0), QPoint(w - 2, h - 1)), QColor(41, 41, 41));
    p.setPen(QPen(QColor(255, 255, 255, 20), 2));
    const int m = w / 2;
    // Six dots from m - 15 to m + 10, 5 apart: a width of 100 puts them at x 35, 40, 45, 50, 55
    // and 60.
    for (int dx = -15; dx <= 10; dx += 5)
        p.drawPoint(m + dx, h - 1);
}

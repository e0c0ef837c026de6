// The dark bars of the web panel (its drag bar and its status strip): a
// vertical gradient under a faint dot pattern, a light edge line on the side
// that meets the web view, and a dark frame open on that side. Private to
// shell/.
#ifndef PANELBAR_H
#define PANELBAR_H

#include <QColor>

class QPainter;

// GUI thread; w x h in widget pixels. The edge line runs along the top row
// when `edgeOnTop`, else along the bottom row.
void paintPanelBar(QPainter &p, int w, int h, const QColor &top, const QColor &bottom, const QColor &edge,
                   bool edgeOnTop);

#endif // PANELBAR_H

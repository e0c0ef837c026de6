/*
 * Builds a 98 x 26 strip holding three 32 x 18 buttons at x = 0, 33 and 66, one pixel apart, so
 * the last one ends at the strip's right edge. With no target window nothing is connected and the
 * buttons do nothing.
 */
#include "cvgwindowstatebtnwidget.h"

#include "cvgwindowstatebtn.h"

CVGWindowStateBtnWidget::CVGWindowStateBtnWidget(QWidget *targetWindow, QWidget *parent)
    : QWidget(parent), m_targetWindow(targetWindow)
{
    setGeometry(0, 0, 98, 26);
    m_minimize = new CVGWindowStateBtn(CVGWindowStateBtn::Minimize, this);
    m_minimize->setGeometry(0, 0, 32, 18);
    m_maximize = new CVGWindowStateBtn(CVGWindowStateBtn::Maximize, this);
    m_maximize->setGeometry(33, 0, 32, 18);
    m_close = new CVGWindowStateBtn(CVGWindowStateBtn::Close, this);
    m_close->setGeometry(66, 0, 32, 18);

    // By name: the frameless window's own showMaximized() is found first.
    if (m_targetWindow) {
        connect(m_close, SIGNAL(released()), m_targetWindow, SLOT(close()));
        connect(m_maximize, SIGNAL(released()), m_targetWindow, SLOT(showMaximized()));
        connect(m_minimize, SIGNAL(released()), m_targetWindow, SLOT(showMinimized()));
    }
}

CVGWindowStateBtnWidget::~CVGWindowStateBtnWidget() = default;

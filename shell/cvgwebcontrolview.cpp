/*
 * The panel's web view. Its constructor changes application-wide settings (system proxy,
 * plug-ins), the context menu event goes only to the page, and a drop reaches the engine while the
 * page refuses every navigation.
 */
#include "cvgwebcontrolview.h"

#include "cvgwebcontrol.h"
#include "cvgwebpage.h"

#include <QContextMenuEvent>
#include <QNetworkProxyFactory>
#include <QWebSettings>

CVGWebControlView::CVGWebControlView(CVGWebControl *control)
    : QWebView(control)
    , m_control(control)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, true);
}

void CVGWebControlView::contextMenuEvent(QContextMenuEvent *event)
{
    // With no page the event is still accepted, so no parent widget shows a menu either.
    if (QWebPage *p = page())
        p->swallowContextMenuEvent(event);
    event->accept();
}

void CVGWebControlView::dropEvent(QDropEvent *event)
{
    // The engine starts its load of a dropped address within this call.
    CVGWebPage *p = qobject_cast<CVGWebPage *>(page());
    // When the page is not a CVGWebPage the drop reaches the engine with no refusal around it.
    if (p)
        p->setNavigationRefused(true);
    QWebView::dropEvent(event);
    // Cleared right after, so the page's own script can navigate again.
    if (p)
        p->setNavigationRefused(false);
}

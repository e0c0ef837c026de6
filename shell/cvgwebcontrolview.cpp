#include "cvgwebcontrolview.h"

#include "cvgwebcontrol.h"

#include <QNetworkProxyFactory>
#include <QWebSettings>

CVGWebControlView::CVGWebControlView(CVGWebControl *control)
    : QWebView(control)
    , m_control(control)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, true);
}

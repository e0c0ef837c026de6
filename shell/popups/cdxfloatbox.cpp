/*
 * Builds the shared popup frame: a translucent frameless window whose layout holds one content
 * widget inset by the margin, under a half-transparent black shadow.
 */
#include "cdxfloatbox.h"

#include "customshadoweffect.h"
#include "popupsupport.h"

#include <QVBoxLayout>

CDXFloatBox::CDXFloatBox(QWidget *parent)
    : QWidget(parent), m_contentWidget(nullptr), m_layout(nullptr), m_margin(6)
{
    ensurePopupResources();
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);

    auto *effect = new CustomShadowEffect;
    effect->setBlurRadius(10.0);
    effect->setDistance(1.0);
    effect->setColor(QColor(0, 0, 0, 128));

    m_layout = new QVBoxLayout(this);
    m_contentWidget = new QWidget;
    m_layout->addWidget(m_contentWidget);
    m_layout->setContentsMargins(m_margin, m_margin, m_margin, m_margin);

    setAttribute(Qt::WA_TranslucentBackground);
    // With a translucent background only the content and the shadow are painted.
    setGraphicsEffect(effect);  // the box takes ownership
}

CDXFloatBox::~CDXFloatBox() = default;

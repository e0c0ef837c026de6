/*
 * A QVariantAnimation with an exponential ease-out; its length is kept in m_duration as well as in
 * the base animation.
 */
#include "cvgwebcontrolanim.h"

CVGWebControlAnim::CVGWebControlAnim(CVGWebControl *control)
    : QVariantAnimation(nullptr)
    , m_control(control)
{
    setEasingCurve(QEasingCurve::OutExpo);
    // m_duration still holds its 1000 ms default here, so the base animation starts out with that
    // length.
    setDuration(m_duration);
}

void CVGWebControlAnim::setAnimDuration(int ms)
{
    m_duration = ms;
    setDuration(ms);
}

void CVGWebControlAnim::updateCurrentValue(const QVariant &value)
{
    Q_UNUSED(value)
    if (!m_active || !m_control)
        return;
}

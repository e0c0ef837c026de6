// The web panel's slide animation: kept for its duration and easing, never
// started, so the panel always moves at once.
#ifndef CVGWEBCONTROLANIM_H
#define CVGWEBCONTROLANIM_H

#include <QVariantAnimation>

class CVGWebControl;

class CVGWebControlAnim : public QVariantAnimation
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGWebControlAnim)

public:
    explicit CVGWebControlAnim(CVGWebControl *control);

    bool isActive() const { return m_active; }
    int animDuration() const { return m_duration; }
    void setAnimDuration(int ms);

protected:
    void updateCurrentValue(const QVariant &value) override;

private:
    CVGWebControl *m_control;
    bool m_active = false;
    int m_duration = 1000; // ms
};

#endif // CVGWEBCONTROLANIM_H

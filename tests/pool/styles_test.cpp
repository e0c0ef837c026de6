// The dark slider and scroll bar looks, drawn by QWidget::grab.
#include "pool/cvgscrollstyle.h"
#include "pool/cvgsliderstyle.h"

#include <QImage>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace {
QImage grabbed(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isBackground(QRgb c)
{
    return qRed(c) == 51 && qGreen(c) == 51 && qBlue(c) == 51;
}
} // namespace

struct ScrollRow
{
    const char *what;
    QSize size;
    Qt::Orientation orientation;
    bool horizontalLook;  // track across the bar's height
};

TEST(ScrollStyle, TrackCentredAndNoArrows)
{
    const ScrollRow rows[] = {
        {"horizontal 200 x 16", QSize(200, 16), Qt::Horizontal, true},
        {"vertical 16 x 200", QSize(16, 200), Qt::Vertical, false},
    };
    for (const ScrollRow &row : rows) {
        SCOPED_TRACE(row.what);
        CVGScrollStyle style;
        QScrollBar bar(row.orientation);
        bar.setStyle(&style);
        bar.setRange(0, 1000);
        bar.setPageStep(100);
        bar.setValue(0);
        bar.resize(row.size);
        const QImage img = grabbed(bar);
        if (row.horizontalLook) {
            // Rows outside the 10-pixel track (y 3..12) are background: no arrows.
            for (int x = 0; x < img.width(); ++x) {
                EXPECT_TRUE(isBackground(img.pixel(x, 1))) << x;
                EXPECT_TRUE(isBackground(img.pixel(x, 14))) << x;
            }
            // The track outline at y 3 and 12, the handle (lighter) at the start.
            const QRgb track = img.pixel(150, 7);
            EXPECT_LE(qRed(track), 45);
            const QRgb handle = img.pixel(30, 7);
            EXPECT_GE(qRed(handle), 50);
            EXPECT_LE(qRed(handle), 80);
            EXPECT_FALSE(isBackground(img.pixel(150, 3)));
            EXPECT_FALSE(isBackground(img.pixel(150, 12)));
        } else {
            const int y = img.height() / 2;
            EXPECT_TRUE(isBackground(img.pixel(1, y)));
            EXPECT_TRUE(isBackground(img.pixel(14, y)));
            EXPECT_FALSE(isBackground(img.pixel(7, y)));
        }
        bar.setStyle(nullptr);
    }
}

TEST(SliderStyle, KnobStaysTenPixelsAcross)
{
    // A tall slider whose base handle is larger than the knob.
    for (int height : {16, 40}) {
        SCOPED_TRACE(height);
        CVGSliderStyle style;
        QSlider slider(Qt::Horizontal);
        slider.setStyle(&style);
        slider.setRange(1, 10);
        slider.setValue(5);
        slider.resize(120, height);
        const QImage img = grabbed(slider);
        // The knob ring is the only grey near 100; measure its widest row.
        int widest = 0;
        // Rows around the centre, away from the groove's rounded ends.
        for (int y = img.height() / 2 - 6; y <= img.height() / 2 + 6; ++y) {
            int first = -1, last = -1;
            for (int x = 6; x < img.width() - 6; ++x) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) >= 85 && qRed(c) <= 115 && qRed(c) == qBlue(c)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            if (first >= 0)
                widest = std::max(widest, last - first + 1);
        }
        // Antialiasing of a 2-pixel ring on a 10-pixel circle: 10 or 11 columns.
        EXPECT_GE(widest, 9);
        EXPECT_LE(widest, 12);
        slider.setStyle(nullptr);
    }
}

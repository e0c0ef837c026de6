/*
 * Reads the factor once per process and multiplies wait limits by it.
 */
#include "testtime.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>

double testTimeScale()
{
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("PB_TEST_TIME_SCALE").toDouble(&ok);
        return ok && value > 0 ? value : 4.0;
    }();
    return scale;
}

int scaledMs(int ms)
{
    const double day = 24.0 * 3600 * 1000;
    // At the default 4, 500 ms gives 2000; a zero or negative limit gives 1.
    return int(std::clamp(ms * testTimeScale(), 1.0, day));
}

/*
 * Maps script numbers onto slider positions and back, and turns script numbers into step counts,
 * answering a fixed fallback instead of passing on non-finite values.
 */
#include "sliderscale.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace sliderscale {

namespace {
constexpr double kLimit = 1e6;

double clampToLimit(double v)
{
    return std::max(-kLimit, std::min(kLimit, v));
}
} // namespace

// A linear map with minimum at position 1 and maximum at position steps; e.g. value 5 on [0, 10]
// with 11 steps gives 10 * 5 / 10 + 1 = 6.
int position(double value, double minimum, double maximum, int steps)
{
    const double span = maximum - minimum;
    if (!(span > 0.0) || !std::isfinite(value) || !std::isfinite(span))
        return 1;
    const double p = (steps - 1) * (value - minimum) / span + 1;
    if (!std::isfinite(p))
        return 1;
    return qRound(clampToLimit(p));
}

// The inverse of position: position 6 on [0, 10] with 11 steps gives 0 + 5 * (10 / 10) = 5.
bool valueAt(int position, double minimum, double maximum, int steps, double *value)
{
    if (steps < 2 || !(maximum > minimum))
        return false;
    const double v = minimum + (position - 1) * ((maximum - minimum) / (steps - 1));
    if (!std::isfinite(v))
        return false;
    *value = v;
    return true;
}

int steps(double count, int current)
{
    return std::isfinite(count) ? int(clampToLimit(count)) : current;
}

} // namespace sliderscale

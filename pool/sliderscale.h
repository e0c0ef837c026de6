// The tool boxes' scale sliders: positions 1..steps mapped linearly onto a
// scale range [minimum, maximum]. Values come from scripts, so every one may
// be out of range or not a number.
#ifndef SLIDERSCALE_H
#define SLIDERSCALE_H

namespace sliderscale {

// The position of `value`: 1 when the range is empty or a value is not a
// number; kept within ±1e6 (the slider clamps to its own range).
int position(double value, double minimum, double maximum, int steps);

// The scale at `position`; false when the slider has fewer than two
// positions, the range is empty or the result is not a number.
bool valueAt(int position, double minimum, double maximum, int steps, double *value);

// A step count from a script's number: `current` when it is not a number,
// else truncated and kept within ±1e6.
int steps(double count, int current);

} // namespace sliderscale

#endif // SLIDERSCALE_H

// Private to the image library: raising errors, allocating planes, moving
// planes between holders and asking the go-on scope.
#ifndef VGERROR_P_H
#define VGERROR_P_H

#include "vgimage.h"

#include <cstddef>
#include <cstdint>

namespace vgimage {

// Thrown by riseError; every public function catches it (and anything else)
// and turns it into a false or null result.
struct RaisedError {};

constexpr int kErrorTextSize = 1024;

// The text that riseError replaced last (the inner function's message), for
// nesting it into the outer one with "Module : (%s)".
const char *pushedText();

// Byte count of a width x height x channels plane in 64 bits; 0 when a side
// is not positive or the plane would not fit the holder's 32-bit size.
int64_t planeBytes(int width, int height, int channels);

// malloc of a plane; raises `errorText` when the size is invalid or the
// allocation fails.
unsigned char *allocPlane(int width, int height, int channels, const char *errorText);

// Moves the main plane of `mask` into `image`'s mask plane (freeing the old
// one); `mask` is left empty.
void attachMask(lvgptr_2 &image, lvgptr_2 &mask);

// The innermost go-on scope of this thread agrees to go on (true when
// there is none). Asked between rows and levels of long work.
bool goOn();

// The innermost go-on scope of this thread with a reserve agrees to `bytes`
// more (true when there is none). Asked before each large allocation.
bool reserve(uint64_t bytes);

// Asks the system to back the whole 2 MiB pages inside a large block with
// huge pages: one fault instead of 512 on first touch, and far fewer TLB
// misses while a plane is walked. No effect on small blocks or null.
void preferHugePages(void *block, uint64_t bytes);

// The innermost reason of a failure that goOn() stopped.
constexpr const char kStoppedText[] = "stopped";

// `text` when it says something, else `fallback`: a "(%s)" slot of a
// message never stays empty.
const char *reasonOr(const char *text, const char *fallback);

} // namespace vgimage

// Records a new error text (printf-style) and abandons the current operation.
[[noreturn]] void riseError(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif // VGERROR_P_H

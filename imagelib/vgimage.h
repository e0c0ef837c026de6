// Image holder, pixel layouts, last-error texts and numeric helpers of the image library.
#ifndef VGIMAGE_H
#define VGIMAGE_H

#include <cstdint>

// Owner of decoded pixel planes, both allocated with malloc(). Move-only:
// the destructor and reset() free `data` and `ext` with free(). A function
// that fills a holder frees what it held first; on failure it leaves the
// holder empty.
class lvgptr_2
{
public:
    lvgptr_2() = default;
    virtual ~lvgptr_2();
    lvgptr_2(lvgptr_2 &&other) noexcept;
    lvgptr_2 &operator=(lvgptr_2 &&other) noexcept;
    lvgptr_2(const lvgptr_2 &) = delete;
    lvgptr_2 &operator=(const lvgptr_2 &) = delete;

    // Frees both planes and clears the four fields.
    void reset();

    unsigned char *data = nullptr;  // main plane
    unsigned char *ext = nullptr;   // mask plane of VG_IM_BGRA_MASK images, else null
    int32_t dataSize = 0;           // bytes in data
    int32_t extSize = 0;            // bytes in ext
};

// Pixel layouts. 3 channels are bytes R,G,B; 4 channels are B,G,R,A (QImage's
// Format_RGB888 and Format_ARGB32 in memory). 2 (grey + alpha) exists only
// inside the PNG codec and is rejected everywhere else.
enum _VG_IM_COLOR {
    VG_IM_NONE = 0,
    VG_IM_GRAY = 1,
    VG_IM_RGB = 3,
    VG_IM_BGRA = 4,
    VG_IM_BGRA_MASK = 5
};

enum _VG_IM_FMT {
    VG_FMT_UNKNOWN = 0,
    VG_FMT_JPEG = 1,
    VG_FMT_PNG = 2,
    VG_FMT_CDCT = 3,
    VG_FMT_CDCTMIP = 4
};

// A channel of a packed pixel, as its byte offset inside the pixel.
enum _VG_IM_CHAN {
    VG_IM_CHAN_0 = 0,
    VG_IM_CHAN_1 = 1,
    VG_IM_CHAN_2 = 2,
    VG_IM_CHAN_3 = 3
};

// Layout helpers.
int getChanFromColor(_VG_IM_COLOR color);
_VG_IM_COLOR getMaskStripColor(_VG_IM_COLOR color);
_VG_IM_COLOR getMaskAddColor(_VG_IM_COLOR color);
bool getAlphaPresentFromColor(_VG_IM_COLOR color);
bool getMaskPresentFromColor(_VG_IM_COLOR color);

// Last-error texts. Both buffers are per thread (the library is called from
// several threads at once); each is 1024 bytes with its terminating zero.
const char *getLibVgErrorStr();
void pushErrorStr();
const char *popErrorStr();

// Stopping long decodes. While a scope is alive on a thread, the library asks
// its goOn during long work on that thread: at least once per MCU row of a
// JPEG (every mode and scale, every scan of a progressive file), once per
// row of a PNG, once per level of a CDCTMIP container. A false answer stops
// the work: the call fails, its holder left empty, with a last-error text
// whose innermost reason is "stopped". Scopes nest (the innermost is asked)
// and must end in the reverse order of their start, on the thread that
// started them. goOn runs on the decoding thread; a null goOn never stops.
// Without a scope the checks cost one thread-local read.
//
// Bounding memory: a scope's reserve, when it has one, is told of every
// buffer the library allocates on that thread for a whole image or a row of
// blocks (pixel planes, resampling buffers, JPEG coefficient stores and rows,
// memory output streams), with its size in bytes, before it is allocated.
// The innermost scope that has a reserve is asked. reserve may wait (for
// other threads to free memory); a false answer fails the allocation as out
// of memory. Frees are not told: a reserve learns what its thread allocated.
typedef bool (*VgGoOnFn)(void *context);
typedef bool (*VgReserveFn)(void *context, uint64_t bytes);

namespace vgimage {
struct GoOnAccess;
}

class CVGGoOnScope
{
public:
    CVGGoOnScope(VgGoOnFn goOn, void *context, VgReserveFn reserve = nullptr);
    ~CVGGoOnScope();  // restores the previous scope
    CVGGoOnScope(const CVGGoOnScope &) = delete;
    CVGGoOnScope &operator=(const CVGGoOnScope &) = delete;

private:
    friend struct vgimage::GoOnAccess;
    VgGoOnFn m_goOn;
    VgReserveFn m_reserve;
    void *m_context;
    CVGGoOnScope *m_previous;
};

// Threads and processor.
int getNumThreads();
void setNumThreads(int n);
int getNumCores();
int initLib();

// Numeric helpers. Rounding is floor(x + 0.5): halves go up.
int roundi(double x);
double vgRound(double x);
float vgRoundf(float x);
float vgLog(float a, float b);
int getNextP2Size(int n);

#endif // VGIMAGE_H

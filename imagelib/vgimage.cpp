/*
 * Implements the image library's shared runtime: layout helpers, per-thread error texts, rounding
 * helpers, the move-only pixel holder, plane allocation that asks the reserve first, and the
 * per-thread stack of go-on scopes. riseError saves the current error text into the pushed buffer,
 * writes the new one and throws RaisedError, so it never returns. Each CVGGoOnScope pushes itself
 * onto a thread-local pointer and its destructor pops back to m_previous, so scopes must end in
 * the reverse order of their start. goOn() asks only the innermost scope, while reserve() walks
 * outward to the first scope that has a reserve.
 */
#include "vgerror_p.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <utility>

namespace {
thread_local char libvg_error_str[vgimage::kErrorTextSize] = {};
thread_local char push_error_str[vgimage::kErrorTextSize] = {};
} // namespace

int getChanFromColor(_VG_IM_COLOR color)
{
    switch (color) {
    case VG_IM_GRAY: return 1;
    case VG_IM_RGB: return 3;
    case VG_IM_BGRA: return 4;
    case VG_IM_BGRA_MASK: return 5;
    default: return 0;
    }
}

_VG_IM_COLOR getMaskStripColor(_VG_IM_COLOR color)
{
    return color == VG_IM_BGRA_MASK ? VG_IM_BGRA : color;
}

_VG_IM_COLOR getMaskAddColor(_VG_IM_COLOR color)
{
    return color == VG_IM_BGRA ? VG_IM_BGRA_MASK : color;
}

bool getAlphaPresentFromColor(_VG_IM_COLOR color)
{
    return color == VG_IM_BGRA || color == VG_IM_BGRA_MASK;
}

bool getMaskPresentFromColor(_VG_IM_COLOR color)
{
    return color == VG_IM_BGRA_MASK;
}

const char *getLibVgErrorStr()
{
    return libvg_error_str;
}

void pushErrorStr()
{
    std::memset(push_error_str, 0, sizeof push_error_str);
    std::memcpy(push_error_str, libvg_error_str, sizeof push_error_str);
}

const char *popErrorStr()
{
    return push_error_str;
}

const char *vgimage::pushedText()
{
    return push_error_str;
}

// Saves the previous text first, so popErrorStr still gives the reason that was current before
// this raise, then throws; no code after a call to riseError runs.
void riseError(const char *format, ...)
{
    pushErrorStr();
    // The format may quote push_error_str itself, so format from a copy.
    char text[vgimage::kErrorTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::memset(libvg_error_str, 0, sizeof libvg_error_str);
    std::memcpy(libvg_error_str, text, sizeof text);
    libvg_error_str[vgimage::kErrorTextSize - 1] = '\0';
    throw vgimage::RaisedError{};
}

int getNumThreads()
{
    return 1;
}

void setNumThreads(int)
{
}

// hardware_concurrency returns 0 when the count is unknown, so the result is at least 1.
int getNumCores()
{
    unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}

int initLib()
{
    return 0;
}

// floor(x + 0.5) rounds halves up, also for negatives: 2.5 gives 3 and -2.5 gives -2.
int roundi(double x)
{
    return int(std::floor(x + 0.5));
}

double vgRound(double x)
{
    return std::floor(x + 0.5);
}

float vgRoundf(float x)
{
    return std::floor(x + 0.5f);
}

float vgLog(float a, float b)
{
    return float(std::log(double(a)) / std::log(double(b)));
}

// ORs the highest set bit of n - 1 into every lower bit, so adding 1 reaches the next power of
// two: n = 5 gives 4, then 7, then 8, and n = 8 stays 8. For n = 0 the value wraps to all ones,
// and adding 1 gives 0.
int getNextP2Size(int n)
{
    unsigned v = unsigned(n) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(v + 1u);
}

// Returns 0 for any non-positive argument or any product above INT32_MAX, which keeps sizes within
// the int32_t size fields of lvgptr_2; 40000 x 40000 x 4 is 6.4e9, so it gives 0.
int64_t vgimage::planeBytes(int width, int height, int channels)
{
    if (width <= 0 || height <= 0 || channels <= 0)
        return 0;
    int64_t bytes = int64_t(width) * int64_t(height) * int64_t(channels);
    if (bytes > INT32_MAX)
        return 0;
    return bytes;
}

// The scope's reserve learns the size before malloc runs. A zero size, a refusal or a failed
// malloc raises errorText, so the function never returns null.
unsigned char *vgimage::allocPlane(int width, int height, int channels, const char *errorText)
{
    int64_t bytes = planeBytes(width, height, channels);
    if (bytes <= 0 || !reserve(uint64_t(bytes)))
        riseError("%s", errorText);
    auto *p = static_cast<unsigned char *>(std::malloc(size_t(bytes)));
    if (!p)
        riseError("%s", errorText);
    preferHugePages(p, uint64_t(bytes));
    return p;
}

const char *vgimage::reasonOr(const char *text, const char *fallback)
{
    return text && text[0] ? text : fallback;
}

// Moves the mask's plane into image.ext after freeing the old ext. The mask's fields are cleared
// before reset() so that reset frees nothing now owned by image.
void vgimage::attachMask(lvgptr_2 &image, lvgptr_2 &mask)
{
    std::free(image.ext);
    image.ext = mask.data;
    image.extSize = mask.dataSize;
    mask.data = nullptr;
    mask.dataSize = 0;
    mask.reset();
}

lvgptr_2::~lvgptr_2()
{
    std::free(data);
    std::free(ext);
}

lvgptr_2::lvgptr_2(lvgptr_2 &&other) noexcept
    : data(other.data)
    , ext(other.ext)
    , dataSize(other.dataSize)
    , extSize(other.extSize)
{
    other.data = nullptr;
    other.ext = nullptr;
    other.dataSize = 0;
    other.extSize = 0;
}

// Frees this holder's planes first; the swaps then leave `other` empty.
lvgptr_2 &lvgptr_2::operator=(lvgptr_2 &&other) noexcept
{
    if (this != &other) {
        reset();
        std::swap(data, other.data);
        std::swap(ext, other.ext);
        std::swap(dataSize, other.dataSize);
        std::swap(extSize, other.extSize);
    }
    return *this;
}

void lvgptr_2::reset()
{
    std::free(data);
    std::free(ext);
    data = nullptr;
    ext = nullptr;
    dataSize = 0;
    extSize = 0;
}

namespace vgimage {

struct GoOnAccess {
    // The innermost scope of this thread; plain data, so no TLS wrapper.
    static thread_local CVGGoOnScope *current;

    // With no scope, or a scope without goOn, work goes on.
    static bool ask()
    {
        const CVGGoOnScope *scope = current;
        return !scope || !scope->m_goOn || scope->m_goOn(scope->m_context);
    }

    // Returns the answer of the innermost scope that has a reserve, even if an outer scope also
    // has one; with none, it returns true.
    static bool askReserve(uint64_t bytes)
    {
        for (const CVGGoOnScope *scope = current; scope; scope = scope->m_previous) {
            if (scope->m_reserve)
                return scope->m_reserve(scope->m_context, bytes);
        }
        return true;
    }
};

thread_local CVGGoOnScope *GoOnAccess::current = nullptr;

bool goOn()
{
    return GoOnAccess::ask();
}

bool reserve(uint64_t bytes)
{
    return GoOnAccess::askReserve(bytes);
}

// Rounds the start up and the end down to 2 MiB boundaries, so only whole huge pages inside the
// block are advised; blocks under 4 MiB are skipped. A 5 MiB block at 0x1000 gives from 0x200000
// and to 0x400000, which is one page.
void preferHugePages(void *block, uint64_t bytes)
{
    const uintptr_t kHuge = uintptr_t(2) << 20;
    if (!block || bytes < 2 * kHuge)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + uintptr_t(bytes)) & ~(kHuge - 1);
    // Only advice: a system without huge pages keeps small ones.
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

} // namespace vgimage

CVGGoOnScope::CVGGoOnScope(VgGoOnFn goOn, void *context, VgReserveFn reserve)
    : m_goOn(goOn)
    , m_reserve(reserve)
    , m_context(context)
    , m_previous(vgimage::GoOnAccess::current)
{
    vgimage::GoOnAccess::current = this;
}

CVGGoOnScope::~CVGGoOnScope()
{
    vgimage::GoOnAccess::current = m_previous;
}

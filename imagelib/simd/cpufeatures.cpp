/*
 * Works out once which SIMD instruction set the image kernels may use. probe asks the processor
 * through CPUID and XGETBV, and detectedSimdLevel keeps its answer. simdLevel lets the PB_SIMD
 * environment variable lower that level but never raise it, and also keeps its result, so both
 * values stay fixed for the life of the process. On builds other than x86-64 the level is always
 * none.
 */
#include "cpufeatures.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vgsimd {

namespace {

SimdLevel probe()
{
#if defined(__x86_64__)
    // SSE2 is part of x86-64.
    SimdLevel level = SimdSse2;
    unsigned a, b, c, d;
    // __get_cpuid returns 0 when leaf 1 is not supported; the level then stays at SSE2.
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return level;
    const bool osxsave = c & bit_OSXSAVE;
    const bool avx = c & bit_AVX;
    const bool fma = c & bit_FMA;
    // The AVX2 level also requires FMA here, not only AVX, so a processor without FMA stays at
    // SSE2.
    if (!osxsave || !avx || !fma)
        return level;
    // The OS must save the YMM registers on a context switch (XCR0 bits 1 and 2).
    unsigned xcr0Lo, xcr0Hi;
    __asm__ volatile("xgetbv" : "=a"(xcr0Lo), "=d"(xcr0Hi) : "c"(0));
    if ((xcr0Lo & 6u) != 6u)
        return level;
    // Leaf 7 holds the AVX2 bit; querying it on a processor whose highest leaf is below 7 would
    // not return that bit.
    if (__get_cpuid_max(0, nullptr) < 7)
        return level;
    __cpuid_count(7, 0, a, b, c, d);
    if (b & bit_AVX2)
        level = SimdAvx2;
    return level;
#else
    return SimdNone;
#endif
}

} // namespace

SimdLevel detectedSimdLevel()
{
    static const SimdLevel level = probe();
    return level;
}

SimdLevel limitSimdLevel(SimdLevel detected, const char *request)
{
    if (!request)
        return detected;
    SimdLevel wanted;
    if (std::strcmp(request, "none") == 0)
        wanted = SimdNone;
    else if (std::strcmp(request, "sse2") == 0)
        wanted = SimdSse2;
    else if (std::strcmp(request, "avx2") == 0)
        wanted = SimdAvx2;
    else
        return detected;
    // Takes the lower of the two by enum order. For example, "avx2" on an SSE2-only machine gives
    // sse2, and "none" always wins. An unknown name such as "avx512" falls through to the detected
    // level.
    return wanted < detected ? wanted : detected;
}

SimdLevel simdLevel()
{
    // The variable is read only on the first call, so setting it later has no effect.
    static const SimdLevel level = limitSimdLevel(detectedSimdLevel(), std::getenv("PB_SIMD"));
    return level;
}

const char *simdLevelName(SimdLevel level)
{
    switch (level) {
    case SimdNone: return "none";
    case SimdSse2: return "sse2";
    case SimdAvx2: return "avx2";
    }
    // Reached only for a value outside the three enumerators.
    return "none";
}

} // namespace vgsimd

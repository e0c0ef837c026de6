// Run-time choice of the vector code paths of the image library.
#ifndef CPUFEATURES_H
#define CPUFEATURES_H

namespace vgsimd {

// Ordered: a level includes everything below it.
enum SimdLevel { SimdNone = 0, SimdSse2 = 1, SimdAvx2 = 2 };

// What the processor and the OS support, probed once.
SimdLevel detectedSimdLevel();

// The level the library uses: the detected one, lowered by the environment
// variable PB_SIMD ("none", "sse2", "avx2"); it never goes above the detected
// level. Read once on first use and then fixed for the process.
SimdLevel simdLevel();

// Parses a PB_SIMD value against a detected level (unknown text: no change).
SimdLevel limitSimdLevel(SimdLevel detected, const char *request);

const char *simdLevelName(SimdLevel level);

} // namespace vgsimd

#endif // CPUFEATURES_H

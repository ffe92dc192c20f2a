#pragma once

// What the processor offers beyond the x86-64 baseline, for the blocks that carry a second build
// of their inner loops. Those builds use AVX2 only where cpuSupportsAvx2() says so, and never FMA:
// a fused multiply-add rounds once where the baseline build rounds twice, so the samples would
// differ. With the same operations in the same order, both builds give the same samples.

#if defined(__x86_64__) || defined(__i386__)
    #define WRENFIELD_HAS_AVX2_BUILD 1
    #define WRENFIELD_TARGET_AVX2 __attribute__ ((target ("avx2")))
#else
    #define WRENFIELD_HAS_AVX2_BUILD 0
    #define WRENFIELD_TARGET_AVX2
#endif

namespace wrenfield
{
// Any thread. True when the processor and the operating system support AVX2; asked once.
bool cpuSupportsAvx2() noexcept;
} // namespace wrenfield

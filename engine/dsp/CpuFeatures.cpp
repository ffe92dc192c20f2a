#include "engine/dsp/CpuFeatures.h"

namespace wrenfield
{
bool cpuSupportsAvx2() noexcept
{
#if WRENFIELD_HAS_AVX2_BUILD
    // The compiler's check also asks whether the operating system saves the wide registers.
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return supported;
#else
    return false;
#endif
}
} // namespace wrenfield

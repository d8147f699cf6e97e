#pragma once

// What the processor offers beyond the build's baseline (SSE2 on x86-64):
// for the few loops that also come in a form built for wider registers. A
// module asks once, where it prepares, and keeps the answer in a flag; no
// audio loop asks per sample.
//
// FDEK_WIDE_TARGET marks a function built for AVX (four doubles a
// register) and nothing beyond it: no fused multiply-add, so every product
// and sum rounds as in the baseline form, which the wide form must match
// bit for bit. Where the compiler or processor family has no such target,
// FDEK_WIDE_LANES is 0 and only the baseline forms exist.

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define FDEK_WIDE_LANES 1
#define FDEK_WIDE_TARGET __attribute__ ((target ("avx")))
#else
#define FDEK_WIDE_LANES 0
#define FDEK_WIDE_TARGET
#endif

namespace CpuFeatures
{
    // AVX in the processor and its registers saved by the system.
    inline bool hasWideLanes() noexcept
    {
#if FDEK_WIDE_LANES
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
#else
        return false;
#endif
    }
}

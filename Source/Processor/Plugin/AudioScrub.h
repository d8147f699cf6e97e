#pragma once

// The scrub at both ends of the audio road: a sample that is not finite (from
// a host, a file or a module) becomes silence, so no NaN or infinity reaches
// the state of a filter, the limiter or the host. Real-time safe. Anything
// else that feeds the floor (the offline render tool) calls the same code.
//
// At the input the scrub also bounds finite samples to +-inputLimit (+30
// dBFS, far above any real signal): one absurd sample (1e30 from a broken
// host or file) would otherwise ring in a delay or a reverb at levels no
// limiter undoes for seconds.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AudioScrub
{
    constexpr float inputLimit = 31.622776f; // +30 dBFS

    // On the bits (exponent all ones: infinity or NaN), so that the loop has
    // no branch and compiles to vector code.
    inline void replaceNonFinite (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits = (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
            std::memcpy (samples + i, &bits, sizeof (bits));
        }
    }

    // The input form: non-finite samples to silence, the rest within
    // +-inputLimit, in one pass. Written as four-lane minimum and maximum
    // where SSE2 is there: the compiler made of the selects a chain of masks
    // three times as long.
    inline void scrubInput (float* samples, int numSamples) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128 low = _mm_set1_ps (-inputLimit), high = _mm_set1_ps (inputLimit);
        const __m128i exponent = _mm_set1_epi32 (0x7f800000);
        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 x = _mm_loadu_ps (samples + i);
            const __m128i bits = _mm_castps_si128 (x);
            const __m128 nonFinite = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent));
            // max (x, low) is x > low ? x : low, min likewise: for a finite x,
            // the same as the selects of the scalar form.
            const __m128 bounded = _mm_min_ps (_mm_max_ps (x, low), high);
            _mm_storeu_ps (samples + i, _mm_andnot_ps (nonFinite, bounded));
        }
#endif
        for (; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits = (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
            float x;
            std::memcpy (&x, &bits, sizeof (x));
            samples[i] = x > inputLimit ? inputLimit : (x < -inputLimit ? -inputLimit : x);
        }
    }

    // Whether any sample's magnitude is above 1.0 (a NaN is not), as
    // std::abs (x) > 1.0f: on the bits, without a branch per sample.
    inline bool exceedsOne (const float* samples, int numSamples) noexcept
    {
        uint32_t any = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits &= 0x7fffffffu;
            any |= (uint32_t) (bits > 0x3f800000u && bits <= 0x7f800000u);
        }
        return any != 0;
    }
}

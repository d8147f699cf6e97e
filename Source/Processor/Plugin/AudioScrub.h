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
    // three times as long. A block's last one to three samples go through
    // the same four lanes (copied out and back), so every sample of a block
    // gets the same instructions wherever it falls.
    //
    // Under the audio thread's flush mode (denormals are zero), MAXPS reads
    // a subnormal sample as a zero of its sign and returns that zero: the
    // four-lane form then leaves no subnormal in the block, which the
    // processor's unity gains rely on (inputScrubLeavesNoSubnormals).
#if defined(__SSE2__)
    constexpr bool inputScrubLeavesNoSubnormals = true;

    inline __m128 scrubFour (__m128 x) noexcept
    {
        const __m128 low = _mm_set1_ps (-inputLimit), high = _mm_set1_ps (inputLimit);
        const __m128i exponent = _mm_set1_epi32 (0x7f800000);
        const __m128i bits = _mm_castps_si128 (x);
        const __m128 nonFinite = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent));
        // max (x, low) is x > low ? x : low, min likewise: for a finite x,
        // the same as the selects of the scalar form.
        const __m128 bounded = _mm_min_ps (_mm_max_ps (x, low), high);
        return _mm_andnot_ps (nonFinite, bounded);
    }

    inline void scrubInput (float* samples, int numSamples) noexcept
    {
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            _mm_storeu_ps (samples + i, scrubFour (_mm_loadu_ps (samples + i)));
        if (i < numSamples)
        {
            float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
            const size_t bytes = sizeof (float) * (size_t) (numSamples - i);
            std::memcpy (rest, samples + i, bytes);
            _mm_storeu_ps (rest, scrubFour (_mm_loadu_ps (rest)));
            std::memcpy (samples + i, rest, bytes);
        }
    }
#else
    // Here the bounds are selects, which pass a subnormal sample on as it is.
    constexpr bool inputScrubLeavesNoSubnormals = false;

    inline void scrubInput (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits = (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
            float x;
            std::memcpy (&x, &bits, sizeof (x));
            samples[i] = x > inputLimit ? inputLimit : (x < -inputLimit ? -inputLimit : x);
        }
    }
#endif

    // The processor's scrub after its floor: non-finite samples to silence,
    // as replaceNonFinite, and subnormal ones to a zero of their sign, which
    // is what the output gain made of them under the flush mode while it
    // still multiplied at unity (and what the limiter or any later multiply
    // makes of them). So no subnormal reaches the host, and a unity output
    // gain has nothing left to change. On the bits, without a branch.
    inline uint32_t scrubbedFloorBits (uint32_t bits) noexcept
    {
        const uint32_t exponent = bits & 0x7f800000u;
        return exponent == 0x7f800000u ? 0u : (exponent == 0u ? bits & 0x80000000u : bits);
    }

    inline void scrubFloorOutput (float* samples, int numSamples) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        // As one mask a lane: all ones for a normal sample, the sign bit for
        // a zero or subnormal one, nothing for infinity or NaN. The compiler
        // made of the two selects above three times the instructions.
        const __m128i exponentBits = _mm_set1_epi32 (0x7f800000), signBit = _mm_set1_epi32 (INT32_MIN);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128i bits = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + i));
            const __m128i exponent = _mm_and_si128 (bits, exponentBits);
            const __m128i nonFinite = _mm_cmpeq_epi32 (exponent, exponentBits);
            const __m128i normal = _mm_or_si128 (_mm_cmpgt_epi32 (exponent, zero), signBit); // exponent != 0
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (samples + i), _mm_and_si128 (bits, _mm_andnot_si128 (nonFinite, normal)));
        }
#endif
        for (; i < numSamples; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits = scrubbedFloorBits (bits);
            std::memcpy (samples + i, &bits, sizeof (bits));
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

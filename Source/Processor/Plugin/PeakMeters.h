#pragma once

// The processor's four peak-decay meters (input left and right, output left
// and right), run side by side over one block. Each meter's law, sample by
// sample: x := min(|sample|, 1); if x > level, level := x; otherwise
// level := level x decay and, below 2e-8, 0.
//
// A meter is one chain of dependent steps (each level needs the one before),
// so four meters one after the other cost four chains' latency; in one
// four-lane register the four chains cost one, with each lane computing
// exactly its own meter's law. The test "decayed below 2e-8" is made on the
// level before the multiply, against the smallest level whose decayed value
// is not below 2e-8 (the rounded product rises with the level, so the two
// tests agree for every level): the chain from one level to the next is
// then only the multiply and the select.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

namespace PeakMeters
{
    constexpr int numMeters = 4;
    constexpr float floorLevel = 2.0e-8f;

    // The smallest positive float c with c x decay not below the floor (every
    // smaller level decays below it); infinity when there is none.
    inline float keptFrom (float decay) noexcept
    {
        if (! (decay > 0.0f && decay < 1.0e30f))
            return std::numeric_limits<float>::infinity();
        float c = floorLevel / decay;
        const float inf = std::numeric_limits<float>::infinity();
        while (c < inf && c * decay < floorLevel)
            c = std::nextafter (c, inf);
        while (c > 0.0f && std::nextafter (c, 0.0f) * decay >= floorLevel)
            c = std::nextafter (c, 0.0f);
        return c;
    }

    // levels: in/out, one per source; sources may repeat (a mono input).
    // Returns the lanes whose samples went above 1.0 in magnitude (bit m for
    // source m; a NaN does not count): the clip test, as AudioScrub's
    // exceedsOne gives it for each source, made on the magnitudes the meters
    // take anyway. The meters' chain of dependent steps leaves the test's
    // few instructions a sample idle slots, where a pass of its own over the
    // block would cost its full time.
    inline unsigned run (const float* const (&sources)[numMeters], float (&levels)[numMeters], int numSamples,
                         float decay) noexcept
    {
#if defined(__SSE2__)
        // Four samples of each source are loaded at once and turned into
        // four rows of one sample across the four meters (a 4 x 4
        // transpose): three instructions a sample instead of the seven of
        // four single loads and their merges. The loop is bound by its
        // instruction count as much as by the chain, so each step is kept
        // to single instructions: min (1, x) and max (x, kept) are exactly
        // the selects of the law (MINPS/MAXPS return their second operand
        // when the compare fails, a NaN included), and the clip test is a
        // running maximum of the magnitudes (a NaN sample leaves it as it
        // was), compared with 1.0 once at the end.
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 kept = _mm_set1_ps (keptFrom (decay));
        const __m128 decays = _mm_set1_ps (decay);
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 level = _mm_loadu_ps (levels);
        __m128 peak = _mm_setzero_ps();
        // One step of the four meters on one row (sample i of each source).
        const auto step = [&] (__m128 row) noexcept {
            const __m128 x = _mm_and_ps (row, magnitude);
            peak = _mm_max_ps (x, peak);
            const __m128 clipped = _mm_min_ps (one, x); // 1 < x ? 1 : x
            // The decayed level is not taken when the sample rises above the
            // level or the level is below `kept`: both at once are one test
            // against the larger of the sample and `kept`, made beside the
            // rise test and the multiply, so a step's chain is a compare (or
            // the multiply), a mask and a merge.
            const __m128 riseOrKept = _mm_max_ps (clipped, kept);
            const __m128 rises = _mm_cmplt_ps (level, clipped);
            const __m128 dropped = _mm_cmplt_ps (level, riseOrKept);
            const __m128 decayed = _mm_mul_ps (level, decays);
            level = _mm_or_ps (_mm_and_ps (rises, clipped), _mm_andnot_ps (dropped, decayed));
        };
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            __m128 r0 = _mm_loadu_ps (sources[0] + i), r1 = _mm_loadu_ps (sources[1] + i);
            __m128 r2 = _mm_loadu_ps (sources[2] + i), r3 = _mm_loadu_ps (sources[3] + i);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            step (r0);
            step (r1);
            step (r2);
            step (r3);
        }
        for (; i < numSamples; ++i)
            step (_mm_setr_ps (sources[0][i], sources[1][i], sources[2][i], sources[3][i]));
        _mm_storeu_ps (levels, level);
        return (unsigned) _mm_movemask_ps (_mm_cmplt_ps (one, peak));
#else
        unsigned lanes = 0;
        for (int m = 0; m < numMeters; ++m)
            for (int i = 0; i < numSamples; ++i)
            {
                float x = std::abs (sources[m][i]);
                if (x > 1.0f)
                    lanes |= 1u << m;
                x = 1.0f < x ? 1.0f : x;
                if (x > levels[m])
                {
                    levels[m] = x;
                }
                else
                {
                    levels[m] *= decay;
                    if (levels[m] < floorLevel)
                        levels[m] = 0.0f;
                }
            }
        return lanes;
#endif
    }
}

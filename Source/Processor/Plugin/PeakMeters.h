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
#if defined(__GNUC__) || defined(__clang__)
        typedef float Four __attribute__ ((vector_size (16)));
        typedef int32_t Mask __attribute__ ((vector_size (16)));
        const Four one = { 1.0f, 1.0f, 1.0f, 1.0f };
        const float c = keptFrom (decay);
        const Four kept = { c, c, c, c };
        const Mask magnitude = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        const Mask oneBits = { 0x3f800000, 0x3f800000, 0x3f800000, 0x3f800000 };
        const Mask infinityBits = { 0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000 };
        Mask above = { 0, 0, 0, 0 };
        Four level;
        std::memcpy (&level, levels, sizeof (level));
        for (int i = 0; i < numSamples; ++i)
        {
            Four x = { sources[0][i], sources[1][i], sources[2][i], sources[3][i] };
            const Mask bits = (Mask) x & magnitude;
            above |= (bits > oneBits) & (bits <= infinityBits);
            x = (Four) bits;
            const Mask clipped = one < x; // juce::jmin (x, 1): 1 where 1 < x
            x = (Four) (((Mask) one & clipped) | ((Mask) x & ~clipped));
            // The decayed level is not taken when the sample rises above the
            // level or the level is below `kept`: both at once are one test
            // against the larger of the sample and `kept`, made beside the
            // rise test and the multiply, so a step's chain is a compare (or
            // the multiply), a mask and a merge.
            const Mask aboveKept = x > kept;
            const Four riseOrKept = (Four) (((Mask) x & aboveKept) | ((Mask) kept & ~aboveKept));
            const Mask rises = x > level;
            const Mask dropped = riseOrKept > level;
            const Four decayed = level * decay;
            level = (Four) (((Mask) x & rises) | ((Mask) decayed & ~dropped));
        }
        std::memcpy (levels, &level, sizeof (level));
        unsigned lanes = 0;
        for (int m = 0; m < numMeters; ++m)
            lanes |= above[m] != 0 ? 1u << m : 0u;
        return lanes;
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

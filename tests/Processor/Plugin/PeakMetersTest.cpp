#include <gtest/gtest.h>
#include "Processor/Plugin/AudioScrub.h"
#include "Processor/Plugin/PeakMeters.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // The meter law one sample at a time, as the audio road states it.
    float meterByDefinition (const std::vector<float>& samples, float level, float decay)
    {
        for (float s : samples)
        {
            const float x = std::min (std::abs (s), 1.0f);
            if (x > level)
            {
                level = x;
            }
            else
            {
                level *= decay;
                if (level < 2.0e-8f)
                    level = 0.0f;
            }
        }
        return level;
    }

    uint32_t bitsOf (float x)
    {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    }

    // A scrub's result for one special value among plain ones: each case's
    // value at every place of blocks of 1 to 9 samples (the others -0.25,
    // which must stay), so the four-at-a-time part and the one-at-a-time
    // remainder both meet every value.
    struct ScrubCase
    {
        float value, expected;
    };

    template <size_t numCases>
    void expectScrubAtEveryPlace (void (*scrub) (float*, int) noexcept, const ScrubCase (&cases)[numCases])
    {
        for (int n = 1; n <= 9; ++n)
            for (int at = 0; at < n; ++at)
                for (const ScrubCase& c : cases)
                {
                    std::vector<float> block ((size_t) n, -0.25f);
                    block[(size_t) at] = c.value;
                    scrub (block.data(), n);
                    for (int i = 0; i < n; ++i)
                        EXPECT_EQ (bitsOf (block[(size_t) i]), bitsOf (i == at ? c.expected : -0.25f))
                            << "value " << c.value << " at " << at << " of " << n;
                }
    }
}

// The four meters side by side give, bit for bit, what each gives alone by
// its definition: signals that rise, hold, clip and fade through the 2e-8
// floor, at the decays of the usual rates and of absurd ones.
TEST (PeakMeters, FourLanesEqualTheSampleBySampleLaw)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-1.5f, 1.5f);
    for (float fs : { 8000.0f, 44100.0f, 48000.0f, 192000.0f, 2.0f, 1.0e9f })
    {
        const float decay = std::pow (0.5f, 1.0f / (fs * 0.5f));
        for (int kind = 0; kind < 5; ++kind)
        {
            const int n = 1 + kind * 97;
            std::vector<float> lanes[PeakMeters::numMeters];
            float start[PeakMeters::numMeters];
            for (int m = 0; m < PeakMeters::numMeters; ++m)
            {
                lanes[m].resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    float v = uniform (random);
                    if (kind == 1)
                        v *= 1.0e-7f; // around the floor
                    if (kind == 2)
                        v = i == 0 ? 3.0e-8f * (float) (m + 1) : 0.0f; // one peak, then decay
                    if (kind == 3)
                        v = m == 0 ? std::numeric_limits<float>::denorm_min() : -v;
                    lanes[m][(size_t) i] = v;
                }
                start[m] = kind == 4 ? 2.0e-8f / decay * (0.999f + 0.001f * (float) m) : std::abs (uniform (random)) * 0.5f;
            }
            const float* const sources[PeakMeters::numMeters] = { lanes[0].data(), lanes[1].data(), lanes[2].data(),
                                                                  lanes[3].data() };
            float levels[PeakMeters::numMeters];
            std::copy (start, start + PeakMeters::numMeters, levels);
            const unsigned aboveOne = PeakMeters::run (sources, levels, n, decay);
            for (int m = 0; m < PeakMeters::numMeters; ++m)
            {
                EXPECT_EQ (bitsOf (levels[m]), bitsOf (meterByDefinition (lanes[m], start[m], decay)))
                    << "fs " << fs << " kind " << kind << " meter " << m;
                EXPECT_EQ ((aboveOne >> m) & 1u, AudioScrub::exceedsOne (lanes[m].data(), n) ? 1u : 0u)
                    << "fs " << fs << " kind " << kind << " meter " << m;
            }
        }
    }
}

// One step from levels just above and below the one whose decayed value
// is the floor.
TEST (PeakMeters, TheFloorFallsWhereTheDecayedLevelCrossesIt)
{
    const float decay = std::pow (0.5f, 1.0f / 24000.0f);
    float level = 2.0e-8f / decay;
    for (int step = -40; step <= 40; ++step)
    {
        float l = level;
        for (int k = 0; k < std::abs (step); ++k)
            l = std::nextafter (l, step < 0 ? 0.0f : 1.0f);
        const std::vector<float> silence (1, 0.0f);
        const float* const sources[PeakMeters::numMeters] = { silence.data(), silence.data(), silence.data(), silence.data() };
        float levels[PeakMeters::numMeters] = { l, l, l, l };
        PeakMeters::run (sources, levels, 1, decay);
        EXPECT_EQ (bitsOf (levels[0]), bitsOf (meterByDefinition (silence, l, decay))) << step;
    }
}

TEST (AudioScrub, NonFiniteSamplesBecomeSilenceAndTheRestStays)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> x = { 0.5f, -inf, inf, std::nanf (""), -0.0f, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), -1.0f, 1.0f };
    const std::vector<float> original = x;
    AudioScrub::replaceNonFinite (x.data(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ (bitsOf (x[i]), std::isfinite (original[i]) ? bitsOf (original[i]) : 0u) << i;
}

TEST (AudioScrub, ExceedsOneIsAMagnitudeAboveOne)
{
    struct Case
    {
        float value;
        bool exceeds;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : { Case { 1.0f, false }, Case { -1.0f, false }, Case { std::nextafter (1.0f, 2.0f), true },
                          Case { -std::nextafter (1.0f, 2.0f), true }, Case { inf, true }, Case { -inf, true },
                          Case { std::nanf (""), false }, Case { 0.0f, false } })
    {
        std::vector<float> block (37, 0.25f);
        block[29] = c.value;
        EXPECT_EQ (AudioScrub::exceedsOne (block.data(), (int) block.size()), c.exceeds) << c.value;

        // The meters' own clip test, on that block in one lane.
        const std::vector<float> quiet (37, 0.25f);
        const float* const sources[PeakMeters::numMeters] = { quiet.data(), block.data(), quiet.data(), quiet.data() };
        float levels[PeakMeters::numMeters] = {};
        EXPECT_EQ (PeakMeters::run (sources, levels, (int) block.size(), 0.99f), c.exceeds ? 2u : 0u) << c.value;
    }
}

// The input scrub runs four samples at a time and the block's remainder one
// at a time: each special value, at every place of blocks of 1 to 9 samples,
// comes out as the scalar definition has it.
TEST (AudioScrub, InputScrubAtEveryPlaceOfABlock)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float limit = AudioScrub::inputLimit;
    const ScrubCase cases[] = { { 0.5f, 0.5f },
                                { -0.0f, -0.0f },
                                { std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min() },
                                { limit, limit },
                                { -limit, -limit },
                                { std::nextafter (limit, inf), limit },
                                { -std::nextafter (limit, inf), -limit },
                                { std::numeric_limits<float>::max(), limit },
                                { -std::numeric_limits<float>::max(), -limit },
                                { inf, 0.0f },
                                { -inf, 0.0f },
                                { std::nanf (""), 0.0f },
                                { -std::nanf (""), 0.0f } };
    expectScrubAtEveryPlace (AudioScrub::scrubInput, cases);
}

// The scrub after the floor, four samples at a time and the remainder one at
// a time: non-finite samples become silence, zeros and subnormals a zero of
// their sign, everything else stays, at every place of blocks of 1 to 9.
TEST (AudioScrub, FloorOutputScrubAtEveryPlaceOfABlock)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min(), smallest = std::numeric_limits<float>::min();
    const ScrubCase cases[] = { { 0.5f, 0.5f },
                                { -0.0f, -0.0f },
                                { 0.0f, 0.0f },
                                { tiny, 0.0f },
                                { -tiny, -0.0f },
                                { std::nextafter (smallest, 0.0f), 0.0f },
                                { -std::nextafter (smallest, 0.0f), -0.0f },
                                { smallest, smallest },
                                { -smallest, -smallest },
                                { std::numeric_limits<float>::max(), std::numeric_limits<float>::max() },
                                { -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() },
                                { inf, 0.0f },
                                { -inf, 0.0f },
                                { std::nanf (""), 0.0f },
                                { -std::nanf (""), 0.0f } };
    expectScrubAtEveryPlace (AudioScrub::scrubFloorOutput, cases);
}

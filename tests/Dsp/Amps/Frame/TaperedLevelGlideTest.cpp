// A level pot that travels as a hand turns it (TaperedLevelGlide): the first
// setting after initialise at once, a jump over the whole travel time, a
// setting moved slower than that followed within a block, and at rest the
// factor a network designed at the position has (the taper of it, exactly).

#include <gtest/gtest.h>

#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Amps/Stages/TaperedLevelGlide.h"
#include "support/FileNamespace.h"

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    float taper (float x) noexcept { return StageTapers::divided (361.0f, 360.0f, x); }

    constexpr float rate = 48000.0f, travel = 0.2f;
    constexpr int block = 64;

    using Glide = TaperedLevelGlide<&taper>;

    // The factor on one sample of 1 (and the glide advanced by it).
    double sample (Glide& g)
    {
        double x = 1.0;
        g.process (Lanes<1>::of (x));
        return x;
    }

    void prepareAt (Glide& g, float position)
    {
        g.setSampleRate (rate);
        g.initialise();
        g.setPosition (position);
        g.update();
    }

    TEST (TaperedLevelGlide, FirstSettingAtOnceAndTheTaperExactlyAtRest)
    {
        for (float p : { 0.0f, 0.3f, 0.5f, 1.0f })
        {
            Glide g (travel);
            prepareAt (g, p);
            g.startCoefficientRamp();
            EXPECT_EQ (sample (g), (double) taper (p)) << p;
            EXPECT_FALSE (g.isGliding()) << p;
        }
    }

    TEST (TaperedLevelGlide, AJumpTakesTheWholeTravelAndPassesEveryPositionOnTheWay)
    {
        for (auto [from, to] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f }, std::pair { 0.2f, 0.7f } })
        {
            Glide g (travel);
            prepareAt (g, from);
            g.setPosition (to);
            g.startCoefficientRamp();
            const int samples = (int) std::lround (std::abs (to - from) * travel * rate);
            double last = sample (g);
            for (int i = 1; i < samples - 2; ++i)
            {
                const double f = sample (g);
                if (i == samples / 2)
                    EXPECT_NEAR (g.getGlidingPosition(), 0.5f * (from + to), 1.0e-3f) << from << " -> " << to;
                ASSERT_TRUE (to > from ? f >= last : f <= last) << from << " -> " << to << ", sample " << i;
                last = f;
            }
            for (int i = 0; i < 4; ++i)
                last = sample (g);
            EXPECT_EQ (last, (double) taper (to)) << from << " -> " << to;
        }
    }

    // A host's automation writing a 1 s sweep at every block start: slower
    // than the travel, so the factor stands on the written position again
    // within each block (a quarter of it).
    TEST (TaperedLevelGlide, AMoveSlowerThanTheTravelIsFollowedWithinABlock)
    {
        Glide g (travel);
        prepareAt (g, 0.0f);
        for (int start = 0; start < (int) rate; start += block)
        {
            const float written = (float) (start + block) / rate;
            g.setPosition (written);
            g.startCoefficientRamp();
            for (int i = 0; i < block; ++i)
            {
                const double f = sample (g);
                if (i >= block / 4)
                    ASSERT_EQ (f, (double) taper (written)) << "block at " << start << ", sample " << i;
            }
        }
    }
}

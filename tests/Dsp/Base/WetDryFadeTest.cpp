// The on/off crossfade block: gains by the step, exact ends, the state each
// fade ends in, a reversal that continues from the reached gains.

#include "Dsp/Base/WetDryFade.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Mixes a wet signal of 1 with a dry signal of 0 (the output is the wet
    // gain) in blocks of `block`, returning the outputs.
    std::vector<float> run (WetDryFade& fade, int length, int block)
    {
        // With wet at 1 and dry at 0, each output sample is the wet gain itself, so the tests can
        // read the ramp straight from the result.
        std::vector<float> out ((size_t) length, 1.0f), dry ((size_t) length, 0.0f);
        for (int start = 0; start < length; start += block)
        {
            // The last block is cut to what is left: 400 samples in blocks of 37 make ten full
            // blocks and one of 30.
            const int n = std::min (block, length - start);
            fade.mix (out.data() + start, nullptr, dry.data() + start, nullptr, n);
        }
        return out;
    }

    TEST (WetDryFade, EachFadeRampsByTheStepAndEndsExactlyInItsState)
    {
        struct Case
        {
            BypassFadeState start;
            bool raisesWet;
            BypassFadeState end;
        };
        const Case cases[] = {
            { BypassFadeState::fadingIn, true, BypassFadeState::active },
            { BypassFadeState::fadingInFromSilence, true, BypassFadeState::active },
            { BypassFadeState::fadingOut, false, BypassFadeState::bypassed },
            { BypassFadeState::fadingOutToSilence, false, BypassFadeState::silent },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE ((int) c.start);
            WetDryFade fade;
            // Each fade starts from the opposite end: one that raises the wet gain starts with it
            // at 0, one that lowers it at 1.
            fade.setAtRest (! c.raisesWet);
            fade.state = c.start;
            fade.setLength (256);
            // The 256 steps end inside the seventh block (samples 222 to 258), so the fade has to
            // finish and settle in the middle of a block.
            const auto out = run (fade, 400, 37);
            for (int i = 0; i <= 256; ++i)
            {
                // Sample i carries the gain after i steps: sample 0 still has the starting gain
                // and sample 256 is the first at the end value.
                const float expected = c.raisesWet ? (float) i / 256.0f : 1.0f - (float) i / 256.0f;
                ASSERT_NEAR (out[(size_t) i], expected, 1.0e-6f) << i;
            }
            EXPECT_EQ (out.back(), c.raisesWet ? 1.0f : 0.0f);
            EXPECT_EQ (fade.state, c.end);
            EXPECT_EQ (fade.wetGain + fade.dryGain, 1.0f);
        }
    }

    TEST (WetDryFade, AtRestTheGainsHoldAndAReversalContinuesFromTheReachedGains)
    {
        WetDryFade fade;
        fade.setAtRest (true);
        fade.setLength (1000);
        EXPECT_EQ (run (fade, 100, 100).back(), 1.0f) << "active: wet only";

        fade.state = BypassFadeState::fadingOut;
        // 300 of 1000 steps down bring the wet gain from 1 to 0.7. The way back needs 300 steps,
        // so 400 samples reach the end and settle there.
        auto out = run (fade, 300, 64);
        fade.state = BypassFadeState::fadingIn; // reversed, gains kept
        const auto back = run (fade, 400, 64);
        out.insert (out.end(), back.begin(), back.end());
        // The joined outputs include the seam at index 300, where a fade restarted from 0 would
        // jump by 0.7. The small factor on the step leaves room for float rounding.
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.0f / 1000.0f * 1.001f) << "no jump at " << i;
        EXPECT_EQ (out.back(), 1.0f);
        EXPECT_EQ (fade.state, BypassFadeState::active);
    }

    TEST (WetDryFade, MixesStereoWithItsOwnDrySignals)
    {
        WetDryFade fade;
        fade.setAtRest (false);
        fade.state = BypassFadeState::fadingIn;
        fade.setLength (4);
        float left[6] = { 2, 2, 2, 2, 2, 2 }, right[6] = { -2, -2, -2, -2, -2, -2 };
        const float dryLeft[6] = { 1, 1, 1, 1, 1, 1 }, dryRight[6] = { 3, 3, 3, 3, 3, 3 };
        fade.mix (left, right, dryLeft, dryRight, 6);
        // Four steps, then two samples at rest. At i = 1 the left gives 0.75 * 1 + 0.25 * 2 = 1.25
        // and the right 0.75 * 3 - 0.25 * 2 = 1.75, so swapped dry signals would show.
        const float w[6] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_FLOAT_EQ (left[i], (1.0f - w[i]) * 1.0f + w[i] * 2.0f) << i;
            EXPECT_FLOAT_EQ (right[i], (1.0f - w[i]) * 3.0f - w[i] * 2.0f) << i;
        }
    }
}

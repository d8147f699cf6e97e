#include "Dsp/Blocks/ParamSmoother.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    // A smoother that holds its target returns its state unchanged at every
    // further step, and one that does not hold moves: the test a pedal at
    // rest makes once per block instead of stepping every sample.
    TEST (ParamSmoother, HoldingMeansTheStepChangesNothing)
    {
        for (const float target : { 0.0f, 0.3f, 1.0f, 7.5f })
        {
            ParamSmoother smoother;
            smoother.setSampleRate (48000.0f);
            smoother.clearState();
            int steps = 0;
            while (! smoother.holds (target) && steps < 48000)
            {
                const float before = smoother.s;
                smoother.step (target);
                ASSERT_NE (smoother.s, before) << "stepped without holding, yet unchanged: " << target;
                ++steps;
            }
            ASSERT_TRUE (smoother.holds (target)) << target;
            const float held = smoother.s;
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ (smoother.step (target), held) << target;
            EXPECT_FALSE (smoother.holds (target + 0.01f));
        }
    }
}

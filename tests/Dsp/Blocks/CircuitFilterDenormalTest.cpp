// Silence after a loud signal: no form may hand out subnormal numbers, with
// the flush-to-zero mode the processor sets on the audio thread; the forms
// with the 1e-20 guard stay out of them even without it. The guard rounds
// the recursion to steps of about 1.5e-36, so a section with a pole near
// z = 1 may come to rest on a few such steps instead of on 0: a normal
// number, 700 dB down.

#include <gtest/gtest.h>

#include "Dsp/Blocks/CircuitFilterTestSupport.h"
#include "support/FileNamespace.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CircuitFilterTest;

    struct DecayResult
    {
        int subnormals = 0;
        int nonFinite = 0;
        double lastMagnitude = 0.0;
    };

    // 0.2 s of loud noise, a ramp to a second design, then 10 s of silence at 44.1 kHz.
    DecayResult decay (Probe& p)
    {
        const double fs = 44100.0;
        const int order = p.order();
        const auto loud = prototypes (order, 300.0).back(), later = prototypes (order, 2000.0)[0];
        p.setSampleRate ((float) fs);
        p.design (loud.den.data(), loud.num.data());

        DecayResult result;
        Noise noise;
        const int loudSamples = (int) (0.2 * fs), total = loudSamples + (int) (10.0 * fs);
        for (int n = 0; n < total; ++n)
        {
            if (n == loudSamples - 1000)
                p.design (later.den.data(), later.num.data());
            if (n % 128 == 0)
                p.blockStart();
            double l = n < loudSamples ? 10.0 * noise.next() : 0.0, r = -l;
            p.processStereo (l, r);
            for (double y : { l, r })
            {
                result.subnormals += std::fpclassify (y) == FP_SUBNORMAL ? 1 : 0;
                result.nonFinite += std::isfinite (y) ? 0 : 1;
            }
            result.lastMagnitude = std::max (std::abs (l), std::abs (r));
        }
        return result;
    }

    TEST (CircuitFilterDenormals, NoFormHandsOutSubnormalsWithFlushToZero)
    {
        for (const auto& info : allForms())
        {
            const juce::ScopedNoDenormals noDenormals;
            auto p = info.make();
            const auto result = decay (*p);
            EXPECT_EQ (result.subnormals, 0) << info.name;
            EXPECT_EQ (result.nonFinite, 0) << info.name;
            EXPECT_LT (result.lastMagnitude, 1.0e-30) << info.name;
        }
    }

    TEST (CircuitFilterDenormals, GuardedFormsDecayToZeroWithoutFlushToZero)
    {
        const bool wasDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        for (const auto& info : allForms())
        {
            if (! info.guarded)
                continue;
            auto p = info.make();
            const auto result = decay (*p);
            EXPECT_EQ (result.subnormals, 0) << info.name;
            EXPECT_LT (result.lastMagnitude, 1.0e-30) << info.name;
        }
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (wasDisabled);
    }
}

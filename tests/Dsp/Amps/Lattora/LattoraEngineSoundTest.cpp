// The Lattora amps: the oversampling factor in use is the one asked for
// (capped by rate). Their sound as every amp's (a bounded sweep, distortion
// growing with Gain) is in AmpEngineSuiteTest.cpp.

#include "Dsp/Amps/Frame/AmpTestSupport.h"

#include <gtest/gtest.h>

// The exponent the cores run at is the requested one capped by the base
// rate: 4x from 68.1 kHz, 2x from 136.2 kHz, 1x from 272.4 kHz.
TEST (LattoraEngine, OversamplingFactorIsCappedByTheRate)
{
    struct Case
    {
        float rate;
        int requested, expectedFactor;
    };
    for (const auto& c : { Case { 44100.0f, 3, 8 }, Case { 96000.0f, 3, 4 }, Case { 192000.0f, 3, 2 },
                           Case { 384000.0f, 3, 1 }, Case { 96000.0f, 1, 2 } })
    {
        AmpTest::Settings s;
        s.rate = c.rate;
        s.oversampling = c.requested;
        auto m = AmpTest::makePrepared<ModuleAmpLattoraIIModel> (s);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ (m->getCore (channel)->getOversamplingFactor(), c.expectedFactor) << c.rate;
        EXPECT_EQ (m->getOversamplingExponent(), c.requested) << "the engine keeps the request itself";
    }
}

// The Lattora amps as sound: a sweep through every channel at every
// oversampling factor stays finite and bounded, distortion grows with Gain,
// and the oversampling factor in use is the one asked for (capped by rate).

#include "Dsp/Amps/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
    template <class Module>
    class LattoraSoundTest : public ::testing::Test
    {
    };

    using LattoraModules = ::testing::Types<ModuleAmpLattoraIModel, ModuleAmpLattoraIIModel, ModuleAmpLattoraIIIModel>;
    TYPED_TEST_SUITE (LattoraSoundTest, LattoraModules);
}

// Bound on the output: the last nonlinear stage of every core is a triode
// table whose output lies within [-2.84, 1] (clean, FLLUT1) or [-1.47, 1]
// (lead, FLLUT3); its one-pole high-pass can at most double a swing; the cores
// then scale by at most 5 (KRK lead), the master by at most 1 and the engine
// by 0.5. So |y| <= 2.84 * 2 * 0.5 = 2.84 (clean) and 1.47 * 2 * 5 * 0.5 = 7.35
// (lead); 8 bounds every channel with a little room for the decimation
// filter's ripple.
TYPED_TEST (LattoraSoundTest, SweepGivesFiniteBoundedOutputAtEveryFactorAndChannel)
{
    const double rate = 48000.0;
    const auto input = AmpTest::sweep (100.0, 5000.0, 0.8, rate, 12000);

    for (int exponent = 0; exponent <= 3; ++exponent)
        for (int channel = 0; channel < 3; ++channel)
        {
            AmpTest::Settings s;
            s.channel = channel;
            s.oversampling = exponent;
            s.gain = 1.0f;
            auto m = AmpTest::makePrepared<TypeParam> (s);
            ASSERT_EQ (m->getCore (channel)->getOversamplingFactor(), 1 << exponent);

            const auto y = AmpTest::run (*m, input, 128);
            EXPECT_TRUE (AmpTest::allFinite (y)) << "exponent " << exponent << " channel " << channel;
            const double p = AmpTest::peak (y);
            EXPECT_LT (p, 8.0) << "exponent " << exponent << " channel " << channel;
            EXPECT_GT (p, 0.01) << "the amp passes the sweep; exponent " << exponent << " channel " << channel;
        }
}

// A quiet 250 Hz tone (-50 dBFS) at Gain 0.3, 0.6 and 0.9: the energy of
// harmonics 2..10 relative to the fundamental grows at least 1.5-fold per
// step in every channel at every factor.
TYPED_TEST (LattoraSoundTest, HarmonicsRiseWithGain)
{
    const double rate = 48000.0, freq = 250.0;
    const auto input = AmpTest::sine (freq, 0.003, rate, 16000);

    for (int exponent = 0; exponent <= 3; ++exponent)
        for (int channel = 0; channel < 3; ++channel)
        {
            double previous = 0.0;
            for (float gain : { 0.3f, 0.6f, 0.9f })
            {
                AmpTest::Settings s;
                s.channel = channel;
                s.oversampling = exponent;
                s.gain = gain;
                auto m = AmpTest::makePrepared<TypeParam> (s);
                const auto y = AmpTest::run (*m, input, 128);
                const double ratio = AmpTest::harmonicRatio (y, 8000, 8000, freq, rate);
                EXPECT_GT (ratio, 1.5 * previous)
                    << "exponent " << exponent << " channel " << channel << " gain " << gain;
                previous = ratio;
            }
        }
}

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

// The Veltra channel chains: for small signals each chain is the product of
// its stages' analog prototypes, its gains and its shapers' slopes;
// re-initialisation; the soft start after a clear; every stage at the
// oversampled rate; the master at 0. (What every chain owes its engine:
// ChannelCoreSuiteTest.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Veltra/VeltraChannelChain.h"
#include "Dsp/Amps/Veltra/VeltraPrototypes.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <complex>

namespace FDEK_FILE_NAMESPACE
{
    using Complex = std::complex<double>;

    // A chain set up as the engine sets it up: knobs, rate, exponent, reinitialise.
    template <class Chain>
    void setUp (Chain& chain, float rate, int exponent, float gain = 0.5f)
    {
        AmpTest::setUpCore<VeltraKnob> (chain, rate, exponent, gain);
    }

    using AmpTest::runCoreMono;

    // The response of one anti-alias filter from its coefficients.
    Complex antiAliasResponse (const AntiAliasingIIR& filter, double freq, double rate)
    {
        const auto& k = filter.getCoefficients();
        const Complex z1 = std::polar (1.0, -2.0 * AmpTest::pi * freq / rate);
        auto zp = [&] (int n) { return std::pow (z1, n); };
        const Complex num = k.b[0] * (1.0 + zp (6)) + k.b[1] * (zp (1) + zp (5)) + k.b[2] * (zp (2) + zp (4)) + k.b[3] * zp (3);
        Complex den = 1.0;
        for (int n = 1; n <= 6; ++n)
            den -= k.c[n] * zp (n);
        return num / den;
    }

    // Small-signal slopes of the shapers at 0, from the derivatives of
    // Koren's equations: -1.0815 T'(0) for the triode stage, P'(0) for the
    // pentode.
    double triodeShaperSlope()
    {
        const long double vp = 217.00000166893005L, grid = std::sqrt (153.0L + vp * vp);
        const long double z0 = 746.0L * (1.0L / 100.2L + 0.5L / grid);
        const long double e10 = vp / 746.0L * std::log (1.0L + std::exp (z0));
        return (double) (-1.08150605597883L * 1.443L * vp / (grid * e10) / (1.0L + std::exp (-z0)));
    }

    double pentodeShaperSlope()
    {
        const long double z0 = 48.0L / 8.7L;
        const long double e10 = 260.0L / 48.0L * std::log (1.0L + std::exp (z0));
        return (double) (1.35L / e10 / (1.0L + std::exp (-z0)));
    }

    template <class Chain>
    class VeltraChainTest : public ::testing::Test
    {
    };

    using VeltraChains = ::testing::Types<VeltraAmpClean, VeltraAmpCrunch, VeltraAmpLead>;
    TYPED_TEST_SUITE (VeltraChainTest, VeltraChains);

    template <class Chain>
    struct ChainConstants;
    template <>
    struct ChainConstants<VeltraAmpClean> : VeltraChainConfigs::Clean
    { };
    template <>
    struct ChainConstants<VeltraAmpCrunch> : VeltraChainConfigs::Crunch
    { };
    template <>
    struct ChainConstants<VeltraAmpLead> : VeltraChainConfigs::Lead
    { };

    // With the signal small enough for both shapers to be straight lines, the
    // chain at its oversampled rate fs is
    //   A^2 Hgain G1 A^2 St A^2 Htone G2 Hpost G3 A^2 Sp A^2 Hpresence m G4 Hpm A^2 G5
    // with A the anti-alias filter's response, H the networks' analog prototypes
    // at the warped frequency (VeltraPrototypes.h: gain and post-gain networks
    // by their variant), St and Sp the shapers' slopes and m the master. The
    // gains and variants of the table below are what set the three chains apart:
    //               variant   G1     G2     G3    G4   G5
    //   Clean          0        5    1.5    120    4   -2.75
    //   Crunch         1     1000    1.05    50    4   -1
    //   Lead           2     6000    1.05   100    2   -1
    TYPED_TEST (VeltraChainTest, SmallSignalsSeeTheStagesGainsAndSlopes)
    {
        struct Expected
        {
            int variant;
            double g1, g2, g3, g4, g5;
        };
        const Expected table = std::is_same_v<TypeParam, VeltraAmpClean>    ? Expected { 0, 5.0, 1.5, 120.0, 4.0, -2.75 }
                               : std::is_same_v<TypeParam, VeltraAmpCrunch> ? Expected { 1, 1000.0, 1.05, 50.0, 4.0, -1.0 }
                                                                            : Expected { 2, 6000.0, 1.05, 100.0, 2.0, -1.0 };
        const float gain = 0.6f, low = 0.3f, mid = 0.7f, high = 0.4f, presence = 0.8f, master = 0.75f;

        for (int exponent : { 0, 2 })
        {
            auto chain = std::make_unique<TypeParam>();
            chain->setKnob (VeltraKnob::gain, gain);
            chain->setKnob (VeltraKnob::low, low);
            chain->setKnob (VeltraKnob::mid, mid);
            chain->setKnob (VeltraKnob::high, high);
            chain->setKnob (VeltraKnob::presence, presence);
            chain->setKnob (VeltraKnob::master, master);
            chain->setSampleRate (48000.0f);
            chain->setOversampling (exponent);
            chain->reinitialise();
            const double fs = chain->getOversampledRate();
            ASSERT_EQ (fs, 48000.0 * (1 << exponent));

            // About 1e-7 at the triode's grid, where its curve is straight to 1e-7.
            const double level = 2.0e-7 / table.g1;
            for (double freq : { 100.0, 1000.0, 8000.0 })
            {
                const Complex measured = SignalMeasure::complexGain (
                    [&] (double x) {
                        double y = level * x;
                        chain->step (Lanes<1>::of (y));
                        return y / level;
                    },
                    freq, fs, (int) (0.3 * fs), 8192 << exponent);

                const auto s = StageTest::warpedS (freq, fs);
                const Complex a = antiAliasResponse (chain->getAntiAliasFilter (0), freq, fs);
                const Complex a2 = a * a;
                const Complex networks = (Complex) (VeltraPrototype::gainNetwork (table.variant, gain, s)
                                                    * VeltraPrototype::toneStack (low, mid, high, s)
                                                    * VeltraPrototype::postGainNetwork (table.variant, s)
                                                    * VeltraPrototype::presenceNetwork (presence, s)
                                                    * VeltraPrototype::postMaster (s));
                const Complex expected = std::pow (a2, 6) * networks * table.g1 * table.g2 * table.g3 * table.g4 * table.g5
                                         * triodeShaperSlope() * pentodeShaperSlope() * (double) master;
                EXPECT_NEAR (std::abs (measured / expected), 1.0, 1.0e-5) << "exponent " << exponent << ", " << freq << " Hz";
                EXPECT_NEAR (std::arg (measured / expected), 0.0, 1.0e-5) << "exponent " << exponent << ", " << freq << " Hz";
            }
        }

        TypeParam chain;
        EXPECT_EQ (chain.getGainStage().getVariant(), table.variant);
        EXPECT_EQ (chain.getPostGainStage().getVariant(), table.variant);
        EXPECT_EQ (ChainConstants<TypeParam>::g1, table.g1);
    }

    // A chain brought back into play starts at its knobs' values: the master at
    // its target, every network's first design applied at once.
    TYPED_TEST (VeltraChainTest, ReinitialiseStartsAtTheTargets)
    {
        TypeParam chain;
        setUp (chain, 44100.0f, 0);
        runCoreMono (chain, AmpTest::sine (220.0, 0.1, 44100.0, 512));
        chain.setKnob (VeltraKnob::master, 0.2f);
        chain.setKnob (VeltraKnob::presence, 0.9f);
        chain.reinitialise();
        EXPECT_DOUBLE_EQ (chain.getMasterVolume().getTargetGain(), (double) 0.2f);
        EXPECT_DOUBLE_EQ (chain.getMasterVolume().getCurrentGain(), (double) 0.2f);
        EXPECT_EQ (chain.getPresenceStage().getPresence(), 0.9f);
        const auto& p = chain.getPresenceStage();
        EXPECT_EQ (std::vector<double> (p.getCurrentCoefficients(), p.getCurrentCoefficients() + 5),
                   std::vector<double> (p.getTargetCoefficients(), p.getTargetCoefficients() + 5));
    }

    // A cleared chain (switched on, brought into play, prepared) takes its input
    // in over the on/off fade's 4.5 ms rather than at once: fed a tone from its
    // crest, its first output steps stay within 1.5 times the steepest step of
    // its settled output. (Taken at once, the step from silence to the crest
    // passes the bright gain network into the tube stages: the clean chain's
    // first step was 124 times its settled steepest, the crunch chain's 12.)
    TYPED_TEST (VeltraChainTest, AClearedChainStartsWithoutAStep)
    {
        for (float rate : { 44100.0f, 96000.0f })
        {
            TypeParam chain;
            setUp (chain, rate, 0);
            const auto tone = AmpTest::sine (110.0, 0.25, rate, (int) rate, (int) (rate / 440.0f));
            const auto y = runCoreMono (chain, tone, 64);
            const double settled = AmpTest::maxJump (y, (size_t) (0.5f * rate), y.size());
            const double start = AmpTest::maxJump (y, 1, (size_t) (0.05f * rate));
            EXPECT_LE (start, 1.5 * settled) << rate;
        }
    }

    // A new factor moves every stage to the oversampled rate (8x capped to 4x at 96 kHz).
    TEST (VeltraChains, StagesRunAtTheOversampledRate)
    {
        VeltraAmpLead chain;
        setUp (chain, 96000.0f, 1);
        chain.setOversampling (3);
        chain.prepareFilters();
        EXPECT_EQ (chain.getOversampledRate(), 384000.0f);
        EXPECT_EQ (chain.getGainStage().getSampleRate(), 384000.0f);
        EXPECT_EQ (chain.getAntiAliasFilter (11).getSampleRate(), 384000.0f);
    }

    // "Master" 0 ramps the output to silence over the band's ramp length.
    TEST (VeltraChains, MasterZeroRampsToSilence)
    {
        VeltraAmpCrunch chain;
        setUp (chain, 48000.0f, 0);
        const auto x = AmpTest::sine (220.0, 0.5, 48000.0, 48000);
        auto y = runCoreMono (chain, std::vector<float> (x.begin(), x.begin() + 4096));
        EXPECT_GT (AmpTest::peak (y, 2048), 0.05);
        chain.setKnob (VeltraKnob::master, 0.0f);
        chain.updateKnob (VeltraKnob::master);
        y = runCoreMono (chain, std::vector<float> (x.begin() + 4096, x.end()));
        EXPECT_GT (AmpTest::peak (y, 0, 512), 0.01) << "a ramp, not a cut";
        EXPECT_LT (AmpTest::peak (y, 2048 + 4096), 1.0e-6) << "silent once the ramp and the filters' memory are over";
    }
}

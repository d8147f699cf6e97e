// The Lattora channel cores and their two nonlinear blocks.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Lattora/LattoraChannelCores.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <complex>

namespace FDEK_FILE_NAMESPACE
{
    using Complex = std::complex<double>;

    Complex zInverse (double freq, double rate) { return std::polar (1.0, -2.0 * AmpTest::pi * freq / rate); }

    // A core set up as its engine sets it up: knobs, rate, reinitialise.
    template <class Core>
    void setUp (Core& core, float rate, int exponent, float gain = 0.5f)
    {
        AmpTest::setUpCore<LattoraKnob> (core, rate, exponent, gain);
    }

    using AmpTest::runCoreMono;

    //==============================================================================
    // For small signals the tanh stage is a one-pole low-pass at fc with gain
    // kin kout / kfb = 95.5: S[n] = a S[n-1] + g kin u[n] with a = 1 - g kfb =
    // exp (-2 pi fc / fs), so H (z) = 95.5 (1 - a) / (1 - a z^-1). Measured at a
    // -140 dB level (where tanh is linear) against that response.
    TEST (TanhStage, SmallSignalsSeeAOnePoleLowpassWithGain95_5)
    {
        const double rate = 96000.0, fc = 5500.0;
        const double a = std::exp (-2.0 * AmpTest::pi * fc / rate);
        TanhLUT lut;

        for (double freq : { 50.0, 1000.0, 5500.0, 20000.0 })
        {
            TanhStage stage;
            stage.setCutoff (fc, rate);
            const double level = 1.0e-7;
            const Complex measured = SignalMeasure::complexGain (
                [&] (double x) {
                    double y = level * x;
                    stage.process (Lanes<1>::of (y), lut);
                    return y / level;
                },
                freq, rate);
            const Complex expected = 95.5 * (1.0 - a) / (1.0 - a * zInverse (freq, rate));
            EXPECT_NEAR (std::abs (measured / expected), 1.0, 1.0e-3) << freq;
            EXPECT_NEAR (std::arg (measured / expected), 0.0, 1.0e-3) << freq;
        }
    }

    // Large signals: the level moves by at most 2 g per sample, and the output
    // stays within kout times the level's bound.
    TEST (TanhStage, LargeSignalsAreSlewLimited)
    {
        TanhLUT lut;
        TanhStage stage;
        stage.setCutoff (10000.0, 48000.0);
        double previous = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            double x = (i / 50) % 2 == 0 ? 100.0 : -100.0;
            stage.process (Lanes<1>::of (x), lut);
            EXPECT_LE (std::abs (stage.level[0] - previous), 2.0 * stage.g + 1.0e-9) << i;
            previous = stage.level[0];
            EXPECT_TRUE (std::isfinite (x));
        }
    }

    // With a straight line for its curve the triode stage is linear:
    //   u = c (a x - b F z^-1),  F = Lfb u,  y = (1 - Lout) u
    // with the one-pole low-passes L (z) = (1 - p) / (1 - p z^-1). So
    //   Y / X = (1 - Lout) c a / (1 + c b z^-1 Lfb),
    // which checks that the feedback is the low-passed output of the previous
    // sample and that the output is high-passed.
    TEST (TriodeStage, LinearisedResponseMatchesTheFeedbackLoop)
    {
        struct Line
        {
            double lookup (double x) const noexcept { return x; }
        };
        const double rate = 48000.0, a = 0.25, b = 0.25, c = 3.125, fbHz = 1000.0, outHz = 40.0;
        auto onePole = [&] (double fc, double f) {
            const double p = std::exp (-2.0 * AmpTest::pi * fc / rate);
            return (1.0 - p) / (1.0 - p * zInverse (f, rate));
        };

        for (double freq : { 20.0, 100.0, 1000.0, 8000.0 })
        {
            TriodeStage stage;
            stage.setSampleRate ((float) rate);
            stage.setCutoffs ((float) fbHz, (float) outHz);
            stage.feedbackLowpass.update();
            stage.outputHighpass.update();
            const Line line;
            const Complex measured = SignalMeasure::complexGain (
                [&] (double x) {
                    stage.process (Lanes<1>::of (x), line, a, b, c);
                    return x;
                },
                freq, rate, 16384, 16384);
            const Complex expected = (1.0 - onePole (outHz, freq)) * c * a / (1.0 + c * b * zInverse (freq, rate) * onePole (fbHz, freq));
            EXPECT_NEAR (std::abs (measured / expected), 1.0, 1.0e-3) << freq;
            EXPECT_NEAR (std::arg (measured / expected), 0.0, 1.0e-3) << freq;
        }
    }

    //==============================================================================
    template <class Core>
    class LattoraCoreTest : public ::testing::Test
    {
    };

    using LattoraCores = ::testing::Types<AZAmpCleanV2, AZAmpLeadV2, AZAmpLeadBoostV2, CRVAmpCleanV2, CRVAmpLeadV2,
                                          CRVAmpLeadBoostV2, KRKAmpCleanV2, KRKAmpLeadV2, KRKAmpLeadBoostV2>;
    TYPED_TEST_SUITE (LattoraCoreTest, LattoraCores);

    // A core brought back into play starts at its knobs' values (gain and master
    // smoothers at their targets), except the CRV clean core, which glides there
    // from where it stood.
    TYPED_TEST (LattoraCoreTest, ReinitialiseStartsAtTheTargets)
    {
        TypeParam core;
        setUp (core, 44100.0f, 0);
        runCoreMono (core, AmpTest::sine (220.0, 0.1, 44100.0, 512));
        core.setKnob (LattoraKnob::master, 0.2f);
        core.reinitialise();
        const SmoothVolume& master = core.getMasterSmoother();
        EXPECT_DOUBLE_EQ (master.getTargetGain(), (double) 0.2f);
        if constexpr (std::is_same_v<TypeParam, CRVAmpCleanV2>)
            EXPECT_DOUBLE_EQ (master.getCurrentGain(), 0.5) << "glides from its previous gain";
        else
            EXPECT_DOUBLE_EQ (master.getCurrentGain(), (double) 0.2f);
    }

    // Gain at 0: the clean cores' gain smoother and the KRK lead cores' gain
    // network (numerator 0) leave nothing but the decay of the stages' memory.
    TEST (LattoraCores, GainZeroSettlesAtSilence)
    {
        const auto x = AmpTest::sine (220.0, 0.5, 48000.0, 48000);
        auto check = [&] (auto core) {
            setUp (*core, 48000.0f, 1, 0.0f);
            const auto y = runCoreMono (*core, x);
            EXPECT_LT (AmpTest::peak (y, 24000), 1.0e-6) << core->getName();
        };
        check (std::make_unique<AZAmpCleanV2>());
        check (std::make_unique<CRVAmpCleanV2>());
        check (std::make_unique<KRKAmpCleanV2>());
        check (std::make_unique<KRKAmpLeadV2>());
        check (std::make_unique<KRKAmpLeadBoostV2>());
    }

    // The AZ lead cores' gain smoother follows Gain squared, the clean cores' Gain.
    TEST (LattoraCores, GainTapers)
    {
        AZAmpLeadV2 lead;
        AZAmpCleanV2 clean;
        setUp (lead, 48000.0f, 0, 0.5f);
        setUp (clean, 48000.0f, 0, 0.5f);
        EXPECT_DOUBLE_EQ (lead.getGainSmoother().getCurrentGain(), 0.25);
        EXPECT_DOUBLE_EQ (clean.getGainSmoother().getCurrentGain(), 0.5);
    }
}

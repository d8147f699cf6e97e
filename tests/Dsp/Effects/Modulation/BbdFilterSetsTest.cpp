// The chorus and flanger filter sets and the phaser all-pass sections.
//
// Each filter's digital response is compared with its analog prototype,
// written here from the circuit analysis, at s = 2 fs (z - 1) / (z + 1): the
// bilinear map without pre-warping. The digital response is the z-transform
// of the measured impulse response at z = r e^(jw) with r slightly above 1,
// so the sum converges fast even for sub-hertz poles; on the unit circle
// this is the analog response at the unwarped frequency 2 fs tan(w / 2).

#include "Dsp/Effects/Modulation/BbdFilterSets.h"
#include "Dsp/Effects/Modulation/PhaserAllpass.h"
#include "support/FileNamespace.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using cd = std::complex<double>;
    constexpr double pi = 3.14159265358979323846;

    // The coefficients run in ascending powers, c[k] belonging to s^k, and are folded from the
    // highest down by Horner's rule: { 47000, 3.196 } gives 47000 + 3.196 s. An empty vector gives
    // 0.
    cd polynomial (const std::vector<double>& c, cd s)
    {
        cd v = 0.0;
        for (size_t k = c.size(); k-- > 0;)
            v = v * s + c[k];
        return v;
    }

    struct Prototype
    {
        // The denominator comes first. The brace initialisers in fixedCases and the network
        // functions below rely on this order; swapping the two fields would silently invert each
        // response.
        std::vector<double> den, num;
        cd at (cd s) const { return polynomial (num, s) / polynomial (den, s); }
    };

    // Feeds a 1 and then zeros through processMono, which works in place. The filter must start
    // with zero state, and it keeps the tail of the response afterwards, so a second measurement
    // needs clearState or a new filter.
    std::vector<double> impulseResponse (ModuleBase& f, int n)
    {
        std::vector<double> h ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            f.processMono (x);
            h[(size_t) i] = x;
        }
        return h;
    }

    // With |z| above 1, term n of the sum is damped by 1.002^-n. It also gives s a positive real
    // part, away from the poles of a stable prototype.
    constexpr double radius = 1.002;

    // Sums h[n] z^-n, with zk holding the running power z^-n. The sum stops at the end of h, so h
    // must be long enough for the damping to make the rest negligible.
    cd zTransform (const std::vector<double>& h, cd z)
    {
        cd v = 0.0, zk = 1.0;
        const cd inverse = 1.0 / z;
        for (double x : h)
        {
            v += x * zk;
            zk *= inverse;
        }
        return v;
    }

    // Largest relative error between filter and prototype over a set of
    // points from 20 Hz to 0.45 fs.
    double worstError (ModuleBase& f, const Prototype& p, double fs)
    {
        // 1.002^-24000 is about 1.5e-21, so cutting the response here costs nothing against
        // tolerances of 1e-7 and 1e-9, even where a pole is slow.
        const auto h = impulseResponse (f, 24000);
        double worst = 0.0;
        for (double hz : { 20.0, 100.0, 440.0, 1000.0, 3000.0, 7000.0, 12000.0, 0.45 * fs })
        {
            const cd z = std::polar (radius, 2.0 * pi * hz / fs);
            const cd s = 2.0 * fs * (z - 1.0) / (z + 1.0);
            const cd expected = p.at (s);
            const cd measured = zTransform (h, z);
            // The error is relative, so the prototype must not vanish at a test point. Several
            // numerators have no constant term and are 0 at s = 0, which is why DC is not among
            // the points.
            worst = std::max (worst, std::abs (measured - expected) / std::abs (expected));
        }
        return worst;
    }

    // Builds a filter ready to measure: rate, update, then cleared state. Each call returns a new
    // object, so filters from the same table row share no history.
    template <class Filter>
    std::unique_ptr<ModuleBase> make (float fs)
    {
        auto f = std::make_unique<Filter>();
        f->setSampleRate (fs);
        f->update();
        f->clearState();
        return f;
    }

    struct FixedCase
    {
        std::string name;
        // A factory rather than a finished filter, because the tests need the same type at several
        // rates and, for the stereo test, two independent copies at one rate.
        std::function<std::unique_ptr<ModuleBase> (float)> build;
        Prototype prototype;
    };

    std::vector<FixedCase> fixedCases()
    {
        // Each row ends with the prototype as { denominator, numerator }, both in ascending powers
        // of s. A factor common to both cancels, so rows need not be scaled to a leading 1.
        // Example: CE2PreEmphasis is -(47000 + 18.2172 s) / (47000 + 3.196 s), an inverting shelf
        // with gain -1 at DC and -18.2172 / 3.196 = -5.7 at the top.
        return {
            { "CE2PreEmphasis", make<CE2PreEmphasisFilter>, { { 47000, 3.196 }, { -47000, -18.2172 } } },
            { "CE2DeEmphasis", make<CE2DeEmphasisFilter>, { { 47000, 18.2172 }, { -47000, -3.196 } } },
            { "CE2AntiAliasing", make<CE2AntiAliasingFilter>, { { 1, 0.0037241, 1.63467e-7, 3.7072002e-12, 4.197006e-17 }, { 0, 0.0033 } } },
            { "CE2Reconstruction", make<CE2ReconstructionFilter>, { { 1, 0.0121812, 5.369548e-7, 1.22045088e-11, 1.38501198e-16 }, { 0, 0.01089 } } },
            { "DimensionPreEmphasis", make<DimensionPreEmphasisFilter>, { { 47000, 6253.209, 0.293797 }, { -33000, -3308.8407, -0.88407 } } },
            { "DimensionDeEmphasis", make<DimensionDeEmphasisFilter>, { { 33000, 8.8407 }, { -47000, -2.209 } } },
            { "DimensionCross", make<DimensionCrossFilter>, { { 267000, 85168.2452, 11.3706 }, { 0, 22000, 5.6232 } } },
            { "DimensionAntiAliasing", make<DimensionCAntiAliasing>, { { 1, 0.1000803, 1.13070268e-6, 9.99004732e-12, 1.8612e-17 }, { 0, 0.1 } } },
            { "DimensionReconstruction", make<DimensionCReconstructionFilter>, { { 1, 0.0154405, 1.7324692e-7, 1.50704708e-12, 2.7843552e-18 }, { 0, 0.01496 } } },
            { "TriAntiAliasing", make<TriAntiAliasingFilter>, { { 1, 0.1000803, 1.13070268e-6, 9.99004732e-12, 1.8612e-17 }, { 0, 0.1 } } },
            { "TriReconstruction", make<TriReconstructionFilter>, { { 1, 0.0154405, 1.7324692e-7, 1.50704708e-12, 2.7843552e-18 }, { 0, 0.01496 } } },
            { "RoyalInput", make<DeluxeElectricMistressInputFilter>, { { 1.015e-8, 1.0165e-10, 1.5e-15 }, { 1e-8, 1.36e-10 } } },
            { "RoyalPreEmphasis", make<DeluxeElectricMistressPreEmphasis>, { { 5170, 0.132775, 5.814088e-7 }, { -5600, -1.23704 } } },
            { "RoyalWet", make<DeluxeElectricMistressWetFilter>, { { 1, 0.00489209, 1.131196e-6 }, { 0, 0.0044, 1.131196e-6 } } },
            { "JetPreEmphasis", make<Flanger117PreEmphasis>, { { 1, 3.3051e-5, 1.683e-12 }, { 1, 0.000363 } } },
            { "JetAntiAliasing", make<Flanger117AntiAliasing>, { { 150000, 1.5 }, { -100000 } } },
            { "JetReconstruction", make<Flanger117Reconstruction>, { { -20001, -60.763737935, -0.00233683245299, -4.55670505205e-8, -4.53344898731e-13, -3.78246049078e-18 }, { 0, 60 } } },
            { "JetDeEmphasis", make<Flanger117DeEmphasis>, { { 150000, 3354.45, 1.1979 }, { 0, -2200, -0.0726 } } },
            { "ElectroDryPreEmphasis", make<ElectricMistresDryPreEmphasisFilter>, { { 1e-6, 3.42395e-9, 2.50152e-13, 2.2176e-18 }, { 0, -3.30165e-9, -5.61e-13 } } },
            { "ElectroDryDeEmphasis", make<ElectricMistressDryDeEmphasisFilter>, { { 160000, 26.88 }, { -100000, -6.8 } } },
            { "ElectroDelayDeEmphasis", make<ElectricMistressDelayDeEmphasisFilter>, { { 1, 0.00040937 }, { 1, 2.397e-5 } } },
        };
    }

    std::vector<double> noise (int n) { return SeededNoise::uniform ((size_t) n, 3u, -1.0, 1.0); }

    TEST (BbdFilterSets, EveryFixedFilterIsItsAnalogPrototype)
    {
        // The Jet reconstruction's coefficients are given to 12 digits here, as
        // the circuit analysis states them; the class holds more.
        for (const auto& c : fixedCases())
            for (float fs : { 44100.0f, 96000.0f })
            {
                auto f = c.build (fs);
                const double tolerance = c.name == "JetReconstruction" ? 1e-7 : 1e-9;
                EXPECT_LT (worstError (*f, c.prototype, fs), tolerance) << c.name << " at " << fs;
            }
    }

    TEST (BbdFilterSets, StereoMatchesMono)
    {
        const auto x = noise (2000);
        for (const auto& c : fixedCases())
        {
            auto mono = c.build (48000.0f), stereo = c.build (48000.0f);
            for (double v : x)
            {
                // The right channel gets a scaled copy, not the same signal, so a state shared or
                // swapped between channels shows up. As the filters are linear, its output must be
                // -0.5 times the mono one; the left sees exactly the mono input and must match to
                // the bit.
                double m = v, l = v, r = -0.5 * v;
                mono->processMono (m);
                stereo->processStereo (l, r);
                ASSERT_EQ (l, m) << c.name;
                ASSERT_NEAR (r, -0.5 * m, 1e-12 * (1.0 + std::abs (m))) << c.name;
            }
        }
    }

    TEST (BbdFilterSets, EmphasisPairs)
    {
        // Ensemble: pre-emphasis then de-emphasis is the identity.
        {
            // The two prototypes are reciprocals: numerator and denominator trade places and the
            // two minus signs cancel. The bilinear map keeps this, so the product is 1 with no
            // delay and y can be compared with v sample by sample.
            CE2PreEmphasisFilter pre;
            CE2DeEmphasisFilter de;
            // The list type is spelled out because &pre and &de are pointers to different classes,
            // from which a bare braced list could not deduce one type.
            for (ModuleBase* f : std::initializer_list<ModuleBase*> { &pre, &de })
            {
                f->setSampleRate (44100.0f);
                f->update();
            }
            for (double v : noise (5000))
            {
                double y = v;
                pre.processMono (y);
                de.processMono (y);
                ASSERT_NEAR (y, v, 1e-12);
            }
        }

        // Jet: the shelves cancel, leaving -0.667 x 0.022 s / (1 + 0.022 s), a
        // 7.2 Hz high-pass, within the residue of the pre-emphasis's far pole.
        {
            const double fs = 48000.0;
            // Factored, the pre-emphasis is (1 + 3.63e-4 s) / ((1 + 3.3e-5 s)(1 + 5.1e-8 s)) and
            // the de-emphasis is -2200 s (1 + 3.3e-5 s) / (150000 (1 + 0.022 s)(1 + 3.63e-4 s)).
            // The 3.63e-4 and 3.3e-5 terms cancel, leaving the high-pass and the far pole at
            // 5.1e-8 s.
            Flanger117PreEmphasis pre;
            Flanger117DeEmphasis de;
            pre.setSampleRate ((float) fs);
            de.setSampleRate ((float) fs);
            pre.update();
            de.update();
            std::vector<double> h (96000);
            for (size_t i = 0; i < h.size(); ++i)
            {
                double x = i == 0 ? 1.0 : 0.0;
                pre.processMono (x);
                de.processMono (x);
                h[i] = x;
            }
            for (double hz : { 7.23, 50.0, 300.0, 1000.0, 5000.0 })
            {
                const cd z = std::polar (radius, 2.0 * pi * hz / fs);
                const cd s = 2.0 * fs * (z - 1.0) / (z + 1.0);
                const cd highpass = -2200.0 / 150000.0 * s / (1.0 + 0.022 * s);
                // The far pole is left out of the high-pass, so the error grows with frequency: at
                // 5 kHz it is about 2 pi x 5000 x 5.1e-8 = 0.0016, still inside 0.005. Much higher
                // test points would break the bound.
                EXPECT_LT (std::abs (zTransform (h, z) / highpass - 1.0), 0.005) << hz;
            }
            EXPECT_NEAR (-2200.0 / 150000.0 / 0.022, -0.6667, 1e-4);
            EXPECT_NEAR (1.0 / (2.0 * pi * 0.022), 7.23, 0.01);
        }
    }

    // The regeneration networks in the short forms of the analysis.
    struct Legs
    {
        // The two parts of the pot on either side of the wiper; ra + rb is the whole pot. Feedback
        // 1 gives ra = 0 and rb = pot, Feedback 0 the reverse.
        double ra, rb;
    };

    // The taper and the wiper in single precision, the legs in double (the
    // Jet's upper leg in single precision).
    Legs potLegs (float feedback, double pot, bool singleUpperLeg = false)
    {
        // The taper in numbers: Feedback 0 gives 1 - (81 - 1) / 80 = 0, Feedback 0.5 gives 1 - (9
        // - 1) / 80 = 0.9, and Feedback 1 gives 1.
        const float w = 1.0f - (std::pow (81.0f, 1.0f - feedback) - 1.0f) * 0.0125f;
        // The rounding has to be reproduced, not just the formula: a float rounds at about 6e-8,
        // and the comparisons below allow only 1e-9.
        const double ra = singleUpperLeg ? (double) ((1.0f - w) * (float) pot) : (1.0 - (double) w) * pot;
        return { ra, pot - ra };
    }

    // Each nonzero numerator term carries rb, so the network is silent at Feedback 0. The ra * rb
    // terms vanish at both ends of the pot and act only in between.
    Prototype royal (float feedback)
    {
        const auto [ra, rb] = potLegs (feedback, 10000.0);
        return { { 1.0, 0.00511209 + 2.2e-9 * rb, 2.2074558e-6 + 4.888598e-12 * rb + 5.874e-16 * ra * rb,
                   2.4886312e-10 + 1.069156e-16 * rb + 2.3817156e-19 * ra * rb },
                 { 0.0, 0.0, 4.84e-11 * rb, 1.069156e-15 * rb } };
    }

    Prototype jet (float feedback)
    {
        const auto [ra, rb] = potLegs (feedback, 50000.0, true);
        // As ra + rb is the whole pot, the denominator stays 1 + 0.005 s at any feedback. Only the
        // gain moves, as rb / pot: 0.9 at Feedback 0.5.
        return { { 1.0, 100e-9 * (ra + rb) }, { 0.0, 100e-9 * rb } };
    }

    Prototype electro (float feedback)
    {
        const auto [ra, rb] = potLegs (feedback, 10000.0);
        const double rPrime = ra; // second pot at 1
        // With rPrime equal to ra, rPrime + rb is again the whole pot, so feedback changes only
        // the numerator. Its constant term is 1, so this network still passes signal at Feedback
        // 0, unlike the other two.
        return { { 1.0, 3.3e-5 * (rPrime + rb) + 0.002244 + 2.244, 7.4052e-8 * (rPrime + rb) },
                 { 1.0, 3.3e-5 * rb + 0.002244, 7.4052e-8 * rb } };
    }

    TEST (BbdFilterSets, RegenerationNetworksFollowTheFeedbackPot)
    {
        const double fs = 44100.0;
        // 0.5 is the setting that exercises the ra * rb terms of the royal network, with ra near
        // 1000 and rb near 9000; at 0 and 1 the product is 0.
        for (float feedback : { 0.0f, 0.5f, 1.0f })
        {
            double den[4], num[4];
            RegenerationPrototypes::royal (feedback, den, num);
            const auto r = royal (feedback);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR (den[k], r.den[(size_t) k], 1e-9 * std::abs (r.den[(size_t) k])) << feedback << " d" << k;
                // At Feedback 0 the whole expected numerator is 0 and the relative tolerance with
                // it; the 1e-30 leaves a minimal margin there.
                EXPECT_NEAR (num[k], r.num[(size_t) k], 1e-9 * std::abs (r.num[(size_t) k]) + 1e-30) << feedback;
            }

            DeluxeElectricMistressFeedbackFilter royalFilter;
            Flanger117FilterRegen jetFilter;
            ElectricMistressFeedbackPreEmphasisFilter electroFilter;
            royalFilter.setFeedback (feedback);
            jetFilter.setFeedback (feedback);
            electroFilter.setFeedback (feedback);
            // Must agree with rPrime = ra in electro, which holds only for this setting of the
            // second pot.
            electroFilter.setSecondPot (1.0f);
            struct Case
            {
                ModuleBase* filter;
                Prototype prototype;
                const char* name;
            };
            const Case cases[] = { { &royalFilter, r, "royal" }, { &jetFilter, jet (feedback), "jet" }, { &electroFilter, electro (feedback), "electro" } };
            for (const auto& c : cases)
            {
                c.filter->setSampleRate ((float) fs);
                // The response is measured straight after this call, so the first update of a new
                // filter has to land on the target at once, without the ramp that a later change
                // takes.
                c.filter->update();
                // The expected response is 0 here, and a relative error would be 0 / 0. That NaN
                // would be dropped by std::max and the check would pass untested, so silence is
                // asserted sample by sample instead.
                if (feedback == 0.0f && std::string (c.name) != "electro")
                {
                    // No regeneration at all.
                    const auto h = impulseResponse (*c.filter, 64);
                    for (double v : h)
                        ASSERT_EQ (v, 0.0) << c.name;
                    continue;
                }
                EXPECT_LT (worstError (*c.filter, c.prototype, fs), 1e-9) << c.name << " at " << feedback;
            }
        }

        // The values of the analysis at Feedback 1.
        double den[4], num[4];
        RegenerationPrototypes::royal (1.0f, den, num);
        // Worked from ra = 0, rb = 10000: d1 = 0.00511209 + 2.2e-9 x 10000 = 0.00513409, and c2 =
        // 4.84e-11 x 10000 = 4.84e-7.
        const double d[] = { 1.0, 0.00513409, 2.25634178e-6, 2.49932276e-10 };
        const double c[] = { 0.0, 0.0, 4.84e-7, 1.069156e-11 };
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR (den[k], d[k], 1e-9 * d[k]) << k;
            // For the first two coefficients the tolerance is 0 as well, so they must be exactly
            // 0.
            EXPECT_NEAR (num[k], c[k], 1e-9 * c[k]) << k;
        }
        double jd[2], jn[2];
        RegenerationPrototypes::jet (1.0f, jd, jn);
        EXPECT_DOUBLE_EQ (jd[1], 0.005);
        EXPECT_DOUBLE_EQ (jn[1], 0.005);
        RegenerationPrototypes::jet (0.5f, jd, jn);
        // The tolerance is wider than for the other values because the 0.9 comes from a taper
        // computed in single precision.
        EXPECT_NEAR (jn[1] / jd[1], 0.9, 1e-6);
        double ed[3], en[3];
        RegenerationPrototypes::electro (0.0f, 1.0f, ed, en);
        EXPECT_EQ (en[0], 1.0);
        EXPECT_DOUBLE_EQ (en[1], 0.002244);
        EXPECT_EQ (en[2], 0.0);
    }

    TEST (BbdFilterSets, RegenerationChangesRampInWithoutSteps)
    {
        // A Feedback change while noise runs: the ramped and crossfaded networks
        // reach the new response over their transition without a jump.
        DeluxeElectricMistressFeedbackFilter royalFilter;
        royalFilter.setSampleRate (48000.0f);
        royalFilter.setFeedback (0.2f);
        royalFilter.update();
        const auto x = noise (6000);
        double previous = 0.0, biggestStep = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            // The change comes after the filter has run, so this update starts a ramp. It ends
            // near sample 1000 + 2048 = 3048, well before the 6000 samples are over, which the
            // comparison at the end depends on.
            if (i == 1000)
            {
                royalFilter.setFeedback (1.0f);
                royalFilter.update();
            }
            double y = x[i];
            royalFilter.processMono (y);
            ASSERT_TRUE (std::isfinite (y));
            if (i > 0)
                biggestStep = std::max (biggestStep, std::abs (y - previous));
            previous = y;
        }
        // The input itself can jump by almost 2 between samples. The network's gain peaks at only
        // about a fifth at Feedback 1, so ordinary output steps stay well under this bound and a
        // jump from the change would stand out.
        EXPECT_LT (biggestStep, 1.0);
        // After the 2048-sample ramp it is the Feedback 1 filter.
        DeluxeElectricMistressFeedbackFilter fresh;
        fresh.setSampleRate (48000.0f);
        fresh.setFeedback (1.0f);
        fresh.update();
        // Drops the noise history so that only the coefficients are compared; the new filter has
        // processed nothing and needs no clearing.
        royalFilter.clearState();
        const auto ramped = impulseResponse (royalFilter, 500), direct = impulseResponse (fresh, 500);
        for (size_t i = 0; i < ramped.size(); ++i)
            ASSERT_NEAR (ramped[i], direct[i], 1e-9) << i;
    }

    TEST (PhaserAllpass, ImpulseDelayAndDc)
    {
        PhaserAllpassSection section;
        section.setCoefficient (0.5f);
        // The response of (c - z^-1) / (1 - c z^-1) at c = 0.5: first c, then c^2 - 1 = -0.75,
        // then each value half the one before. The squares sum to 0.25 + 0.5625 / 0.75 = 1, as an
        // all-pass requires.
        const double expected[] = { 0.5, -0.75, -0.375, -0.1875, -0.09375 };
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            section.process (x);
            EXPECT_DOUBLE_EQ (x, expected[i]) << i;
        }

        PhaserAllpassStage stage;
        const double in[] = { 0.3, -0.7, 0.2, 0.9 };
        double previous = 0.0;
        for (double v : in)
        {
            double x = v;
            stage.process (x, 0.0f);
            // With coefficient 0 the section reduces to -z^-1, an inverted delay of one sample, so
            // the first output is the zero initial state.
            EXPECT_EQ (x, -previous);
            previous = v;
        }

        PhaserAllpassStage dc;
        double y = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            // process overwrites its argument, so the constant input has to be set again for each
            // sample.
            y = 1.0;
            dc.process (y, 0.9f);
        }
        // At DC the all-pass gives (c - 1) / (1 - c) = -1 for any c below 1. The transient shrinks
        // by 0.9 a sample and is long gone after 2000.
        EXPECT_NEAR (y, -1.0, 1e-9);

        // Stereo: each channel its own coefficient and state.
        PhaserAllpassStage s, m1, m2;
        for (double v : in)
        {
            double l = v, r = -v, a = v, b = -v;
            // Opposite inputs and coefficients of different sign and size, so swapped coefficients
            // or a shared state would make a channel differ from its mono twin.
            s.processStereo (l, r, 0.3f, -0.6f);
            m1.process (a, 0.3f);
            m2.process (b, -0.6f);
            EXPECT_EQ (l, a);
            EXPECT_EQ (r, b);
        }
    }
}

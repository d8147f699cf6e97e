/*
 * Measures the oversampled loop (interpolate, run a section, decimate), the rate rules that limit
 * its factor, and the dry path that has to stay in step with it. TestOwner supplies the loop: a
 * rate and an exponent are set, prepareFilters turns them into the active factor, and the process
 * calls then run the section on each sub-sample. The tests feed it impulses, sines, constants and
 * silence, and either compare outputs exactly or bound a measured gain. Exponents are powers of
 * two, so 3 means 8x. Filter state lives in the owner, so a run that must start from rest needs a
 * fresh or cleared one.
 */
#include "Dsp/Blocks/OversamplingAlignment.h"
#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Base/DspBase.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"
#include "support/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cmath>
#include <cstdio>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using namespace SignalMeasure;

    // An oversampled section as the engines build one: FxModuleBase plus the
    // mix-in, with the rebuild protocol and the nonlinear section a callable
    // run once per sub-sample.
    template <typename Section>
    class TestOwner : public FxModuleBase
        , public OversamplingBase2
    {
    public:
        explicit TestOwner (Section s = {}) : section (s) { }

        // Both bases are told the rate separately. Nothing is rebuilt here: the new rate reaches
        // the filters when prepareFilters runs, so a caller has to follow up with it.
        void setSampleRate (float rate) override
        {
            FxModuleBase::setSampleRate (rate);
            setBaseSampleRate (rate);
        }

        // With an empty initialise, a reset of this owner comes down to clearing the filter state;
        // the rate and the factor stay as they were.
        void reset() override
        {
            clearState();
            initialise();
        }

        // The qualified name matters: a plain clearState() here would resolve to this override and
        // call itself without end.
        void clearState() override { OversamplingBase2::clearState(); }
        void initialise() override { }

        // Order counts. updateRate settles the active factor, so the oversampled rate is read only
        // after it; the filters are then prepared for that factor, and the state is cleared so
        // that values left from the old factor don't ring into the new one. This is the step at
        // which a pending request takes effect.
        void prepareFilters() override
        {
            updateRate();
            // Keeps the rate as seen in the middle of the rebuild, where a real section would take
            // it for its own coefficients. RateCapAndOversampledRate compares it with the final
            // rate.
            memberRate = getOversampledRate();
            OversamplingBase2::prepareFilters();
            clearState();
            update();
        }

        // numSamples counts base-rate frames. The section runs numSamples times the active factor,
        // so 16 frames at 4x give 64 calls.
        void processStereo (float* left, float* right, int numSamples) override
        {
            processOversampledStereo (left, right, numSamples, section);
        }

        // Sections take two lanes, so the mono form hands over a dummy second one. It is set to
        // zero again for each sub-sample, so whatever a section writes there is dropped and can't
        // build up.
        void processMono (float* samples, int numSamples) override
        {
            processOversampledMono (samples, numSamples, [this] (double& s) {
                double silence = 0.0;
                section (s, silence);
            });
        }

        // Rate and exponent both have to be in place before prepareFilters, which is what makes
        // them active. The exponent is a request: prepare (96000, 3) ends up at 2, that is 4x.
        void prepare (float rate, int exponent)
        {
            setSampleRate (rate);
            setOversampling (exponent);
            prepareFilters();
        }

        Section section;
        // Stays 0 until the first prepareFilters.
        float memberRate = 0.0f;
    };

    // Leaves both lanes alone, so what comes out of an owner using it shows the two filter passes
    // and the float conversions only.
    struct PassThrough
    {
        void operator() (double&, double&) const noexcept { }
    };

    // Keeps no state and treats the lanes apart, so separate owners can be compared call by call
    // and the right input can't affect the left output. An input of 1.0 gives about 0.995, so
    // full-scale signals are driven well into the curve.
    struct Tanh3
    {
        void operator() (double& l, double& r) const noexcept
        {
            l = std::tanh (3.0 * l);
            r = std::tanh (3.0 * r);
        }
    };

    using PassOwner = TestOwner<PassThrough>;

    // Runs a stereo float signal through an owner in blocks of 128.
    template <typename Owner>
    std::vector<float> runLeft (Owner& owner, const std::vector<float>& input)
    {
        // The same input feeds both channels, and only the left one is returned. The last block
        // may be short: 1000 samples make seven blocks of 128 and one of 104. State isn't cleared
        // here, so the result depends on what the owner ran before.
        std::vector<float> l (input), r (input);
        for (size_t i = 0; i < l.size(); i += 128)
        {
            const int n = (int) std::min<size_t> (128, l.size() - i);
            owner.processStereo (l.data() + i, r.data() + i, n);
        }
        return l;
    }

    // Gain of the owner's whole loop for a sine at `freq` (Hz).
    double loopGainDb (int exponent, double freq, float rate = 48000.0f)
    {
        // A new owner for each call keeps one frequency's tail out of the next measurement.
        PassOwner owner;
        owner.prepare (rate, exponent);
        return gainDb (
            [&] (double x) {
                // The measurement works sample by sample, so the block call is used with a length
                // of one; state carries over between calls in the owner. The signal is rounded to
                // float on the way in and out, as in normal processing.
                float l = (float) x, r = (float) x;
                owner.processStereo (&l, &r, 1);
                return (double) l;
            },
            freq, rate, 4096, 16384);
    }

    TEST (RateBands, BandsCapsAndColumns)
    {
        // The pair 34049 and 34050 pins the lower edge of band 1 to the hertz; the other rows
        // place common rates and the values 68000 and 136000, which already belong to the higher
        // band.
        struct Band
        {
            float rate;
            int band;
        };
        for (auto b : { Band { 22050.0f, 0 }, Band { 32000.0f, 0 }, Band { 34049.0f, 0 }, Band { 34050.0f, 1 },
                        Band { 44100.0f, 1 }, Band { 48000.0f, 1 }, Band { 68000.0f, 2 }, Band { 88200.0f, 2 },
                        Band { 96000.0f, 2 }, Band { 136000.0f, 3 }, Band { 176400.0f, 3 }, Band { 384000.0f, 3 } })
            EXPECT_EQ (RateBands::bandIndex (b.rate), b.band) << b.rate;

        // The rows fit one limit: the rate times the factor stays below 544800 Hz. So 68099 x 8 =
        // 544792 keeps exponent 3, while 68100 x 8 = 544800 drops to 2. Exponents without filters
        // behave differently: 7 or -1 at 48 kHz gives 0, yet 9 at 96 kHz gives 2, because there
        // the rate's own cap of 2 applies.
        struct Cap
        {
            float rate;
            int requested, capped;
        };
        for (auto c : { Cap { 22050.0f, 3, 3 }, Cap { 32000.0f, 3, 3 }, Cap { 68099.0f, 3, 3 }, Cap { 68100.0f, 3, 2 },
                        Cap { 88200.0f, 3, 2 }, Cap { 96000.0f, 1, 1 }, Cap { 136200.0f, 3, 1 }, Cap { 176400.0f, 2, 1 },
                        Cap { 272400.0f, 3, 0 }, Cap { 384000.0f, 2, 0 }, Cap { 48000.0f, 7, 0 }, Cap { 48000.0f, -1, 0 },
                        Cap { 96000.0f, 9, 2 }, Cap { 384000.0f, -5, 0 } })
            EXPECT_EQ (RateBands::cappedOversamplingExponent (c.requested, c.rate), c.capped)
                << c.rate << " " << c.requested;

        // A rate outside the table returns the previous column, as 22050, 32000 and 768000 do
        // here. Matching isn't exact, though: 44999 still lands in the column of 44100. The
        // previous value differs from the expected one in the rows that should match, so a lookup
        // that merely returned it would fail.
        struct Column
        {
            float rate;
            int previous, column;
        };
        for (auto c : { Column { 44100.0f, 5, 0 }, Column { 48000.0f, 5, 1 }, Column { 88200.0f, 0, 2 },
                        Column { 96000.0f, 0, 3 }, Column { 176400.0f, 0, 4 }, Column { 192000.0f, 0, 5 },
                        Column { 352800.0f, 0, 6 }, Column { 384000.0f, 0, 7 }, Column { 22050.0f, 3, 3 },
                        Column { 32000.0f, 4, 4 }, Column { 768000.0f, 2, 2 }, Column { 44999.0f, 6, 0 } })
            EXPECT_EQ (RateBands::rateColumn (c.rate, c.previous), c.column) << c.rate;
    }

    TEST (OversamplingBase2, RateCapAndOversampledRate)
    {
        // The expected rate is the base rate times two to the capped exponent, for example 68099 x
        // 8 = 544792. These products are whole numbers small enough for a float to hold exactly,
        // which is why plain equality works.
        struct Case
        {
            float rate;
            int requested, capped;
            float oversampled;
        };
        for (auto c : { Case { 44100.0f, 3, 3, 352800.0f }, Case { 48000.0f, 2, 2, 192000.0f },
                        Case { 22050.0f, 3, 3, 176400.0f }, Case { 32000.0f, 3, 3, 256000.0f },
                        Case { 68099.0f, 3, 3, 544792.0f }, Case { 68100.0f, 3, 2, 272400.0f },
                        Case { 88200.0f, 3, 2, 352800.0f }, Case { 96000.0f, 3, 2, 384000.0f },
                        Case { 176400.0f, 3, 1, 352800.0f }, Case { 192000.0f, 2, 1, 384000.0f },
                        Case { 272400.0f, 3, 0, 272400.0f }, Case { 384000.0f, 3, 0, 384000.0f },
                        Case { 48000.0f, 5, 0, 48000.0f }, Case { 44100.0f, -2, 0, 44100.0f } })
        {
            PassOwner owner;
            owner.prepare (c.rate, c.requested);
            // The getter returns the capped value, not the number passed in: the cap overwrites
            // the request. OversamplingAlignment keeps its request instead, see
            // CapFollowsTheRateButTheRequestStays.
            EXPECT_EQ (owner.getRequestedExponent(), c.capped) << c.rate << " " << c.requested;
            EXPECT_EQ (owner.getActiveExponent(), c.capped);
            EXPECT_EQ (owner.areFiltersEnabled(), c.capped != 0);
            EXPECT_EQ (owner.getOversampledRate(), c.oversampled);
            EXPECT_EQ (owner.memberRate, c.oversampled);
        }
    }

    TEST (OversamplingBase2, CapStaysUntilTheNextRequestAndRequestsWaitForTheRebuild)
    {
        PassOwner owner;
        owner.prepare (96000.0f, 3);
        EXPECT_EQ (owner.getActiveExponent(), 2);
        owner.setSampleRate (48000.0f);
        owner.prepareFilters();
        EXPECT_EQ (owner.getActiveExponent(), 2); // the capped value replaced the request
        owner.setOversampling (3);
        EXPECT_EQ (owner.getActiveExponent(), 2); // nothing changes before the rebuild

        // A request alone leaves processing at the active factor.
        PassOwner reference;
        // Prepared directly at the factor the owner should still be using. With exponent 3 merely
        // requested, the two outputs have to be equal; any early switch to 8x would change the
        // samples.
        reference.prepare (48000.0f, 2);
        std::vector<float> in (1000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin (0.05 * (double) i);
        owner.clearState();
        EXPECT_EQ (runLeft (owner, in), runLeft (reference, in));

        // The rebuild now takes up the waiting request: 48000 x 8 = 384000.
        owner.prepareFilters();
        EXPECT_EQ (owner.getActiveExponent(), 3);
        EXPECT_EQ (owner.getOversampledRate(), 384000.0f);
    }

    TEST (OversamplingBase2, OneTimesPassesSamplesUnchanged)
    {
        PassOwner owner;
        owner.prepare (44100.0f, 0);
        EXPECT_FALSE (owner.areFiltersEnabled());
        double l = 0.123, r = -0.456;
        // With exponent 0 the per-sample operations must return their argument untouched, so the
        // doubles can be compared for equality after passing through both.
        owner.interpolateStereo (l, r);
        owner.decimateStereo (l, r);
        owner.interpolateMono (l);
        owner.decimateMono (l);
        EXPECT_EQ (l, 0.123);
        EXPECT_EQ (r, -0.456);

        // The count is captured by reference, so it holds even if the callable is copied on its
        // way into the loop. At 1x there is one call per frame, and a float taken to double and
        // back keeps its value, hence the exact comparison of the buffers.
        int calls = 0;
        auto counter = [&] (double& a, double& b) {
            ++calls;
            a *= 1.0;
            b *= 1.0;
        };
        std::vector<float> left { 0.1f, -0.2f, 0.3f }, right { 1.0f, 0.5f, -0.25f };
        const auto l0 = left, r0 = right;
        owner.processOversampledStereo (left.data(), right.data(), 3, counter);
        EXPECT_EQ (calls, 3);
        EXPECT_EQ (left, l0);
        EXPECT_EQ (right, r0);
    }

    TEST (OversamplingBase2, SectionRunsOncePerSubSampleInOrder)
    {
        for (int exponent = 0; exponent <= 3; ++exponent)
        {
            PassOwner owner;
            owner.prepare (48000.0f, exponent);
            std::vector<double> seen;
            std::vector<float> left (16, 0.0f), right (16, 0.0f);
            left[0] = 1.0f;
            owner.processOversampledStereo (left.data(), right.data(), 16, [&] (double& l, double&) { seen.push_back (l); });
            const size_t factor = (size_t) 1 << exponent;
            ASSERT_EQ (seen.size(), 16 * factor);
            // The sub-samples are the interpolator's impulse response, sample by
            // sample: the same as stepping the filter by hand.
            PassOwner manual;
            manual.prepare (48000.0f, exponent);
            for (size_t i = 0; i < seen.size(); ++i)
            {
                // Filling up with zeros divides the mean level by the factor, so the one nonzero
                // sub-sample is multiplied by it: at 4x the filter sees 4, 0, 0, 0. The loop does
                // this itself, but the per-sample call doesn't, so manual code has to.
                double x = i == 0 ? (double) factor : 0.0, silence = 0.0;
                manual.interpolateStereo (x, silence);
                EXPECT_EQ (seen[i], x) << exponent << " " << i;
            }
        }
    }

    // The fast loop (zero-skipping interpolator, compile-time factor), the
    // stage-by-stage block form and a hand-written loop over the per-sample
    // operations all give the same samples, through a nonlinear section.
    TEST (OversamplingBase2, LoopBlockAndPerSampleFormsAgreeBitForBit)
    {
        for (int exponent = 1; exponent <= 3; ++exponent)
        {
            const int factor = 1 << exponent;
            // Three owners, because each form advances its own filter state; sharing one would
            // feed a form the tail of another.
            TestOwner<Tanh3> fast, block, manual;
            for (auto* o : { &fast, &block, &manual })
                o->prepare (44100.0f, exponent);

            const int n = 300;
            std::vector<float> inL (n), inR (n);
            for (int i = 0; i < n; ++i)
            {
                inL[(size_t) i] = (float) (0.8 * std::sin (0.07 * i));
                inR[(size_t) i] = (float) (0.5 * std::cos (0.011 * i));
            }

            auto fastL = inL, fastR = inR;
            fast.processStereo (fastL.data(), fastR.data(), n);

            std::vector<double> upL ((size_t) (n * factor)), upR ((size_t) (n * factor));
            auto blockL = inL, blockR = inR;
            // Takes base-rate samples without the factor gain and fills n times the factor
            // sub-samples, 2400 at 8x. Both block calls are given n in base-rate frames, not
            // sub-samples.
            block.interpolateBlock (blockL.data(), blockR.data(), n, upL.data(), upR.data());
            for (size_t i = 0; i < upL.size(); ++i)
                Tanh3() (upL[i], upR[i]);
            block.decimateBlock (upL.data(), upR.data(), n, blockL.data(), blockR.data());

            std::vector<float> manualL (inL), manualR (inR);
            for (int i = 0; i < n; ++i)
            {
                double firstL = 0.0, firstR = 0.0;
                for (int k = 0; k < factor; ++k)
                {
                    double l = k == 0 ? factor * (double) inL[(size_t) i] : 0.0;
                    double r = k == 0 ? factor * (double) inR[(size_t) i] : 0.0;
                    manual.interpolateStereo (l, r);
                    Tanh3() (l, r);
                    // The decimation filter has to see each sub-sample to keep its state right,
                    // even though only the first output of the frame is kept.
                    manual.decimateStereo (l, r);
                    // Sub-sample 0 is the one the loop keeps. Taking another would shift the
                    // output by a fraction of a base-rate sample, and the exact comparisons below
                    // would fail.
                    if (k == 0)
                    {
                        firstL = l;
                        firstR = r;
                    }
                }
                manualL[(size_t) i] = (float) firstL;
                manualR[(size_t) i] = (float) firstR;
            }
            // Equality without tolerance means the forms must also round alike. A change that only
            // reorders the arithmetic in one of them can fail here although its filter is still
            // correct.
            EXPECT_EQ (fastL, blockL) << factor;
            EXPECT_EQ (fastR, blockR) << factor;
            EXPECT_EQ (fastL, manualL) << factor;
            EXPECT_EQ (fastR, manualR) << factor;
        }
    }

    TEST (OversamplingBase2, MonoEqualsTheLeftChannelOfStereo)
    {
        for (int exponent = 0; exponent <= 3; ++exponent)
        {
            TestOwner<Tanh3> stereo, mono;
            stereo.prepare (48000.0f, exponent);
            mono.prepare (48000.0f, exponent);
            // The right channel carries a different signal, so leakage from it into the left lane
            // would show as a difference from the mono run.
            std::vector<float> l (512), r (512), m;
            for (size_t i = 0; i < l.size(); ++i)
            {
                l[i] = (float) (0.7 * std::sin (0.03 * (double) i));
                r[i] = (float) std::cos (0.2 * (double) i);
            }
            m = l;
            stereo.processStereo (l.data(), r.data(), 512);
            mono.processMono (m.data(), 512);
            EXPECT_EQ (l, m) << exponent;
        }
    }

    TEST (OversamplingBase2, ConstantInputKeepsItsLevelAtEveryFactor)
    {
        for (float rate : { 44100.0f, 96000.0f, 384000.0f })
            for (int exponent = 0; exponent <= 3; ++exponent)
            {
                // Factors above the cap run at the capped one: 96 kHz with exponent 3 is tested at
                // 4x, and at 384 kHz each exponent gives 1x.
                PassOwner owner;
                owner.prepare (rate, exponent);
                std::vector<float> l (8192, 1.0f), r (8192, -0.5f);
                owner.processStereo (l.data(), r.data(), 8192);
                // The last of 8192 samples is read, long after the step at the start. The
                // tolerances are 0.1 percent of each level.
                EXPECT_NEAR (l.back(), 1.0f, 0.001f) << rate << " " << exponent;
                EXPECT_NEAR (r.back(), -0.5f, 0.0005f) << rate << " " << exponent;
                std::vector<float> m (8192, 0.25f);
                // Without this the mono run would begin from the settled stereo state instead of
                // from rest.
                owner.clearState();
                owner.processMono (m.data(), 8192);
                EXPECT_NEAR (m.back(), 0.25f, 0.00025f) << rate << " " << exponent;
            }
    }

    // The filters alone at the oversampled rate (ripple up to 0.89 of the base
    // rate's Nyquist frequency, stopband from 0.96 / 0.98 / 1.0 of it), and the
    // whole interpolate-then-decimate loop at the base rate.
    TEST (OversamplingBase2, PassbandRippleAndStopbandAttenuation)
    {
        struct Case
        {
            int exponent;
            double singleRipple, loopRipple, stopStart, stopDb;
        };
        const Case cases[] = { { 1, 0.0011, 0.0025, 0.96, 83.0 }, { 2, 0.0011, 0.0025, 0.98, 90.0 }, { 3, 0.05, 0.1, 1.0, 80.0 } };
        const double rate = 48000.0, nyquist = 24000.0;
        for (const auto& c : cases)
        {
            const int factor = 1 << c.exponent;
            const double upRate = rate * factor;

            // Impulse response of one filter, taken through the per-sample operation.
            PassOwner owner;
            owner.prepare ((float) rate, c.exponent);
            // Called once per oversampled sample with nothing dropped, so the response is at the
            // oversampled rate. Its 131072 samples put the bins about 0.73 Hz apart at 2x and 2.9
            // Hz at 8x.
            const auto h = ImpulseResponse::of (1 << 17, [&] (double& x) { owner.decimateMono (x); });
            const auto spectrum = magnitudeSpectrum (h, h.size());
            const double binHz = upRate / (double) h.size();
            double passMax = -1e9, passMin = 1e9, stopMax = -1e9;
            for (size_t k = 0; k < spectrum.size(); ++k)
            {
                const double f = (double) k * binHz, db = toDb (spectrum[k]);
                // The passband ends at 21360 Hz; at 2x the stopband begins at 23040 Hz. Bins in
                // the transition between them are held to no limit.
                if (f <= 0.89 * nyquist)
                {
                    passMax = std::max (passMax, db);
                    passMin = std::min (passMin, db);
                }
                else if (f >= c.stopStart * nyquist)
                    stopMax = std::max (stopMax, db);
            }
            EXPECT_NEAR (toDb (spectrum[0]), 0.0, 0.001) << factor << "x DC";
            EXPECT_LT (passMax - passMin, c.singleRipple) << factor << "x single-filter ripple";
            EXPECT_LT (stopMax, -c.stopDb) << factor << "x stopband";

            // The loop, sine by sine up to 0.89 of the Nyquist frequency.
            double loopMax = -1e9, loopMin = 1e9;
            int point = 0;
            for (double f = 200.0; f <= 0.89 * nyquist; f += 0.89 * nyquist / 24.0)
            {
                // The counter moves on for skipped points too, so the choice depends on a point's
                // position in the sweep.
                if (! SanitizerBudget::plays (point++))
                    continue;
                const double db = loopGainDb (c.exponent, f);
                loopMax = std::max (loopMax, db);
                loopMin = std::min (loopMin, db);
            }
            // The sweep goes up in steps of 890 Hz from 200 Hz and its last point is 20670 Hz, so
            // the band edge at 21360 Hz needs a measurement of its own. It stands outside the
            // skipping and is taken on each run.
            const double edge = loopGainDb (c.exponent, 0.89 * nyquist);
            loopMax = std::max (loopMax, edge);
            loopMin = std::min (loopMin, edge);
            // The signal passes a filter twice in the loop, so the limits are about double those
            // of a single filter: 0.05 dB becomes 0.1 dB at 8x.
            EXPECT_LT (loopMax - loopMin, c.loopRipple) << factor << "x loop ripple";
            std::printf ("[ figures  ] %dx: single-filter ripple %.5f dB, loop ripple %.5f dB, stopband %.2f dB\n", factor,
                         passMax - passMin, loopMax - loopMin, -stopMax);
        }
    }

    // The running filters have the transfer function of the tabulated direct-form
    // sets (evaluated here in extended precision), each run in its parallel form.
    TEST (OversamplingBase2, FiltersRealiseTheTabulatedSets)
    {
        for (int exponent = 1; exponent <= 3; ++exponent)
        {
            const auto& c = OversamplingFilter::coefficientsFor (exponent);
            PassOwner owner;
            owner.prepare (48000.0f, exponent);
            const auto h = ImpulseResponse::of (1 << 15, [&] (double& x) { owner.interpolateMono (x); });
            const auto spectrum = magnitudeSpectrum (h, h.size());
            double worstPass = 0.0, worstStop = 0.0;
            for (size_t k = 0; k < spectrum.size(); k += 7)
            {
                const long double w = 2.0L * (long double) pi * (long double) k / (long double) h.size();
                std::complex<long double> num = 0.0L, den = 0.0L;
                // Horner's scheme in z^-1: going from the highest power down, each turn multiplies
                // by z^-1 and adds the next coefficient, ending with the constant term.
                for (int i = 14; i >= 0; --i)
                {
                    const auto z1 = std::polar (1.0L, -w);
                    // The numerator is symmetric and only b[0] to b[7] are read, so the index is
                    // mirrored above 7: b[10] is taken from b[4], b[14] from b[0].
                    num = num * z1 + (long double) c.b[i <= 7 ? i : 14 - i];
                    den = den * z1 + (long double) c.a[i];
                }
                const double expected = (double) std::abs (num / den);
                const double error = std::abs (spectrum[k] - expected);
                // Errors are absolute gains, so the split at 0.5 (about -6 dB) allows a tighter
                // bound where the gain is small: 1e-6 is -120 dB.
                if (expected > 0.5)
                    worstPass = std::max (worstPass, error);
                else
                    worstStop = std::max (worstStop, error);
            }
            EXPECT_LT (worstPass, 1e-5) << (1 << exponent) << "x"; // below 0.0001 dB
            EXPECT_LT (worstStop, 1e-6) << (1 << exponent) << "x";
        }
    }

    TEST (OversamplingBase2, LoopNearNyquistRejectsAndPasses)
    {
        struct Case
        {
            int exponent;
            double minRejectionDb;
        };
        // Probed at 22800 Hz, just inside the base rate's Nyquist frequency. The demanded
        // rejection falls as the factor rises, and the passband check at 19200 Hz covers 2x and 4x
        // only.
        for (auto c : { Case { 1, 100.0 }, Case { 2, 80.0 }, Case { 3, 65.0 } })
            EXPECT_LT (loopGainDb (c.exponent, 0.95 * 24000.0), -c.minRejectionDb) << (1 << c.exponent) << "x";
        for (int exponent : { 1, 2 })
            EXPECT_NEAR (loopGainDb (exponent, 0.8 * 24000.0), 0.0, 0.1) << (1 << exponent) << "x";
    }

    // A 5 kHz sine at 48 kHz through tanh(3x) inside the loop. The capture is an
    // exact number of periods (4800 samples, 500 cycles), so every harmonic and
    // every alias (all on multiples of 1 kHz) sits on its own DFT bin.
    TEST (OversamplingBase2, AliasingOfTanhThreeX)
    {
        // The 4800 captured samples last 0.1 s, giving bins of 10 Hz and putting 5 kHz on bin 500.
        // The 9600 samples before them let the filters settle, so the start-up transient doesn't
        // spread over the bins.
        const int settle = 9600, length = 4800;
        double figures[4] = {};
        for (int exponent = 0; exponent <= 3; ++exponent)
        {
            TestOwner<Tanh3> owner;
            owner.prepare (48000.0f, exponent);
            std::vector<float> l ((size_t) (settle + length)), r;
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = (float) std::sin (2.0 * pi * 5000.0 * (double) i / 48000.0);
            r = l;
            owner.processStereo (l.data(), r.data(), (int) l.size());
            std::vector<double> capture (l.begin() + settle, l.end());
            const auto m = dftMagnitudes (capture); // bin k = 10 k Hz
            const double fundamental = m[500];
            double worst = 0.0;
            size_t worstBin = 0;
            // Starts at 1 to leave out DC, and multiples of 500 are true harmonics. At 1x, for
            // example, the fifth harmonic at 25 kHz folds to 23 kHz, bin 2300, which is counted.
            for (size_t k = 1; k < m.size(); ++k)
                if (k % 500 != 0 && m[k] > worst)
                {
                    worst = m[k];
                    worstBin = k;
                }
            std::printf ("[ figures  ] %dx: worst non-harmonic at %zu Hz\n", 1 << exponent, worstBin * 10);
            figures[exponent] = toDb (worst / fundamental);
        }
        std::printf ("[ figures  ] tanh(3x) largest non-harmonic component: 1x %.1f dB, 2x %.1f dB, 4x %.1f dB, "
                     "8x %.1f dB\n",
                     figures[0], figures[1], figures[2], figures[3]);
        // A lower bound on purpose: the aliasing at 1x has to be clearly visible, or the limits on
        // the higher factors would prove nothing.
        EXPECT_GT (figures[0], -60.0);
        EXPECT_LT (figures[1], figures[0] - 20.0);
        EXPECT_LT (figures[2], -90.0);
        EXPECT_LT (figures[3], -90.0);
    }

    // After a burst, a long silence through the loop ends in zeros or normal
    // numbers, never subnormal ones.
    TEST (OversamplingBase2, SilenceAfterSignalLeavesNoSubnormals)
    {
        for (int exponent = 1; exponent <= 3; ++exponent)
        {
            PassOwner owner;
            owner.prepare (48000.0f, exponent);
            std::vector<float> l (48000, 0.0f), r (48000, 0.0f);
            // Alternating full-scale samples, the fastest change the base rate can carry, followed
            // by 47936 zeros for the states to decay.
            for (size_t i = 0; i < 64; ++i)
                l[i] = r[i] = (i % 2 == 0) ? 1.0f : -1.0f;
            owner.processStereo (l.data(), r.data(), (int) l.size());
            // Collected in one flag so that a failure is reported once per factor, not for
            // thousands of samples.
            bool normal = true;
            for (size_t i = 0; i < l.size(); ++i)
                normal = normal && isNormalOrZero (l[i]) && isNormalOrZero (r[i]);
            EXPECT_TRUE (normal) << (1 << exponent) << "x";
            EXPECT_LT (std::abs (l.back()), 1e-30f);
        }
    }

    // ---------------------------------------------------------------------------

    TEST (OversamplingAlignment, OneTimesIsBitIdentical)
    {
        OversamplingAlignment dry;
        dry.setSampleRate (48000.0f);
        dry.setOversampling (0);
        dry.clearState();
        dry.initialise();
        dry.update();
        // Includes values as small as 1e-30, which would vanish if anything sizeable were added
        // and taken away again. The right buffer goes through both the stereo and the mono call.
        std::vector<float> l { 0.1f, -1.0f, 3.0e-9f, 0.77f }, r { 1.0f, 0.0f, -0.5f, 1.0e-30f };
        const auto l0 = l, r0 = r;
        dry.processStereo (l.data(), r.data(), 4);
        dry.processMono (r.data(), 4);
        EXPECT_EQ (l, l0);
        EXPECT_EQ (r, r0);
    }

    TEST (OversamplingAlignment, CapFollowsTheRateButTheRequestStays)
    {
        OversamplingAlignment dry;
        dry.setOversampling (3);
        // In this order: each rate change meets the request made once above.
        struct Case
        {
            float rate;
            int active;
        };
        // The return to 3 at 48 kHz, after the cap of 2 at 96 kHz, shows that the original request
        // was kept and is capped afresh for each rate.
        for (auto c : { Case { 96000.0f, 2 }, Case { 48000.0f, 3 }, Case { 44100.0f, 3 }, Case { 384000.0f, 0 } })
        {
            dry.setSampleRate (c.rate);
            dry.update();
            EXPECT_EQ (dry.getActiveExponent(), c.active) << c.rate;
        }
        dry.setOversampling (6); // no filters for this factor: left untouched
        // At 48 kHz the earlier request of 3 would be active again, so an exponent of 0 shows that
        // 6 replaced it and was neither ignored nor lowered to 3.
        dry.setSampleRate (48000.0f);
        dry.update();
        EXPECT_EQ (dry.getActiveExponent(), 0);
        EXPECT_EQ (dry.getRequestedExponent(), 6);
    }

    // Dry and wet paths agree sample for sample at every factor and rate, and a
    // constant keeps its level.
    TEST (OversamplingAlignment, MatchesAPassThroughOversampledStage)
    {
        for (float rate : { 32000.0f, 48000.0f, 96000.0f, 176400.0f, 384000.0f })
            for (int exponent = 0; exponent <= 3; ++exponent)
            {
                OversamplingAlignment dry;
                dry.setSampleRate (rate);
                dry.setOversampling (exponent);
                dry.clearState();
                dry.initialise();
                dry.update();
                PassOwner wet;
                // The dry path and the owner are given the same uncapped request and must reach
                // the same factor by themselves: at 176.4 kHz, exponents 2 and 3 both become 1.
                wet.prepare (rate, exponent);

                std::vector<float> l (2048), r (2048);
                for (size_t i = 0; i < l.size(); ++i)
                {
                    // An irregular sine with an offset on the left and a square wave with a period
                    // of 300 samples on the right, so a delay error of even one sample would show.
                    l[i] = (float) (0.3 + 0.5 * std::sin (0.01 * (double) i * (double) (i % 7)));
                    r[i] = (float) (i % 300 < 150 ? 0.9 : -0.9);
                }
                auto dl = l, dr = r, wl = l, wr = r, dm = l, wm = l;
                for (size_t i = 0; i < l.size(); i += 256)
                {
                    dry.processStereo (dl.data() + i, dr.data() + i, 256);
                    wet.processStereo (wl.data() + i, wr.data() + i, 256);
                }
                EXPECT_EQ (dl, wl) << rate << " " << exponent;
                EXPECT_EQ (dr, wr) << rate << " " << exponent;

                // Both sides are cleared together, so the mono comparison starts from rest on
                // each.
                dry.clearState();
                wet.clearState();
                dry.processMono (dm.data(), (int) dm.size());
                wet.processMono (wm.data(), (int) wm.size());
                EXPECT_EQ (dm, wm) << rate << " " << exponent;

                // Runs on from the state the mono signal left; 4096 samples give that tail time to
                // die away before the last one is read.
                std::vector<float> dc (4096, 0.6f);
                dry.processMono (dc.data(), (int) dc.size());
                EXPECT_NEAR (dc.back(), 0.6f, 0.0006f);
            }
    }
}

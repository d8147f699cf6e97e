// How a new design takes effect, form by form: one table of every form with
// its transition lengths by rate band, where its ramp lands and what a
// redesign in the middle of a ramp does.

#include <gtest/gtest.h>

#include "Dsp/Blocks/CircuitFilterTestSupport.h"
#include "support/FileNamespace.h"

#include <algorithm>
#include <array>
#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CircuitFilterTest;

    // Selects how strictly the end of a ramp is checked: bit for bit against the target, bit for
    // bit against the ramp formula, or within a tolerance.
    enum class Landing
    {
        immediate,           // no ramp: a design applies from the next sample
        crossfade,           // see the crossfade tests below
        accumulatedNear,     // added steps, not set to the target: within round-off of it
        interpolatedFormula, // start + L step, not set to the target
        exactTarget          // the L-th step copies the target
    };

    // Says what the tests expect when a design arrives before the previous ramp has finished, and
    // so which sequence of calls and block starts they run.
    enum class MidRampRedesign
    {
        appliesAtOnce,
        notApplicable,
        restarts,            // a full ramp from the values reached
        stopsUntilRampStart, // frozen where it is until startCoefficientRamp
        endsOnNewTarget      // the old ramp runs on and its last step jumps to the new target
    };

    // What is expected of one form. make builds a new probe at each call, so no test inherits
    // coefficients or histories from another.
    struct RampCase
    {
        std::string name;
        std::function<std::unique_ptr<Probe>()> make;
        std::array<int, 4> lengths; // by rate band, lowest first
        Landing landing;
        MidRampRedesign redesign;
        // Where this is set, the halfway point is compared exactly, since the same formula gives
        // the same rounding; accumulated steps gather round-off and get a tolerance.
        bool interpolated = false; // start + n step, else accumulated steps
    };

    constexpr std::array<int, 4> none { 0, 0, 0, 0 };
    // Counted in processing calls, like the two tables below; a stereo call counts once.
    constexpr std::array<int, 4> crossfades { 64, 128, 256, 512 };
    constexpr std::array<int, 4> ramps { 1024, 2048, 4096, 8192 };
    // Twice the ramps above in each band; used by the three ModSZBase forms ending in x.
    constexpr std::array<int, 4> accumulatingRamps { 2048, 4096, 8192, 16384 };

    std::vector<RampCase> rampCases()
    {
        using L = Landing;
        using R = MidRampRedesign;
        // A new form belongs in this table, since the ramp tests below take their forms and
        // expectations from it. Lengths, landing and redesign must agree: the loops use the length
        // to decide when to look and the other two to decide what to expect.
        return {
            { "SZBase1s", maker<SZProbe<SZBase1s>>(), none, L::immediate, R::appliesAtOnce },
            { "SZBase2s", maker<SZProbe<SZBase2s>>(), none, L::immediate, R::appliesAtOnce },
            { "SZBase3s", maker<SZProbe<SZBase3s>>(), none, L::immediate, R::appliesAtOnce },
            { "SZBase4s", maker<SZProbe<SZBase4s>>(), none, L::immediate, R::appliesAtOnce },
            { "SZBase5s", maker<SZProbe<SZBase5s>>(), none, L::immediate, R::appliesAtOnce },
            { "SZBase1", maker<SZProbe<SZBase1>>(), crossfades, L::crossfade, R::notApplicable },
            { "SZBase2", maker<SZProbe<SZBase2>>(), crossfades, L::crossfade, R::notApplicable },
            { "SZBase3", maker<SZProbe<SZBase3>>(), crossfades, L::crossfade, R::notApplicable },
            { "SZBase4", maker<SZProbe<SZBase4>>(), crossfades, L::crossfade, R::notApplicable },
            { "SZBase5", maker<SZProbe<SZBase5>>(), crossfades, L::crossfade, R::notApplicable },
            { "SZBase1x", maker<SZProbe<SZBase1x>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase2x", maker<SZProbe<SZBase2x>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase3x", maker<SZProbe<SZBase3x>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase4x", maker<SZProbe<SZBase4x>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase5x", maker<SZProbe<SZBase5x>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase5xII", maker<SZProbe<SZBase5xII>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase5xTII", maker<SZProbe<SZBase5xTII>>(), ramps, L::accumulatedNear, R::restarts },
            { "SZBase5y", maker<SZProbe<SZBase5y>>(), ramps, L::interpolatedFormula, R::restarts, true },
            { "SZBase5yTII", maker<SZProbe<SZBase5yTII>>(), ramps, L::interpolatedFormula, R::restarts, true },
            { "ModSZBase1y", maker<ModProbe<ModSZBase1y>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase2y", maker<ModProbe<ModSZBase2y>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase3y", maker<ModProbe<ModSZBase3y>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase4y", maker<ModProbe<ModSZBase4y>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase5y", maker<ModProbe<ModSZBase5y>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase6y", maker<ModProbe<ModSZBase6y>>(), ramps, L::exactTarget, R::endsOnNewTarget, true },
            { "ModSZBase1yTII", maker<ModProbe<ModSZBase1yTII>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase3yTII", maker<ModProbe<ModSZBase3yTII>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase5yTII", maker<ModProbe<ModSZBase5yTII>>(), ramps, L::exactTarget, R::stopsUntilRampStart, true },
            { "ModSZBase6yTII", maker<ModProbe<ModSZBase6yTII>>(), ramps, L::exactTarget, R::endsOnNewTarget, true },
            { "ModSZBase3x", maker<ModProbe<ModSZBase3x>>(), accumulatingRamps, L::exactTarget, R::endsOnNewTarget },
            { "ModSZBase4x", maker<ModProbe<ModSZBase4x>>(), accumulatingRamps, L::exactTarget, R::endsOnNewTarget },
            { "ModSZBase5x", maker<ModProbe<ModSZBase5x>>(), accumulatingRamps, L::exactTarget, R::endsOnNewTarget },
            { "FxSZBase1", maker<FxProbe<FxSZBase1>>(), ramps, L::exactTarget, R::restarts },
            { "FxSZBase2", maker<FxProbe<FxSZBase2>>(), ramps, L::exactTarget, R::restarts },
            { "FxSZBase3", maker<FxProbe<FxSZBase3>>(), ramps, L::exactTarget, R::restarts },
            { "FxSZBase4", maker<FxProbe<FxSZBase4>>(), ramps, L::exactTarget, R::restarts },
        };
    }

    using Set = std::vector<double>;

    // The design a form makes while 'inUse' plays (sections matched to it).
    Set referenceDesign (const AnalogDesign& d, int order, double fs, const Set& inUse = {})
    {
        double a0 = 0.0;
        Set c ((size_t) BilinearDesign::numCoefficients (order));
        // An empty inUse becomes a null pointer, meaning a design with no earlier sections to
        // match. To predict what a probe will hold, a caller has to pass the set that was in use
        // when the probe was redesigned.
        EXPECT_TRUE (BilinearDesign::design (d.den.data(), d.num.data(), order, fs, a0, c.data(), inUse.empty() ? nullptr : inUse.data()));
        return c;
    }

    // Copies the set, so that a later processing call cannot change a value kept for comparison.
    Set currentOf (const Probe& p)
    {
        return Set (p.current(), p.current() + BilinearDesign::numCoefficients (p.order()));
    }

    // The order of operations counts, because some results are compared bit for bit. The lengths
    // are powers of two, so 1 / length is exact, but from + (to - from) can still round to
    // something other than to, which is why a form that ends on this formula need not hold its
    // target exactly.
    Set lineAt (const Set& from, const Set& to, int n, int length)
    {
        Set r (from.size());
        for (size_t k = 0; k < from.size(); ++k)
            r[k] = from[k] + (double) n * ((to[k] - from[k]) * (1.0 / (double) length));
        return r;
    }

    // The largest error of any coefficient, absolute up to magnitude 1 and relative above it:
    // 4.002 against 4 counts as 0.0005.
    double distance (const Set& a, const Set& b)
    {
        double d = 0.0;
        for (size_t k = 0; k < a.size(); ++k)
            d = std::max (d, std::abs (a[k] - b[k]) / std::max (1.0, std::abs (b[k])));
        return d;
    }

    // n processing calls, with the owner's block start every 64 calls when asked.
    void run (Probe& p, int n, bool blockStarts, Noise& noise)
    {
        // With blockStarts set, the first call is preceded by a block start, so a waiting ramp
        // begins at once and n calls are n steps. Without it, a form that waits for its start
        // stays where it is.
        for (int i = 0; i < n; ++i)
        {
            if (blockStarts && i % 64 == 0)
                p.blockStart();
            p.processMono (0.1 * noise.next());
        }
    }

    TEST (CircuitFilterRamp, TransitionLengthsFollowTheRateBands)
    {
        // Pairs on either side of a band edge, such as 67999 and 68000, catch a shifted limit; the
        // number beside each rate is the index into lengths.
        const std::pair<float, int> rates[] = { { 33999.0f, 0 }, { 34050.0f, 1 }, { 44100.0f, 1 }, { 67999.0f, 1 }, { 68000.0f, 2 }, { 135999.0f, 2 }, { 136000.0f, 3 }, { 384000.0f, 3 } };
        for (const auto& c : rampCases())
            for (const auto& [rate, band] : rates)
            {
                auto p = c.make();
                p->setSampleRate (rate);
                EXPECT_EQ (p->transitionLength(), c.lengths[(size_t) band]) << c.name << " at " << rate;
            }
    }

    TEST (CircuitFilterRamp, EachFormLandsWhereItShould)
    {
        const double fs = 44100.0;
        for (const auto& c : rampCases())
        {
            if (c.landing == Landing::crossfade)
                continue;
            SCOPED_TRACE (c.name);
            auto p = c.make();
            const int order = p->order();
            // 44100 Hz lies in the second band, hence index 1. The immediate forms have length 0,
            // and the minimum of 1 still gives them a few calls to process below.
            const int L = std::max (1, c.lengths[1]);
            // Three designs with different corners, and B matched to A, as the probe will do
            // because A is then in use. Without the match the sections could come in another order
            // and the comparison would fail.
            const auto dA = prototypes (order, 500.0)[0], dB = prototypes (order, 3000.0).back(), dC = prototypes (order, 150.0)[1];
            const Set A = referenceDesign (dA, order, fs), B = referenceDesign (dB, order, fs, A);
            Noise noise;

            // Before any design: silence.
            p->setSampleRate ((float) fs);
            p->blockStart();
            EXPECT_EQ (p->processMono (0.7), 0.0);

            // The first design applies at once.
            p->design (dA.den.data(), dA.num.data());
            // Some forms take up a design only at a block start, so every form is given one before
            // the sample that must use it.
            p->blockStart();
            p->processMono (0.0);
            EXPECT_EQ (currentOf (*p), A);
            // Block starts without a new design must not move anything, even over three ramp
            // lengths.
            run (*p, 3 * L, true, noise);
            EXPECT_EQ (currentOf (*p), A);

            // A later design: a ramp of L calls (the immediate forms switch at once).
            p->design (dB.den.data(), dB.num.data());
            if (c.landing == Landing::immediate)
            {
                // Checked before any further sample, since no processing call is needed for the
                // switch.
                EXPECT_EQ (currentOf (*p), B);
                continue;
            }
            run (*p, L / 2, true, noise);
            const Set halfway = currentOf (*p);
            if (c.interpolated)
                EXPECT_EQ (halfway, lineAt (A, B, L / 2, L)); // start + n step, as the y ramps compute it
            else
                EXPECT_LT (distance (halfway, lineAt (A, B, L / 2, L)), 1.0e-12);
            // With L = 2048 this makes 1024 + 1023 = 2047 calls, one short of the end, so a ramp
            // that finishes early is caught.
            run (*p, L / 2 - 1, true, noise);
            EXPECT_NE (currentOf (*p), B) << "one call early";
            run (*p, 1, true, noise);
            // The last call is judged by the landing kind; the default branch is left for the
            // accumulated steps.
            switch (c.landing)
            {
                case Landing::exactTarget: EXPECT_EQ (currentOf (*p), B); break;
                case Landing::interpolatedFormula: EXPECT_EQ (currentOf (*p), lineAt (A, B, L, L)); break;
                default: EXPECT_LT (distance (currentOf (*p), B), 1.0e-12); break;
            }
            // The value actually reached, which may differ from B by round-off. It is the set in
            // use for the next design, so the reference is matched to it and not to B.
            const Set landed = currentOf (*p);
            run (*p, L, true, noise);
            EXPECT_EQ (currentOf (*p), landed) << "the coefficients rest after the ramp";

            // A redesign halfway through a ramp from B to A.
            const Set backToA = referenceDesign (dA, order, fs, landed);
            p->design (dA.den.data(), dA.num.data());
            run (*p, L / 2, true, noise);
            // The probe matches the next design to this intermediate set, so C has to be computed
            // from it as well.
            const Set reached = currentOf (*p);
            const Set C = referenceDesign (dC, order, fs, reached);
            p->design (dC.den.data(), dC.num.data());
            switch (c.redesign)
            {
                case MidRampRedesign::restarts:
                    // Half a ramp later the filter must be halfway from reached to C, which shows
                    // that the count began anew and that the old line was left.
                    run (*p, L / 2, true, noise);
                    EXPECT_LT (distance (currentOf (*p), lineAt (reached, C, L / 2, L)), 1.0e-12);
                    run (*p, L / 2, true, noise);
                    EXPECT_LT (distance (currentOf (*p), C), 1.0e-12);
                    break;

                case MidRampRedesign::stopsUntilRampStart:
                    // Three ramp lengths without a block start must leave the set untouched; the
                    // block starts in the next run then release a full ramp.
                    run (*p, 3 * L, false, noise);
                    EXPECT_EQ (currentOf (*p), reached);
                    run (*p, L, true, noise);
                    EXPECT_EQ (currentOf (*p), C);
                    break;

                case MidRampRedesign::endsOnNewTarget:
                    // L / 2 calls are already done, so these bring the count to L - 1. For L =
                    // 4096 that is 2048 + 2047 = 4095, and the set must still lie on the line from
                    // B to the old target.
                    run (*p, L - L / 2 - 1, false, noise);
                    EXPECT_LT (distance (currentOf (*p), lineAt (B, backToA, L - 1, L)), 1.0e-12) << "still on the old line";
                    run (*p, 1, false, noise);
                    EXPECT_EQ (currentOf (*p), C) << "the last step jumps to the new target";
                    break;

                default: break;
            }
        }
    }

    TEST (CircuitFilterRamp, AStereoPairIsOneStep)
    {
        for (const auto& c : rampCases())
        {
            // Only forms that step their coefficients have a step to count here.
            if (c.landing == Landing::immediate || c.landing == Landing::crossfade)
                continue;
            auto p = c.make();
            const auto dA = prototypes (p->order(), 500.0)[0], dB = prototypes (p->order(), 3000.0)[0];
            p->setSampleRate (48000.0f);
            p->design (dA.den.data(), dA.num.data());
            // Makes the first design current, so that the second one starts a ramp instead of
            // applying at once.
            p->blockStart();
            p->design (dB.den.data(), dB.num.data());
            p->blockStart();
            for (int i = 0; i < 100; ++i)
            {
                double l = 0.1, r = -0.1;
                p->processStereo (l, r);
            }
            // Two samples per call but one step: a form that advanced once per channel would stand
            // at 200, and its two channels would be filtered with different coefficients.
            EXPECT_EQ (p->transitionCount(), 100) << c.name;
        }
    }

    // Owners always start the ramp before processing; without that start a
    // freshly initialised ModSZBase6y plays its zero start set for a whole ramp.
    TEST (CircuitFilterRamp, SixthOrderWithoutRampStartWaitsOneRamp)
    {
        ModSZBase6y f;
        f.setSampleRate (44100.0f);
        const auto d = prototypes (6, 1000.0)[0];
        f.setCoefficients (d.den.data(), d.num.data());
        double x = 0.0;
        // At 44100 Hz the ramp has 2048 steps, so calls 1 to 2047 are silent and the next one
        // lands on the design. x is refilled each time because processMono overwrites it with the
        // output.
        for (int n = 1; n < 2048; ++n)
        {
            x = 1.0;
            f.processMono (x);
            ASSERT_EQ (x, 0.0) << n;
        }
        x = 1.0;
        f.processMono (x);
        EXPECT_NE (x, 0.0);
    }

    //==============================================================================
    // Crossfade forms

    template <int N>
    void checkCrossfade()
    {
        // Compares the crossfading form with two plain filters, one holding the old design and one
        // the new, fed with the same noise. Blending their outputs by hand gives the value
        // expected for every sample.
        SCOPED_TRACE (N);
        const double fs = 44100.0;
        const auto dA = prototypes (N, 700.0)[0], dB = prototypes (N, 2500.0).back();
        SZBaseCrossfade<N> fade;
        SZBaseImmediate<N> oldFilter, newFilter;
        // The casts give both objects the common base type, so one loop makes the same calls on
        // each.
        for (SZBase* f : { (SZBase*) &fade, (SZBase*) &oldFilter })
        {
            f->setSampleRate ((float) fs);
            f->setCoefficients (dA.den.data(), dA.num.data());
        }
        newFilter.setSampleRate ((float) fs);
        newFilter.setCoefficients (dB.den.data(), dB.num.data());

        Noise noise;
        for (int n = 0; n < 1000; ++n)
        {
            double x = noise.next(), y = x;
            fade.processMono (x);
            oldFilter.processMono (y);
            ASSERT_NEAR (x, y, 1.0e-15 * std::max (1.0, std::abs (y))) << "the first design applies at once";
        }

        // 128 blended samples with weights n / 128 on the new filter, which
        // starts from cleared histories; then the new filter alone.
        fade.beginTransition();
        // The transition has to be announced before this call; without that the design would
        // switch at once, as the end of this function checks.
        fade.setCoefficients (dB.den.data(), dB.num.data());
        for (int n = 0; n < 300; ++n)
        {
            // One noise value goes to all three filters. The old one keeps its histories from the
            // first 1000 samples, while the new one has not processed anything yet.
            const double x = noise.next();
            double faded = x, u = x, v = x;
            fade.processMono (faded);
            oldFilter.processMono (u);
            newFilter.processMono (v);
            // Sample 0 is still the old filter alone, sample 64 an even mix and sample 127 about
            // 0.992 new. From 128 on the new output is taken by itself, and the comparison is
            // exact.
            const double w = n < 128 ? (double) n / 128.0 : 1.0;
            const double expected = n < 128 ? (1.0 - w) * u + w * v : v;
            ASSERT_EQ (faded, expected) << "sample " << n;
        }

        // setCoefficients alone on an idle form switches at once, from cleared histories.
        SZBaseImmediate<N> fresh;
        // This filter has processed nothing, so equal output from the first sample on means that
        // the crossfading form kept no history of its earlier signal.
        fresh.setSampleRate ((float) fs);
        fresh.setCoefficients (dA.den.data(), dA.num.data());
        fade.setCoefficients (dA.den.data(), dA.num.data());
        for (int n = 0; n < 50; ++n)
        {
            double x = noise.next(), y = x;
            fade.processMono (x);
            fresh.processMono (y);
            ASSERT_EQ (x, y) << "sample " << n;
        }
    }

    TEST (CircuitFilterRamp, CrossfadeBlendsOldAndNewFilters)
    {
        checkCrossfade<1>();
        checkCrossfade<2>();
        checkCrossfade<3>();
        checkCrossfade<4>();
        checkCrossfade<5>();
    }

    //==============================================================================
    // Reset and unusable designs

    TEST (CircuitFilterRamp, ResetSilencesAndTheNextDesignAppliesAtOnce)
    {
        for (const auto& info : allForms())
        {
            auto p = info.make();
            const int order = p->order();
            const auto dA = prototypes (order, 400.0)[0], dB = prototypes (order, 2000.0)[0];
            p->setSampleRate (48000.0f);
            p->design (dA.den.data(), dA.num.data());
            p->blockStart();
            Noise noise;
            run (*p, 500, true, noise);
            // A non-zero input must give exactly 0 afterwards, so reset has to remove the
            // coefficients and not just the histories.
            p->reset();
            p->blockStart();
            EXPECT_EQ (p->processMono (0.5), 0.0) << info.name;
            p->design (dB.den.data(), dB.num.data());
            p->blockStart();
            p->processMono (0.0);
            // The reference is made without a set in use. Equality after a single sample shows
            // that the new design was neither ramped to nor matched to the sections held before
            // the reset.
            EXPECT_EQ (currentOf (*p), referenceDesign (dB, order, 48000.0)) << info.name;
        }
    }

    // A denominator that vanishes at s = 2 fs, or polynomials that are not
    // finite, would make every coefficient infinite or NaN: such a design is
    // ignored and the filter plays on with what it had.
    TEST (CircuitFilterRamp, UnusableDesignsAreIgnored)
    {
        // The bilinear transform divides by the denominator's value at s = 2 fs, here 96000.
        // Polynomials are stored from the constant term up, so { K, -1 } means K - s and is 0
        // there.
        const double fs = 48000.0, K = 2.0 * fs;
        for (const auto& info : allForms())
        {
            auto p = info.make();
            const int order = p->order();
            const auto good = prototypes (order, 1000.0)[0];

            std::vector<AnalogDesign> bad;
            // A pole exactly at s = 2 fs: Den(2 fs) = K - K = 0.
            bad.push_back ({ "den vanishes at 2 fs", padded ({ K, -1.0 }, order), good.num });
            {
                Polynomial den = good.den;
                // Just one coefficient is spoiled and the rest stays usable, so each entry tests
                // one reason for refusal.
                den[0] = std::numeric_limits<double>::quiet_NaN();
                bad.push_back ({ "NaN in den", den, good.num });
                Polynomial num = good.num;
                num[0] = std::numeric_limits<double>::infinity();
                bad.push_back ({ "infinity in num", good.den, num });
            }

            // Before any usable design: silence stays.
            p->setSampleRate ((float) fs);
            // All the bad designs go in before a good one, so a form that accepted any of them
            // could no longer be silent.
            for (const auto& d : bad)
                p->design (d.den.data(), d.num.data());
            p->blockStart();
            EXPECT_EQ (p->processMono (0.5), 0.0) << info.name;

            p->design (good.den.data(), good.num.data());
            p->blockStart();
            Noise noise;
            run (*p, 100, true, noise);
            const Set before = currentOf (*p);
            for (const auto& d : bad)
            {
                p->design (d.den.data(), d.num.data());
                // 5000 calls outlast the longest ramp at this rate, 4096 steps, and block starts
                // are given as usual, so a ramp wrongly begun by a refused design would show in
                // the coefficients.
                for (int n = 0; n < 5000; ++n)
                {
                    if (n % 64 == 0)
                        p->blockStart();
                    const double y = p->processMono (noise.next());
                    ASSERT_TRUE (std::isfinite (y)) << info.name << ", " << d.name;
                }
                EXPECT_EQ (currentOf (*p), before) << info.name << ", " << d.name;
            }
        }
    }

    //==============================================================================
    // What a ramp passes through. From order 3 the coefficient set is that of a
    // cascade of sections, each ramping on its own.

    bool sectionsStable (const Set& c, int order)
    {
        // Each second-order section takes five numbers with a1 and a2 first, and an odd order ends
        // with a first-order section that begins with its a1. For order 5 that last one starts at
        // index 10.
        const double* p = c.data();
        for (int s = 0; s < order / 2; ++s, p += 5)
        {
            const double a1 = p[0], a2 = p[1];
            // The stability triangle: a1 = -1.9 with a2 = 0.95 passes, as 1.9 < 1.95, but with a2
            // = 0.89 it fails. The condition is written negated so that a NaN counts as unstable
            // too.
            if (! (std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2))
                return false;
        }
        return order % 2 == 0 || std::abs (p[0]) < 1.0;
    }

    // Between any two stable designs, however far apart, every point of a ramp
    // is a stable filter.
    TEST (CircuitFilterRamp, EveryPointOfARampIsStable)
    {
        // The helper below scales a noise value from -1..1 to a..b, and randomDesign multiplies
        // random factors together until the denominator has the wanted degree.
        Noise noise;
        auto uniform = [&] (double a, double b) { return a + (b - a) * 0.5 * (noise.next() + 1.0); };
        auto randomDesign = [&] (int order) {
            Polynomial den { 1.0 }, num { 1.0 };
            for (int d = 0; d < order;)
            {
                // Drawn evenly on a logarithmic scale, so low corners are as frequent per octave
                // as high ones.
                const double w = 2.0 * pi * std::exp (uniform (std::log (20.0), std::log (15000.0)));
                // A pair uses two degrees, so it is possible only while two are left; otherwise a
                // real pole fills the remaining one.
                if (order - d >= 2 && uniform (0.0, 1.0) < 0.6)
                {
                    den = multiply (den, pairFactor (w, std::exp (uniform (std::log (0.3), std::log (15.0)))));
                    d += 2;
                }
                else
                {
                    den = multiply (den, realFactor (w));
                    d += 1;
                }
                // One zero for each factor of the denominator, pair or single, so the numerator
                // never has the higher degree; padding then brings it up to the order.
                num = multiply (num, realFactor (2.0 * pi * std::exp (uniform (std::log (20.0), std::log (15000.0)))));
            }
            return AnalogDesign { "random", den, padded (num, order) };
        };

        for (int trial = 0; trial < 400; ++trial)
        {
            // The two remainders are linked: orders 3 and 5 run at 48 kHz, orders 4 and 6 at 384
            // kHz.
            const int order = 3 + trial % 4;
            const double fs = trial % 2 == 0 ? 48000.0 : 384000.0;
            const Set A = referenceDesign (randomDesign (order), order, fs), B = referenceDesign (randomDesign (order), order, fs, A);
            // The stable region of a section is a triangle in a1 and a2, which is convex, so a
            // straight line between two stable points stays inside. This holds section by section;
            // the coefficients of one undivided high-order polynomial have no such guarantee.
            for (int n = 0; n <= 32; ++n)
                ASSERT_TRUE (sectionsStable (lineAt (A, B, n, 32), order)) << "trial " << trial << ", point " << n << "/32";
        }
    }

    // A small turn of a pot (corner up by 10 %) keeps every pole and zero in its
    // section, so halfway through the ramp the filter is close to the design
    // halfway between (the corner up by 4.9 %): within 0.5 dB, what the straight
    // line in coefficients allows a sixth order; a pole pair ramping into the
    // wrong section misses by 1.5 dB and more.
    TEST (CircuitFilterRamp, ASmallChangeRampsThroughTheDesignsInBetween)
    {
        for (int order = 3; order <= 6; ++order)
            for (double fs : { 48000.0, 384000.0 })
                for (double fc : { 200.0, 4000.0 })
                    for (size_t shape = 0; shape < prototypes (order, fc).size(); ++shape)
                    {
                        const auto dA = prototypes (order, fc)[shape], dB = prototypes (order, fc * 1.1)[shape];
                        // The geometric middle: for 200 Hz the ramp runs from 200 to 220 and is
                        // compared with the design at about 209.8.
                        const auto dM = prototypes (order, fc * std::sqrt (1.1))[shape];
                        const Set A = referenceDesign (dA, order, fs), B = referenceDesign (dB, order, fs, A);
                        // Step 1 of 2, the arithmetic mean of the two coefficient sets, with B
                        // matched to A as it would be in a running filter.
                        const Set mid = lineAt (A, B, 1, 2);
                        double worst = 0.0;
                        for (int i = 0; i < 200; ++i)
                        {
                            // 200 points evenly spaced on a logarithmic scale from 1 Hz to 0.49
                            // fs, which is 23520 Hz at 48 kHz.
                            const double f = std::pow (10.0, std::log10 (0.49 * fs) * (double) i / 199.0);
                            const auto expected = analogResponseAtWarped (dM, f, fs);
                            // Below -60 dB, near a zero, a tiny shift gives a huge ratio that says
                            // nothing about the sections.
                            if (std::abs (expected) < 1.0e-3L)
                                continue;
                            const auto m = digitalResponse (mid.data(), order, f, fs);
                            worst = std::max (worst, (double) std::abs (std::log (std::abs (m) / std::abs (expected))));
                        }
                        // worst is a natural logarithm of a magnitude ratio; one unit is 8.686 dB,
                        // so 0.06 is about 0.52 dB.
                        EXPECT_LT (worst, 0.06) << "order " << order << ", " << dA.name << ", fc " << fc << ", fs " << fs;
                    }
    }
}

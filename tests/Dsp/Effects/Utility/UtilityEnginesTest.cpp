// The utility engines: the volume pedal's tapers and maximum outputs
// (computed here from their definitions), its ramp and phase; the stereo
// panner's pan law, sources, width, level and phase; out-of-range positions
// that must stay inside the breakpoint tables (ASan).

#include "Dsp/Effects/Utility/StereoPanner.h"
#include "Dsp/Effects/Utility/Volume.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Blocks of 256.
    template <class Engine>
    void prepare (Engine& e, float fs, int inputs)
    {
        EffectTest::prepare (e, fs, inputs, 256);
    }

    using EffectTest::change;

    // Piecewise-linear reading of breakpoints at 0, 1/n, .. 1.
    double breakpoints (const std::vector<double>& points, double x)
    {
        // Needs x in 0..1 and at least two points: a negative x can't be cast to size_t, and
        // size() - 2 would wrap. With 11 points and x = 0.25, p is 2.5, so the result lies halfway
        // between points 2 and 3.
        const double p = x * (double) (points.size() - 1);
        // Capped at the last segment's start, so x = 1 reads that segment with fraction 1 and
        // returns the last point instead of indexing past the end.
        const size_t i = std::min ((size_t) p, points.size() - 2);
        return points[i] + (p - (double) i) * (points[i + 1] - points[i]);
    }

    // Compares gainOf with tapers rebuilt here, then with rounded readings, so a mistake made in
    // both formulas still shows up.
    TEST (VolumeEngine, TapersAndMaximumOutputs)
    {
        // One point per tenth of the travel, symmetric about the middle: the values at x and 1 - x
        // add up to 1, for example 2/30 at 0.2 and 28/30 at 0.8.
        const std::vector<double> w { 0, 1 / 30.0, 2 / 30.0, 0.1, 0.2, 0.5, 0.8, 0.9, 28 / 30.0, 29 / 30.0, 1 };
        auto taper = [&] (int type, double x) {
            switch (type)
            {
                // Subtracting 1 and dividing by 31 pins the ends to exactly 0 and 1. Halfway gives
                // (5.657 - 1) / 31, about 0.15.
                case Volume::log: return (std::pow (32.0, x) - 1) / 31;
                // The log curve turned about its centre, 1 - log(1 - x), so halfway gives about
                // 0.85.
                case Volume::antiLog: return 1 - (std::pow (32.0, 1 - x) - 1) / 31;
                case Volume::wTaper: return breakpoints (w, x);
                default: return x;
            }
        };
        // Each maximum output step doubles the gain: 1, 2, 4. The tolerance is scaled by the same
        // factor, so the relative precision asked for stays equal.
        for (int type = 0; type < 4; ++type)
            for (int maxOut = 0; maxOut < 3; ++maxOut)
                for (double x : { 0.0, 0.1, 0.25, 0.33, 0.5, 0.75, 0.95, 1.0 })
                    EXPECT_NEAR (Volume::gainOf (type, maxOut, (float) x), taper (type, x) * (1 << maxOut), 2e-6 * (1 << maxOut))
                        << type << " " << maxOut << " " << x;

        // The published readings.
        struct Case
        {
            int type;
            float x;
            double gain;
            double tolerance;
        };
        // A tolerance of 0 demands the exact value. The wTaper reading at 0.25 is halfway between
        // 2/30 and 0.1, which is 0.08333.
        const Case cases[] = {
            { Volume::log, 0.5f, 0.15, 0.01 },
            { Volume::antiLog, 0.5f, 0.85, 0.01 },
            { Volume::log, 0.75f, 0.40, 0.01 },
            { Volume::antiLog, 0.25f, 0.60, 0.01 },
            { Volume::wTaper, 0.25f, 0.0833333, 1e-6 },
            { Volume::wTaper, 0.5f, 0.5, 0 },
            { Volume::wTaper, 1.0f, 1.0, 0 },
            { Volume::antiLog, 0.0f, 0.0, 1e-7 },
            { Volume::log, 0.0f, 0.0, 0 },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (Volume::gainOf (c.type, 0, c.x), c.gain, c.tolerance) << c.type << " " << c.x;
        EXPECT_EQ (Volume::gainOf (Volume::wTaper, 2, 1.0f), 4.0f);

        // Positions outside 0..1 (never stored, but the table must hold).
        for (float x : { -3.0f, 1.05f, 1.5f, 1.0e9f, -1.0e9f, std::numeric_limits<float>::quiet_NaN() })
            EXPECT_TRUE (std::isfinite (Volume::gainOf (Volume::wTaper, 1, x))) << x;
    }

    // One Volume goes through all the rows, so each row also checks that setting one parameter
    // leaves the other alone. The expected values depend on the row order.
    TEST (VolumeEngine, StepsShownToThePanel)
    {
        Volume v;
        struct Case
        {
            int index;
            float value;
            int potType;
            int maxOutput;
        };
        // Values scale to 0..3 for potType and 0..2 for maxOutputType, then round with ties to
        // even and clamp. So 0.25 * 2 = 0.5 gives 0, where rounding halves up would give 1, and
        // 5.0 and -1.0 land on the end steps.
        const Case cases[] = {
            { Volume::potType, 1.0f, 3, 0 },
            { Volume::potType, 0.5f, 2, 0 }, // 1.5 to the even 2
            { Volume::maxOutputType, 0.25f, 2, 0 },
            { Volume::maxOutputType, 0.75f, 2, 2 },
            { Volume::maxOutputType, 5.0f, 2, 2 },
            { Volume::potType, -1.0f, 0, 2 },
        };
        for (const auto& c : cases)
        {
            v.setParameter (c.index, c.value);
            EXPECT_EQ (v.getPotType(), c.potType) << c.index << " " << c.value;
            EXPECT_EQ (v.getMaxOutputType(), c.maxOutput) << c.index << " " << c.value;
        }
    }

    TEST (VolumeEngine, UnityPhaseAndRamp)
    {
        Volume v;
        prepare (v, 48000.0f, 1);
        std::vector<float> l (256), r (256);
        // Runs from -1.0 through zero to 1.55, so the exact comparison below would also catch
        // clipping above full scale or a lost sign.
        for (int i = 0; i < 256; ++i)
            l[(size_t) i] = 0.01f * (float) (i - 100);
        const auto in = l;
        v.process (l.data(), r.data(), 256);
        EXPECT_EQ (l, in); // defaults: Linear, x1, full level
        // The right buffer went in as zeros and there is one input, so equality here shows that
        // the left was copied across.
        EXPECT_EQ (r, in);

        // The phase switch glides through silence over the on/off fade's 4.5 ms
        // (215 samples at 48 kHz), then inverts exactly: a flip at a block edge
        // never steps.
        const int flip = ModuleEngine::bypassFadeLength (48000.0f);
        ASSERT_EQ (flip, 215);
        change (v, Volume::phaseOn, 1.0f);
        std::vector<float> ones (256, 1.0f);
        v.process (ones.data(), r.data(), 256);
        for (size_t i = 0; i < ones.size(); ++i)
        {
            // Counted from i + 1 because the glide has already moved one step at the first sample:
            // 1 - 2/215 = 0.9907. It crosses zero between i = 106 and i = 107 and reaches -1 at i
            // = 214.
            const float expected = (int) i + 1 >= flip ? -1.0f : 1.0f - 2.0f * (float) (i + 1) / (float) flip;
            ASSERT_NEAR (ones[i], expected, 1e-5f) << i;
            ASSERT_EQ (r[i], ones[i]); // the left copied right
            if (i > 0)
                ASSERT_LE (std::abs (ones[i] - ones[i - 1]), 2.0f / (float) flip + 1e-5f) << i;
        }
        // The previous block's 256 samples outlast the 215 of the glide, so this one starts fully
        // inverted and can be compared exactly.
        l = in;
        v.process (l.data(), r.data(), 256);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (l[i], -in[i]);
            ASSERT_EQ (r[i], -in[i]); // the inverted left copied right
        }

        // Back to normal phase, then Level to 0.5 (Linear: 0.5) ramps linearly
        // over 2048 samples at 48 kHz.
        change (v, Volume::phaseOn, 0.0f);
        // This block only lets the phase glide finish. Without it the level ramp below would be
        // multiplied by a gain still on its way from -1 to 1.
        l = in;
        v.process (l.data(), r.data(), 256);
        change (v, Volume::level, 0.5f);
        // 52 samples longer than the ramp, so both its landing and the hold after it are seen.
        // After 1024 steps the gain is 0.75, and at index 2047 it must be exactly 0.5, with no
        // rounding left over.
        ones.assign (2100, 1.0f);
        std::vector<float> right (2100);
        v.process (ones.data(), right.data(), 2100);
        EXPECT_NEAR (ones[1023], 1.0f - 0.5f * 1024.0f / 2048.0f, 1e-5f);
        EXPECT_EQ (ones[2047], 0.5f);
        EXPECT_EQ (ones[2099], 0.5f);
    }

    //==============================================================================
    TEST (StereoPannerEngine, PanLaw)
    {
        // Thirteen points, so each segment spans 1/12 of the travel. The loop's step of 1/48 reads
        // every segment at quarter points, not just at the breakpoints.
        const std::vector<double> table { 0, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 1 };
        for (double x = 0.0; x <= 1.0; x += 1.0 / 48.0)
        {
            // h is the right side's share of the power. The squared gains add up to 2 at any
            // position, which makes the centre unity on both sides. At x = 0.25, h is 0.2, giving
            // sqrt(1.6) = 1.265 left and sqrt(0.4) = 0.632 right.
            const double h = breakpoints (table, x);
            float gl, gr;
            StereoPanner::panGains ((float) x, gl, gr);
            EXPECT_NEAR (gl, std::sqrt ((1 - h) / 0.5), 2e-6) << x;
            EXPECT_NEAR (gr, std::sqrt (h / 0.5), 2e-6) << x;
        }
        float gl, gr;
        StereoPanner::panGains (0.25f, gl, gr);
        EXPECT_NEAR (gl, 1.265f, 5e-4f);
        EXPECT_NEAR (gr, 0.632f, 5e-4f);
        StereoPanner::panGains (0.5f, gl, gr);
        EXPECT_NEAR (gl, 1.0f, 1e-6f);
        EXPECT_NEAR (gr, 1.0f, 1e-6f);
        StereoPanner::panGains (1.0f, gl, gr);
        EXPECT_EQ (gl, 0.0f);
        EXPECT_NEAR (gr, std::sqrt (2.0f), 1e-6f);

        // Only finite gains are asked for here; the test does not fix which gains a position
        // outside 0..1 gives.
        for (float x : { -2.0f, 1.0001f, 3.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
        {
            StereoPanner::panGains (x, gl, gr);
            EXPECT_TRUE (std::isfinite (gl) && std::isfinite (gr)) << x;
        }
    }

    TEST (StereoPannerEngine, SourcesWidthLevelAndPhase)
    {
        // A fresh panner per call, with the settings made before prepare so that they are in force
        // from the start. Changed afterwards, level would take 2048 samples and panning 128, and
        // sample 63 would be read in mid-glide.
        auto run = [] (std::initializer_list<std::pair<int, float>> settings, int inputs, float inL, float inR) {
            StereoPanner p;
            for (auto [index, value] : settings)
                p.setParameter (index, value);
            prepare (p, 48000.0f, inputs);
            std::vector<float> l (64, inL), r (64, inR);
            p.process (l.data(), r.data(), 64);
            return std::make_pair (l[63], r[63]);
        };
        const float s2 = std::sqrt (2.0f);
        struct Case
        {
            // The array behind each list lives as long as the cases array that the braces
            // initialise directly. A Case copied out of this scope would refer to a dead array.
            std::initializer_list<std::pair<int, float>> settings;
            int inputs;
            float l, r;
            float outL, outR;
        };
        // Source has four steps at thirds, the default passing both channels. Panning scales each
        // side and moves nothing across: hard right mutes the left and raises the right by
        // sqrt(2). In the mono row the 9.0 on the right must not reach the output.
        const Case cases[] = {
            { {}, 2, 0.3f, -0.2f, 0.3f, -0.2f },                                         // defaults: transparent
            { { { StereoPanner::source, 0.0f } }, 2, 0.3f, -0.2f, 0.0f, 0.0f },          // silence
            { { { StereoPanner::source, 1.0f / 3.0f } }, 2, 0.3f, -0.2f, 0.3f, 0.3f },   // left on both
            { { { StereoPanner::source, 2.0f / 3.0f } }, 2, 0.3f, -0.2f, -0.2f, -0.2f }, // right on both
            { { { StereoPanner::width, 0.0f } }, 2, 0.3f, -0.2f, 0.05f, 0.05f },         // the mean
            { { { StereoPanner::phaseOn, 1.0f } }, 2, 0.3f, -0.2f, -0.3f, 0.2f },
            { { { StereoPanner::level, 1.0f } }, 2, 0.3f, -0.2f, 0.6f, -0.4f }, // x2
            { { { StereoPanner::level, 0.0f } }, 2, 0.3f, -0.2f, 0.0f, 0.0f },
            { { { StereoPanner::panning, 1.0f } }, 2, 0.3f, -0.2f, 0.0f, -0.2f * s2 },
            { { { StereoPanner::panning, 0.0f } }, 2, 0.3f, -0.2f, 0.3f * s2, 0.0f },
            { { { StereoPanner::width, 0.0f } }, 1, 0.3f, 9.0f, 0.3f, 0.3f }, // mono: copied first
        };
        int row = 0;
        for (const auto& c : cases)
        {
            const auto [l, r] = run (c.settings, c.inputs, c.l, c.r);
            EXPECT_NEAR (l, c.outL, 1e-6f) << "row " << row;
            EXPECT_NEAR (r, c.outR, 1e-6f) << "row " << row;
            ++row;
        }
    }

    // With the source off the level ramp stands still and resumes where it stood.
    TEST (StereoPannerEngine, SilentSourceHoldsTheLevelRamp)
    {
        StereoPanner p;
        prepare (p, 48000.0f, 2);
        change (p, StereoPanner::level, 1.0f); // gain 1 -> 2 over 2048 samples
        std::vector<float> l (512, 1.0f), r (512, 1.0f);
        p.process (l.data(), r.data(), 512);
        // A quarter of the ramp is done: 1 + 512/2048 = 1.25.
        const float reached = l[511];
        EXPECT_NEAR (reached, 1.0f + 512.0f / 2048.0f, 1e-4f);

        change (p, StereoPanner::source, 0.0f);
        std::fill (l.begin(), l.end(), 1.0f);
        p.process (l.data(), r.data(), 512);
        // Exactly zero well inside the block: the source switch does not take the 128 samples that
        // panning does.
        EXPECT_EQ (l[100], 0.0f);

        change (p, StereoPanner::source, 1.0f);
        std::fill (l.begin(), l.end(), 1.0f);
        std::fill (r.begin(), r.end(), 1.0f);
        p.process (l.data(), r.data(), 512);
        // One step past the held value, about 1.2505. Had the ramp run on in silence it would be
        // near 1.5. The tolerance is smaller than one step of 1/2048, so even a single extra step
        // fails.
        EXPECT_NEAR (l[0], reached + 1.0f / 2048.0f, 1e-4f);
    }

    // Panning, width and phase glide over the short crossfade instead of
    // stepping at the block edge.
    TEST (StereoPannerEngine, PanWidthAndPhaseGlide)
    {
        struct Case
        {
            int index;
            float value;
            float endLeft;
        };
        // endLeft is the left output once the glide is over. Panning hard left gives 0.5 * sqrt(2)
        // = 0.707.
        const Case cases[] = {
            { StereoPanner::panning, 0.0f, std::sqrt (2.0f) * 0.5f }, // constant 0.5 in both channels
            { StereoPanner::phaseOn, 1.0f, -0.5f },
            { StereoPanner::width, 0.0f, 0.25f }, // mean of 0.5 and 0
        };
        for (const auto& c : cases)
        {
            StereoPanner p;
            prepare (p, 48000.0f, 2);
            // The width case needs a silent right channel: with equal channels the mean equals the
            // input and narrowing would change nothing.
            const bool mono = c.index == StereoPanner::width;
            const int glide = 128; // at 48 kHz
            std::vector<float> l (256, 0.5f), r (256, mono ? 0.0f : 0.5f);
            // Runs the defaults first, so the left output stands at 0.5 before the change. That is
            // the start value used below.
            p.process (l.data(), r.data(), 256);
            change (p, c.index, c.value);
            std::fill (l.begin(), l.end(), 0.5f);
            std::fill (r.begin(), r.end(), mono ? 0.0f : 0.5f);
            p.process (l.data(), r.data(), 256);
            // A straight glide moves span/128 per sample, for the phase flip 1/128. The bound adds
            // 1 % for rounding.
            const float start = 0.5f, span = std::abs (c.endLeft - start);
            // Compares the first sample with the level before the change, which is the step across
            // the block edge that the loop below cannot see.
            EXPECT_LE (std::abs (l[0] - start), span / (float) glide * 1.01f) << c.index;
            for (size_t i = 1; i < l.size(); ++i)
                ASSERT_LE (std::abs (l[i] - l[i - 1]), span / (float) glide * 1.01f) << c.index << " " << i;
            // Together with the next check this fixes the glide's length at 128: one sample before
            // the end it must still be off target. The smallest step, panning's 0.207/128 =
            // 0.0016, is well above the 1e-4 margin.
            EXPECT_GT (std::abs (l[glide - 2] - c.endLeft), 1e-4f) << c.index;
            EXPECT_NEAR (l[glide - 1], c.endLeft, 1e-6f) << c.index;
            EXPECT_NEAR (l[255], c.endLeft, 1e-6f) << c.index;
        }
    }
} // namespace

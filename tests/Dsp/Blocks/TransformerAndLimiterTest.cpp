/*
 * Checks the transformer stage, the op-amp limiter and the parametric shaper against references
 * worked out separately in the tests. The transformer is compared with stored curve points, a
 * linear transfer function and a sample-by-sample recursion. The limiter's table is compared with
 * a bisection solution of its diode network, and its faster lookups with the slower forms they
 * replace. The shaper is checked through its end values, knees and rebuild count. Samples are
 * processed in place, so a test that needs the input afterwards keeps a copy.
 */
#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Blocks/ParametricShaper.h"
#include "Dsp/Blocks/StoredDeviceTables.h"
#include "Dsp/Blocks/TransformerSS.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.141592653589793;

    // Rate and exponent are set before update(), which makes them take effect; clearing afterwards
    // starts the next measurement from rest. Tests call it again on the same object to change
    // rates.
    void prepare (TransformerSS& t, float rate, int exponent = 0)
    {
        t.setSampleRate (rate);
        t.setOversampling (exponent);
        t.update();
        t.clearState();
    }

    // Complex gain of a block at frequency f, measured on a steady sine of
    // amplitude `level` after `settle` seconds.
    template <typename Process>
    std::complex<double> measure (Process&& process, double rate, double f, double level, double settle)
    {
        const int settleSamples = (int) (settle * rate);
        // About 0.2 s of signal, but at least four periods: 1000 Hz takes 200 periods, 3 Hz takes
        // 4.
        const int periods = std::max (4, (int) (0.2 * f));
        // A whole number of periods, to the nearest sample, makes the image at -f cancel without a
        // window. At 44100 Hz, 3 Hz gives 58800 samples.
        const int measureSamples = (int) std::lround (periods * rate / f);
        std::complex<double> in, out;
        for (int n = 0; n < settleSamples + measureSamples; ++n)
        {
            const double phase = 2.0 * pi * f * n / rate;
            double x = level * std::sin (phase);
            // process overwrites x, so the input is kept for the correlation.
            const double input = x;
            process (x);
            if (n >= settleSamples)
            {
                // Correlates with e^(-j phase). Input and output use the same phase, so the start
                // point, the level and the length cancel in the ratio returned.
                const std::complex<double> w (std::cos (phase), -std::sin (phase));
                in += input * w;
                out += x * w;
            }
        }
        return out / in;
    }

    TEST (TransformerSS, StoredCurvesHaveTheirReferencePointsAndShape)
    {
        struct Row
        {
            double scale, c1024, c1535, c2047;
        };
        const Row rows[8] = {
            { 132863, 0.0007340374378, 0.7504669584, 1.3053697212856485 },
            { 144392, 0.0007329435506, 0.7493867303, 1.3056380056336656 },
            { 263207, 0.0007272427053, 0.7437492533, 1.307139663987328 },
            { 286256, 0.0007266777024, 0.7431896332, 1.3072970692185264 },
            { 523816, 0.0007237350398, 0.7402726088, 1.3081468971401637 },
            { 569909, 0.0007234485997, 0.7399885081, 1.3082330424667084 },
            { 1045000, 0.0007219574211, 0.7385086948, 1.3086881445414191 },
            { 1137182, 0.0007218128513, 0.7383651982, 1.308733336900381 },
        };
        // Same order as the rows and the stored curves; the index links the three.
        const double rates[8] = { 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
        for (int r = 0; r < 8; ++r)
        {
            SCOPED_TRACE (rates[r]);
            const double* c = StoredDeviceTables::transformerCurves[r];
            EXPECT_EQ (StoredDeviceTables::transformerCurveScales[r], rows[r].scale);
            EXPECT_NEAR (c[1024], rows[r].c1024, 1e-9 * rows[r].c1024);
            EXPECT_NEAR (c[1535], rows[r].c1535, 1e-9);
            EXPECT_NEAR (c[2047], rows[r].c2047, 1e-15);
            for (int i = 0; i < 2048; ++i)
            {
                // The curve is odd, and with 2048 entries its centre falls between 1023 and 1024,
                // so there is no zero entry. Exact equality is intended.
                ASSERT_EQ (c[2047 - i], -c[i]) << i;
                if (i > 0)
                    ASSERT_GT (c[i], c[i - 1]) << i;
            }
            // A times the central slope is about 1 - 20/rate: the same corner at every rate.
            const double slope = (c[1024] - c[1023]) / (2.0 * rows[r].scale / 2047.0);
            EXPECT_NEAR (2.004166666666667 * rates[r] * slope, 1.0 - 20.0 / rates[r], 0.5 / rates[r]);
        }
    }

    TEST (TransformerSS, SmallSignalsFollowTheLinearModel)
    {
        for (auto setting : { std::pair<float, int> { 44100.0f, 0 }, { 48000.0f, 1 }, { 96000.0f, 3 } })
        {
            TransformerSS t;
            prepare (t, setting.first, setting.second);
            const double rate = t.getEffectiveRate();
            SCOPED_TRACE (rate);

            // Linearised: s' = a s + b x, y = D (s' - s), times the make-up gain.
            const double scale = t.getCurveScale();
            // The points at plus and minus scale / 2047 are half a step either side of the centre,
            // which lands on entries 1023 and 1024, the middle segment.
            const double slope = (t.curveAt (scale / 2047.0) - t.curveAt (-scale / 2047.0)) / (2.0 * scale / 2047.0);
            // The input enters through two equal coefficients, hence the factor 2.
            const double a = t.getA() * slope, b = 2.0 * 3.3333333333333335 * slope;
            for (double f : { 3.0, 20.0, 1000.0, 10000.0 })
            {
                const std::complex<double> z = std::polar (1.0, 2.0 * pi * f / rate);
                // The recursion gives s' = b x / (1 - a / z), and the output takes the difference
                // from the previous state, the factor 1 - 1 / z. It is a first-order high pass.
                const auto expected = 2.31739506256 * t.getD() * b * (1.0 - 1.0 / z) / (1.0 - a / z);
                // The pole sits near 1 - 20 / rate, so a tail from the previous frequency fades
                // over about 50 ms. Clearing removes it, and the 1 s of settling covers the new
                // one.
                t.clearState();
                const auto got = measure ([&] (double& x) { t.processMono (x); }, rate, f, 0.01, 1.0);
                EXPECT_NEAR (std::abs (got), std::abs (expected), 2e-3 * std::abs (expected)) << f;
                // The angle of the ratio is used, not a difference of two angles, which could jump
                // by a full turn.
                EXPECT_NEAR (std::arg (got / expected), 0.0, 2e-3) << f;
            }
            t.clearState();
            const double atOneKilohertz = std::abs (measure ([&] (double& x) { t.processMono (x); }, rate, 1000.0, 0.01, 0.5));
            EXPECT_NEAR (atOneKilohertz, 1.0, 0.01);
            t.clearState();
            // The corner is near 20 / (2 pi) = 3.2 Hz, so a first-order high pass passes about
            // 0.53 at 2 Hz. The longer settling suits the slow signal.
            EXPECT_LT (std::abs (measure ([&] (double& x) { t.processMono (x); }, rate, 2.0, 0.01, 2.0)), 0.6);
        }
    }

    TEST (TransformerSS, SilenceSaturationRatesAndStereo)
    {
        TransformerSS t;
        prepare (t, 44100.0f);
        for (int n = 0; n < 1000; ++n)
        {
            double x = 0.0;
            t.processMono (x);
            ASSERT_EQ (x, 0.0);
        }

        // A sustained large input drives the flux to the end of the curve; the
        // output falls back towards 0.
        const double end = StoredDeviceTables::transformerCurves[0][2047];
        EXPECT_NEAR (end, 1.3053697212856485, 1e-15);
        EXPECT_EQ (t.curveAt (1e9), end);
        EXPECT_EQ (t.curveAt (-1e9), -end);
        double last = 0.0;
        for (int n = 0; n < 4410; ++n)
        {
            last = 1e4;
            t.processMono (last);
        }
        // Once the state sits on the last entry, the old and new states are equal. C is exactly
        // -D, so the two terms cancel to a true 0.
        EXPECT_EQ (t.getLeftState(), end);
        EXPECT_EQ (last, 0.0);

        // 64 kHz is not a standard rate: curve and scale stay, A, C, D follow.
        prepare (t, 48000.0f);
        // The 48000 Hz call has to come first: it supplies the curve that the 64000 Hz call is
        // expected to keep.
        ASSERT_EQ (t.getCurveScale(), 144392.0);
        prepare (t, 64000.0f);
        EXPECT_EQ (t.getCurveScale(), 144392.0);
        EXPECT_DOUBLE_EQ (t.getA(), 2.004166666666667 * 64000.0);
        EXPECT_DOUBLE_EQ (t.getD(), 0.13 * 64000.0);
        EXPECT_DOUBLE_EQ (t.getC(), -0.13 * 64000.0);
        // Three doublings would give 768000 Hz; the rate stops at 384000, which has its own curve.
        prepare (t, 96000.0f, 3);
        EXPECT_EQ (t.getEffectiveRate(), 384000.0f);
        EXPECT_EQ (t.getCurveScale(), 1137182.0);

        // Clears both channels, so the stereo run starts from equal states after the saturated
        // one.
        prepare (t, 44100.0f);
        for (int n = 0; n < 500; ++n)
        {
            const double v = 0.3 * std::sin (0.05 * n);
            double l = v, r = v;
            t.processStereo (l, r);
            ASSERT_EQ (l, r);
        }
    }

    // The diode network solved independently: from the diode node voltage the
    // other node and the input follow directly; bisection on the diode node.
    double networkByBisection (double vIn)
    {
        // The same current flows through both resistances. A diode node at 0.4 carries about
        // 8.9e-6, which puts the output near 0.64 and the input near 1.53. Going from node to
        // input needs no solving.
        auto inputFor = [] (double vd, double& vOut) {
            vOut = vd + 27000.0 * 2e-12 * std::sinh (vd / 0.025);
            return vOut + 100000.0 * (vOut - vd) / 27000.0;
        };
        // The input rises steadily with the node voltage, so bisection finds the single answer. At
        // plus or minus 1 the sinh term is huge, so the bracket covers the table's whole input
        // range; 200 halvings exhaust double precision.
        double lo = -1.0, hi = 1.0, vOut = 0.0;
        for (int i = 0; i < 200; ++i)
        {
            // The conditional picks which bound is assigned: mid becomes the lower bound if its
            // input is still too small, otherwise the upper.
            const double mid = 0.5 * (lo + hi);
            (inputFor (mid, vOut) < vIn ? lo : hi) = mid;
        }
        // Evaluated once more because vOut still belongs to the last midpoint tried, not to the
        // final bracket.
        inputFor (0.5 * (lo + hi), vOut);
        return vOut;
    }

    TEST (OpampLimiter, TableIsTheSolvedNetwork)
    {
        OpampLimiter limiter;
        // Both ends, the centre with its neighbour, and points between.
        for (int i : { 0, 1, 100, 2048, 4000, 4096, 4097, 5000, 6144, 8191, 8192 })
        {
            const double vIn = -4.5 + i * 9.0 / 8192.0;
            EXPECT_NEAR (limiter.tableEntry (i), networkByBisection (vIn), 2e-7) << i;
        }
        struct Example
        {
            double in, out;
        };
        for (const auto& e : { Example { 0.5, 0.38 }, Example { 1.0, 0.52 }, Example { 2.0, 0.75 }, Example { 4.5, 1.30 } })
        {
            // Inverse of the index-to-voltage step, rounded to the nearest entry: 0.5 lands on
            // 4551, and its mirror image is 8192 - 4551 = 3641.
            const int i = (int) std::lround ((e.in + 4.5) * 8192.0 / 9.0);
            EXPECT_NEAR (limiter.tableEntry (i), e.out, 0.01) << e.in;
            EXPECT_NEAR (limiter.tableEntry (8192 - i), -e.out, 0.01) << -e.in;
        }
        EXPECT_NEAR (limiter.tableEntry (4096), 0.0f, 1e-20);
    }

    // The cubic cells are the Lagrange polynomials of the table rewritten:
    // the same curve to double rounding over the whole table, its clamped
    // ends and stray inputs included. A cell built from the wrong entries
    // or with a wrong coefficient misses by far more than that.
    TEST (OpampLimiter, CubicCellsFollowTheLagrangeLookup)
    {
        OpampLimiter limiter;
        double worst = 0.0;
        int compared = 0;
        // The finiteness check has to come before the maximum: std::max (worst, NaN) keeps worst,
        // so a NaN would go unnoticed. A failed ASSERT leaves only the lambda, and that input is
        // then not counted.
        const auto compare = [&] (double x) {
            const double expected = limiter.network (x), cells = limiter.networkByCells (x);
            ASSERT_TRUE (std::isfinite (cells)) << x;
            worst = std::max (worst, std::fabs (cells - expected));
            ++compared;
        };
        // Every cell, at its start, inside it and next to its end.
        for (int i = 0; i < OpampLimiter::tableSize; ++i)
            for (double f : { 0.0, 0.137, 0.5, 0.861, 0.999999 })
                compare (-4.5 + (i + f) / 910.22);
        // Far outside the table, infinite or not a number: a position taken from these has no
        // valid index of its own, yet the result must be finite and agree with the Lagrange form.
        for (double x : { -1e300, -10.0, -4.5, 4.4, 4.5, 10.0, 1e300, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
            compare (x);
        EXPECT_LT (worst, 1e-14);
        EXPECT_GT (compared, 5 * OpampLimiter::tableSize);
    }

    // The run form, packed two samples a step, gives the sample form's
    // values bit for bit: runs of odd and even length, in place and not,
    // with pairs that meet the knee, the ceiling, the range's very end,
    // infinities and NaN in one lane only.
    TEST (OpampLimiter, RunByCellsIsTheSampleForm)
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        struct Row
        {
            const char* what;
            std::vector<double> in;
            double offset;
        };
        std::vector<double> sweep;
        for (int i = 0; i < 301; ++i)
            sweep.push_back (-4.2 + i * 0.028 + 1e-4 * std::sin (i));
        const Row rows[] = {
            { "empty", {}, 0.0 },
            { "one sample", { 0.3 }, 0.0 },
            { "a sweep through the linear range and past its ends, odd", sweep, -1.1e-5 },
            { "quiet, between float steps", { 1e-9, -3e-12, 2.5e-8, 0.0, -0.0, 1e-300 }, 1.1e-5 },
            { "the range's end in either lane",
              { OpampLimiter::linearEnd, -OpampLimiter::linearEnd, std::nextafter (OpampLimiter::linearEnd, 5.0), 1.0 },
              0.0 },
            { "the knee and the ceiling beside linear samples", { 4.4, 0.5, -0.25, -4.5, 10.0, -10.0, 2.0 }, 0.0 },
            { "infinities and NaN in one lane", { inf, 0.1, -0.2, -inf, nan, 0.7, 0.9, nan }, 1e-5 },
        };
        OpampLimiter limiter;
        for (const auto& row : rows)
        {
            const int n = (int) row.in.size();
            // One extra element holding 123 stands after the output, to reveal a write past the
            // run.
            std::vector<double> expected ((size_t) n), out ((size_t) n + 1, 123.0), inPlace = row.in;
            // The sample form has three steps: soft limit, cell lookup, then subtraction of the
            // offset.
            for (int k = 0; k < n; ++k)
                expected[(size_t) k] = limiter.networkByCells (OpampLimiter::softLimit (row.in[(size_t) k])) - row.offset;
            limiter.limitRunByCells (row.in.data(), out.data(), n, row.offset);
            // Input and output are the same memory here, so reading a sample after its slot was
            // written would change the result.
            limiter.limitRunByCells (inPlace.data(), inPlace.data(), n, row.offset);
            for (int k = 0; k < n; ++k)
            {
                ASSERT_TRUE (std::isfinite (out[(size_t) k])) << row.what << " " << k;
                EXPECT_EQ (out[(size_t) k], expected[(size_t) k]) << row.what << " " << k;
                EXPECT_EQ (inPlace[(size_t) k], expected[(size_t) k]) << row.what << " in place " << k;
            }
            EXPECT_EQ (out[(size_t) n], 123.0) << row.what << ": nothing written past the run";
        }
    }

    TEST (OpampLimiter, SoftLimitAndLookup)
    {
        struct Case
        {
            // The limiter rounds to float, hence the casts in the rows.
            double in, limited;
        };
        const Case cases[] = {
            { 0.0, 0.0 },
            { 1.0, 1.0 },
            { -2.5, -2.5 },
            { 4.153867856, (float) 4.153867856 },
            { 10.0, (float) 4.4 },
            { -10.0, -(float) 4.4 },
            { 4.660716391, (float) 4.4 },
            { 1e300, (float) 4.4 },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (OpampLimiter::softLimit (c.in), c.limited, 1e-6) << c.in;
        // 4.4 lies inside the knee, 0.5 dB above its start: -0.125 dB.
        EXPECT_NEAR (OpampLimiter::softLimit (4.4), 4.4 * std::pow (10.0, -0.125 / 20.0), 1e-6);
        EXPECT_EQ (OpampLimiter::softLimit (0.1), (double) 0.1f) << "rounded to single precision";

        // The curve and its slope are continuous through the knee.
        const double h = 1e-6;
        for (double edge : { 4.153867856, 4.660716391 })
        {
            // A double-precision copy of the curve, since softLimit's float steps near 4.4 are
            // about 5e-7, too coarse for differences over 1e-6. L is the level in dB and T the
            // knee's start. The gain falls by (L - T)^2 / 2 dB: one dB above T that is -0.5 dB,
            // which gives exactly 4.4 and a flat slope, so the ceiling joins smoothly.
            const auto limit = [] (double x) {
                return x * std::exp ([&] {
                           const double L = std::log (x) * 8.685889638065037, T = 12.36905353;
                           return x <= 4.153867856 ? 0.0 : x >= 4.660716391 ? std::log (4.4 / x)
                                                                            : (T - L) * (L - T) / 2.0 * 0.11512925464970228;
                       }());
            };
            EXPECT_NEAR (limit (edge - h), limit (edge + h), 1e-5) << edge;
            // Both points lie on the same side of the edge, so each slope belongs to one piece of
            // the curve.
            const double slopeBelow = (limit (edge - h) - limit (edge - 2 * h)) / h;
            const double slopeAbove = (limit (edge + 2 * h) - limit (edge + h)) / h;
            EXPECT_NEAR (slopeBelow, slopeAbove, 1e-3) << edge;
        }

        OpampLimiter limiter;
        double x = 0.0;
        limiter.processMono (x);
        EXPECT_NEAR (x, -1.1e-5, 0.3e-5) << "the 910.22 scale reads about 0.01 entry low";
        x = 1.0;
        limiter.processMono (x);
        EXPECT_NEAR (x, 0.52, 0.01);
        x = 4.4;
        limiter.processMono (x);
        // The reference repeats the stage's path: soft limit first, then the network, with the
        // input moved down by the 0.01 entry that the scale reads low.
        EXPECT_NEAR (x, networkByBisection (OpampLimiter::softLimit (4.4) - 0.01 * 9.0 / 8192.0), 1e-4);
        x = 10.0;
        limiter.processMono (x);
        EXPECT_NEAR (x, 1.28, 0.01) << "at the ceiling";
        double l = 10.0, r = -10.0;
        limiter.processStereo (l, r);
        // Not exact, as the low reading shifts both signs in the same direction.
        EXPECT_NEAR (l, -r, 1e-4);

        double soft = 10.0;
        limiter.softLimitMono (soft);
        EXPECT_EQ (soft, (double) (float) 4.4);
    }

    TEST (ParametricShaper, DefaultsEndsSymmetryAndRebuilds)
    {
        ParametricShaper shaper;
        shaper.update();
        EXPECT_EQ (shaper.getBuildCount(), 1);
        EXPECT_EQ (shaper.getLowerBound(), -2.0);
        EXPECT_EQ (shaper.getUpperBound(), 2.0);

        // With the threshold at 1, the end value is tanh 1 plus the slope there times tanh (2) /
        // 2: 0.7616 + 0.4200 * 0.4820 = 0.9640.
        const double t = std::tanh (1.0);
        const double end = t + (1.0 - t * t) * std::tanh (2.0) / 2.0;
        EXPECT_NEAR (shaper.entry (65536), end, 1e-12);
        EXPECT_NEAR (end, 0.964, 0.001);
        // At the bound and beyond it the end entry is returned unchanged, so these comparisons are
        // exact.
        EXPECT_EQ (shaper.lookup (2.0), shaper.entry (65536));
        EXPECT_EQ (shaper.lookup (7.0), shaper.entry (65536));
        EXPECT_EQ (shaper.lookup (-2.5), shaper.entry (0));
        EXPECT_EQ (shaper.entry (32768), 0.0);
        for (double x : { 0.1, 0.9, 1.3, 1.99 })
            EXPECT_NEAR (shaper.lookup (-x), -shaper.lookup (x), 1e-12) << x;
        EXPECT_NEAR (shaper.lookup (0.5), std::tanh (0.5), 1e-8);

        // The knees join tanh with the same value and slope.
        const double h = 1e-7;
        EXPECT_NEAR (shaper.shape (1.0 + h), shaper.shape (1.0 - h), 1e-6);
        // Both points lie above the knee, so this is the slope of the outer piece alone; it must
        // equal tanh's slope at 1, which is 1 - t * t.
        EXPECT_NEAR ((shaper.shape (1.0 + 2 * h) - shaper.shape (1.0 + h)) / h, 1.0 - t * t, 1e-5);

        shaper.update();
        EXPECT_EQ (shaper.getBuildCount(), 1) << "nothing changed";
        // The setter alone is not relied on to rebuild; the count is read after update(). The
        // bound is twice the threshold, so 0.75 gives 1.5.
        shaper.setPositiveThreshold (0.75);
        shaper.update();
        EXPECT_EQ (shaper.getBuildCount(), 2);
        EXPECT_EQ (shaper.getUpperBound(), 1.5);
        // 1.0 now lies past the lowered threshold, so this reads the rebuilt outer piece.
        EXPECT_NEAR (shaper.lookup (1.0), shaper.shape (1.0), 1e-8);

        double l = 0.3, r = -0.3;
        shaper.processStereo (l, r);
        EXPECT_NEAR (l, -r, 1e-9);
    }

    // The per-sample road forms the curve position with the scale folded into
    // its coefficients; against the recursion as the model states it (position
    // (u / 2 / scale + 1 / 2) (length - 1), u = A s + B1 x + B2 x) the output
    // moves only at rounding level, from silence to saturation, at every rate
    // column.
    TEST (TransformerSS, FoldedPositionFollowsTheModelsRecursion)
    {
        for (auto setting : { std::pair<float, int> { 44100.0f, 0 }, { 48000.0f, 0 }, { 48000.0f, 2 }, { 44100.0f, 3 } })
        {
            TransformerSS t;
            prepare (t, setting.first, setting.second);
            const double r = t.getEffectiveRate();
            SCOPED_TRACE (r);
            const double b = 3.3333333333333335, gain = 2.31739506256;
            // Neither s nor the stage is reset between levels, so both carry the same history into
            // the next one.
            double s = 0.0, worst = 0.0, peak = 0.0;
            for (double level : { 1.0, 1.0e3, 3.0e4 })
            {
                for (int n = 0; n < (int) r / 4; ++n)
                {
                    const double x = level * std::sin (2.0 * pi * 90.0 * n / r) + 0.3 * level * std::sin (2.0 * pi * 2300.0 * n / r);
                    // Must use the old state, as must the output on the next line; s is advanced
                    // only after both.
                    const double next = t.curveAt (t.getA() * s + b * x + b * x);
                    const double expected = gain * (t.getC() * s + t.getD() * next);
                    s = next;
                    double y = x;
                    t.processMono (y);
                    worst = std::max (worst, std::abs (y - expected));
                    peak = std::max (peak, std::abs (expected));
                }
            }
            // Makes sure there was a real signal, since the error limit below is relative to this
            // peak.
            EXPECT_GT (peak, 1.0);
            EXPECT_LT (worst, 1.0e-9 * peak);
        }
    }
}

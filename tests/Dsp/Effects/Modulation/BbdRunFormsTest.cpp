// The run forms of the choruses' stages (a LaneBlock at a time, states in
// locals, stereo lanes packed) against the sample forms they stand for: the
// same signal through a twin stage a sample at a time, in runs of uneven
// lengths so that a run's start and end (states read and written back) fall
// everywhere. The signal ends in a long silence, so the guards' work is
// checked too: where a form guards its recursion, the run form's decaying
// outputs must stay out of subnormal numbers.

#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Effects/Frame/LevelRamp.h"
#include "Dsp/Blocks/CpuFeatures.h"
#include "Dsp/Effects/Modulation/BbdFilterSets.h"
#include "Dsp/Effects/Modulation/BbdSaturation.h"
#include "Dsp/Effects/Modulation/ChorusEngines.h"
#include "Dsp/Effects/Modulation/FlangerEngines.h"
#include "Dsp/Effects/Modulation/FlangerEnginesDiagonal.h"
#include "Dsp/Effects/Modulation/ModulatingDelayLine.h"
#include "Dsp/Effects/Modulation/ModulationLanes.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr int numSamples = 48000;
    const int runLengths[] = { 1, 128, 7, 64, 3, 128, 100, 2, 128, 31 };

    // Noise at two levels on two channels, then silence.
    std::vector<double> signal (unsigned seed, double level)
    {
        std::mt19937 rng (seed);
        std::normal_distribution<double> g (0.0, level);
        std::vector<double> x ((size_t) numSamples, 0.0);
        for (int i = 0; i < numSamples / 4; ++i)
            x[(size_t) i] = g (rng);
        return x;
    }

    struct Outputs
    {
        std::vector<double> left, right;
    };

    // The sample form: processMono / processStereo per sample.
    template <class Stage>
    Outputs bySample (Stage& stage, int lanes, const std::vector<double>& l, const std::vector<double>& r)
    {
        Outputs o { l, r };
        for (size_t i = 0; i < l.size(); ++i)
        {
            if (lanes == 1)
                Lanes<1>::of (o.left[i]).through (stage);
            else
                Lanes<2>::of (o.left[i], o.right[i]).through (stage);
        }
        return o;
    }

    // The run form, over runs of the lengths above in turn.
    template <class Stage, class Run>
    Outputs byRuns (Stage& stage, int lanes, const std::vector<double>& l, const std::vector<double>& r, Run&& run)
    {
        Outputs o { l, r };
        int start = 0;
        for (int j = 0; start < numSamples; ++j)
        {
            const int n = std::min (runLengths[j % std::size (runLengths)], numSamples - start);
            if (lanes == 1)
                run (stage, LaneBlock<1> { { o.left.data() + start }, n });
            else
                run (stage, LaneBlock<2> { { o.left.data() + start, o.right.data() + start }, n });
            start += n;
        }
        return o;
    }

    // Worst difference against the sample form's peak, over both lanes used.
    double worstRelative (const Outputs& a, const Outputs& b, int lanes)
    {
        double peak = 0.0, worst = 0.0;
        for (int c = 0; c < lanes; ++c)
        {
            const auto& x = c == 0 ? a.left : a.right;
            const auto& y = c == 0 ? b.left : b.right;
            for (size_t i = 0; i < x.size(); ++i)
            {
                peak = std::max (peak, std::abs (x[i]));
                worst = std::max (worst, std::abs (x[i] - y[i]));
            }
        }
        return worst / peak;
    }

    // The guards' work: a decaying output never becomes a subnormal number.
    bool noSubnormals (const Outputs& o, int lanes)
    {
        for (int c = 0; c < lanes; ++c)
            for (double v : c == 0 ? o.left : o.right)
                if (std::fpclassify (v) == FP_SUBNORMAL)
                    return false;
        return true;
    }

    const auto through = [] (auto& stage, auto block) { block.through (stage); };

    // A filter type at a rate: the run form against the sample form, mono and
    // stereo; 'exact' where the arithmetic is the sample form's to the bit.
    struct FilterCase
    {
        std::string name;
        std::function<void (float rate, bool exact)> check;
    };

    template <class Filter>
    FilterCase filterCase (std::string name)
    {
        return { name, [] (float rate, bool exact) {
                    const auto l = signal (1, 0.3), r = signal (2, 0.05);
                    for (int lanes : { 1, 2 })
                    {
                        Filter a, b;
                        for (Filter* f : { &a, &b })
                        {
                            f->setSampleRate (rate);
                            f->update();
                        }
                        const auto expected = bySample (a, lanes, l, r);
                        const auto got = byRuns (b, lanes, l, r, through);
                        if (exact)
                            EXPECT_EQ (worstRelative (expected, got, lanes), 0.0) << lanes;
                        else
                        {
                            // The guard moved off the recursion's path: double rounding only, far
                            // below the float output's 6e-8.
                            EXPECT_LE (worstRelative (expected, got, lanes), 1e-12) << lanes;
                            EXPECT_TRUE (noSubnormals (got, lanes)) << lanes;
                        }
                    }
                } };
    }

    TEST (BbdRunForms, FiltersMatchTheirSampleForms)
    {
        struct Row
        {
            FilterCase c;
            bool exact; // the unguarded (flushed) forms
        };
        const Row rows[] = {
            { filterCase<CE2DeEmphasisFilter> ("first order"), false },
            { filterCase<DimensionPreEmphasisFilter> ("second order"), false },
            { filterCase<CE2AntiAliasingFilter> ("fourth order"), false },
            { filterCase<DimensionCReconstructionFilter> ("fourth order, reconstruction"), false },
            { filterCase<ElectricMistresDryPreEmphasisFilter> ("third order, unguarded"), true },
            { filterCase<Flanger117Reconstruction> ("fifth order, unguarded"), true },
        };
        for (const auto& row : rows)
            for (float rate : { 22050.0f, 48000.0f, 192000.0f })
            {
                SCOPED_TRACE (row.c.name + " at " + std::to_string ((int) rate));
                row.c.check (rate, row.exact);
            }
    }

    // A stereo run packs the lanes side by side: each lane is the mono run's.
    TEST (BbdRunForms, StereoRunIsTwoMonoRuns)
    {
        const auto l = signal (3, 0.2), r = signal (4, 0.7);
        CE2ReconstructionFilter stereo, left, right;
        for (auto* f : { &stereo, &left, &right })
        {
            f->setSampleRate (44100.0f);
            f->update();
        }
        const auto both = byRuns (stereo, 2, l, r, through);
        const auto a = byRuns (left, 1, l, l, through);
        const auto b = byRuns (right, 1, r, r, through);
        EXPECT_EQ (both.left, a.left);
        EXPECT_EQ (both.right, b.left);
    }

    // Two voices in one register: two filters (or expanders), each on its
    // left lane, stepped as one packed pair must give each one's own mono
    // run, bit for bit, with its own coefficients (the two here differ) and
    // its right lane left alone.
    TEST (BbdRunForms, TwoVoicesInOneRegisterAreTwoMonoRuns)
    {
        const auto l = signal (9, 0.4), r = signal (10, 0.05);
        const auto pairRuns = [&] (auto& a, auto& b, auto&& steps, auto&& keep) {
            Outputs o { l, r };
            int start = 0;
            for (int j = 0; start < numSamples; ++j)
            {
                const int n = std::min (runLengths[j % std::size (runLengths)], numSamples - start);
                auto s = steps (a, b);
                for (int k = start; k < start + n; ++k)
                {
                    const auto y = s (StereoLanes::of (o.left[(size_t) k], o.right[(size_t) k]));
                    o.left[(size_t) k] = y.left();
                    o.right[(size_t) k] = y.right();
                }
                keep (a, b, s);
                start += n;
            }
            return o;
        };
        {
            DimensionCReconstructionFilter a, b, lone, other;
            for (auto* f : { &a, &lone })
                f->setSampleRate (44100.0f);
            for (auto* f : { &b, &other })
                f->setSampleRate (96000.0f);
            for (auto* f : { &a, &b, &lone, &other })
                f->update();
            const auto both = pairRuns (
                a, b, [] (auto& x, auto& y) { return x.pairSteps (y); },
                [] (auto& x, auto& y, const auto& s) { x.keepPair (y, s); });
            EXPECT_EQ (both.left, byRuns (lone, 1, l, l, through).left);
            EXPECT_EQ (both.right, byRuns (other, 1, r, r, through).left);
        }
        {
            Expander251 a, b, lone, other;
            for (auto* e : { &a, &b, &lone, &other })
            {
                e->setSampleRate (48000.0f);
                e->setCapacitance (e == &a || e == &lone ? 4.7e-7f : 1.0e-6f);
                e->update();
            }
            const auto both = pairRuns (
                a, b, [] (auto& x, auto& y) { return x.pairSteps (y); },
                [] (auto& x, auto& y, const auto& s) { x.keepPair (y, s); });
            EXPECT_EQ (both.left, byRuns (lone, 1, l, l, through).left);
            EXPECT_EQ (both.right, byRuns (other, 1, r, r, through).left);
            EXPECT_EQ (a.getDetector().getLeftState(), lone.getDetector().getLeftState());
            EXPECT_EQ (b.getDetector().getLeftState(), other.getDetector().getLeftState());
            EXPECT_EQ (b.getDetector().getRightState(), 0.0);
        }
    }

    // A mono chain's first two sections stepped as a diagonal pair, the
    // rest after them, and two filters in series as one pair: the sample
    // form bit for bit, over runs as short as one and two samples (the
    // pair's start and end steps) and long ones.
    TEST (BbdRunForms, DiagonalPairIsTheChainsSampleForm)
    {
        const auto l = signal (11, 0.6);
        // Mono only (byRuns is asked for one lane).
        const auto diagonal = [] (auto& stage, auto x) {
            if constexpr (std::is_same_v<decltype (x), LaneBlock<1>>)
            {
                auto s = stage.template steps<1>();
                FlangerDiagonal::run<5> (s, x.v[0], x.length, [&] (int j, double v) {
                    x.v[0][j] = FlangerDiagonal::afterTwoSections<5> (s, v);
                });
                stage.keep (s);
            }
        };
        for (float rate : { 22050.0f, 48000.0f, 192000.0f })
        {
            SCOPED_TRACE (rate);
            Flanger117Reconstruction a, b;
            for (auto* f : { &a, &b })
            {
                f->setSampleRate (rate);
                f->update();
            }
            EXPECT_EQ (byRuns (b, 1, l, l, diagonal).left, bySample (a, 1, l, l).left);
        }
        // Two filters in series, a section each, as one pair: straight, and
        // with a first-order filter stepped between them.
        for (bool between : { false, true })
            for (float rate : { 22050.0f, 48000.0f, 192000.0f })
            {
                SCOPED_TRACE (std::string (between ? "between, " : "straight, ") + std::to_string (rate));
                FixedBbdFilter<SZBaseFlushed2, BbdPrototypes::RoyalInput> first, firstRuns;
                FixedBbdFilter<SZBaseFlushed1, BbdPrototypes::JetAntiAliasing> middle, middleRuns;
                FixedBbdFilter<SZBaseFlushed2, BbdPrototypes::RoyalPreEmphasis> second, secondRuns;
                const auto prepare = [rate] (auto&... f) { ((f.setSampleRate (rate), f.update()), ...); };
                prepare (first, firstRuns, middle, middleRuns, second, secondRuns);
                auto beforeSecond = bySample (first, 1, l, l).left;
                if (between)
                    beforeSecond = bySample (middle, 1, beforeSecond, beforeSecond).left;
                const auto expected = bySample (second, 1, beforeSecond, beforeSecond).left;
                std::vector<double> got = l;
                int start = 0;
                for (int j = 0; start < numSamples; ++j)
                {
                    const int n = std::min (runLengths[j % std::size (runLengths)], numSamples - start);
                    auto a = firstRuns.steps<1>();
                    auto m = middleRuns.steps<1>();
                    auto b = secondRuns.steps<1>();
                    FlangerDiagonal::Pair<2> pair (a.c, a.h, b.c, b.h);
                    double* x = got.data() + start;
                    const auto out = [x] (int k, double v) { x[k] = v; };
                    if (between)
                        FlangerDiagonal::run (
                            pair, x, n, [&m] (double v) { return m (v); }, out);
                    else
                        FlangerDiagonal::run (pair, x, n, out);
                    pair.keep (a.h, b.h);
                    firstRuns.keep (a);
                    middleRuns.keep (m);
                    secondRuns.keep (b);
                    start += n;
                }
                EXPECT_EQ (got, expected);
            }
    }

    // The flangers' LFO smoother two samples a step: against a long double
    // one-pole (the same law), within a float step as the sample form is,
    // over pieces of even and odd lengths; silence settles to a normal 0.
    struct SmootherProbe : FlangerEngine
    {
        using FlangerEngine::LfoSteps;
    };

    TEST (BbdRunForms, LfoSmootherTwoAStepFollowsTheOnePole)
    {
        using ModulationDetail::maxRun;
        struct Row
        {
            const char* name;
            double pole;
            std::function<float (int)> lfo;
        };
        const Row rows[] = {
            { "slow triangle", 0.999, [] (int k) { return 0.5f + 0.4f * std::abs ((float) ((k % 400) - 200) / 200.0f); } },
            { "steps", 0.9, [] (int k) { return (k / 37) % 2 == 0 ? 1.0f : 0.25f; } },
            { "settled to silence", 0.99995, [] (int k) { return k < 64 ? 1.0f : 0.0f; } },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            const OnePole::Recursion r { 1.0 - row.pole, -row.pole };
            SmootherProbe::LfoSteps<1> one { r, 0.0, 0.0, false }, two = one;
            long double exact = 0.0L;
            double worst = 0.0, worstSample = 0.0;
            for (int piece = 0; piece < 40; ++piece)
            {
                const int n = piece % 3 == 0 ? 37 : maxRun; // odd pieces end on a single step
                float a[1][maxRun], b[1][maxRun];
                for (int k = 0; k < n; ++k)
                    a[0][k] = b[0][k] = row.lfo (piece * maxRun + k);
                int k = 0;
                for (; k + 1 < n; k += 2)
                    two.stepTwo (b, k);
                for (; k < n; ++k)
                    two.step (b, k);
                for (k = 0; k < n; ++k)
                {
                    exact = (1.0L - row.pole) * (long double) a[0][k] + (long double) row.pole * exact;
                    one.step (a, k);
                    worstSample = std::max (worstSample, (double) std::abs ((long double) a[0][k] - exact));
                    worst = std::max (worst, (double) std::abs ((long double) b[0][k] - exact));
                }
            }
            // Both within a float step of the law (the values are at most 1).
            EXPECT_LE (worstSample, 1.2e-7);
            EXPECT_LE (worst, 1.2e-7);
            EXPECT_TRUE (std::isfinite (two.left));
            EXPECT_NE (std::fpclassify (two.left), FP_SUBNORMAL);
        }
    }

    // The compander halves and the one-pole high-pass: bit for bit.
    TEST (BbdRunForms, CompanderAndHighpassMatchTheirSampleForms)
    {
        const auto l = signal (5, 0.5), r = signal (6, 0.01);
        for (float rate : { 22050.0f, 96000.0f })
            for (int lanes : { 1, 2 })
            {
                SCOPED_TRACE (std::to_string ((int) rate) + ", lanes " + std::to_string (lanes));
                Compressor251 c1, c2;
                Expander251 e1, e2;
                for (auto* c : { &c1, &c2 })
                {
                    c->setSampleRate (rate);
                    c->setCapacitance (4.7e-7f);
                    c->update();
                }
                for (auto* e : { &e1, &e2 })
                {
                    e->setSampleRate (rate);
                    e->setCapacitance (4.7e-7f);
                    e->update();
                }
                EXPECT_EQ (worstRelative (bySample (c1, lanes, l, r), byRuns (c2, lanes, l, r, through), lanes), 0.0);
                EXPECT_EQ (worstRelative (bySample (e1, lanes, l, r), byRuns (e2, lanes, l, r, through), lanes), 0.0);

                OnePole h1, h2;
                for (auto* h : { &h1, &h2 })
                {
                    h->setSampleRate (rate);
                    h->setCutoff (10.0f);
                    h->update();
                }
                Outputs expected { l, r };
                for (int i = 0; i < numSamples; ++i)
                {
                    if (lanes == 1)
                        ModulationDetail::highpass (h1, Lanes<1>::of (expected.left[(size_t) i]));
                    else
                        ModulationDetail::highpass (h1, Lanes<2>::of (expected.left[(size_t) i], expected.right[(size_t) i]));
                }
                const auto got = byRuns (h2, lanes, l, r, [] (OnePole& h, auto block) { ModulationDetail::highpass (h, block); });
                EXPECT_EQ (worstRelative (expected, got, lanes), 0.0);
                EXPECT_EQ (h1.getRightState(), h2.getRightState());
            }
    }

    // The compander halves' level bounds in their packed run form: a NaN,
    // an infinity or a level past the bound must take the bound exactly as
    // the sample form's select does, in either lane, and the histories after
    // them must agree bit for bit (NaN matching NaN).
    TEST (BbdRunForms, CompanderRunsTakeTheBoundsAsTheSampleForms)
    {
        using namespace BbdCompanderDetail;
        const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
        const double extremes[] = { levelCeiling, std::nextafter (levelCeiling, 0.0), std::nextafter (levelCeiling, 1e9),
                                    -levelCeiling, 300.0, -1e6, levelFloor, std::nextafter (levelFloor, 0.0), 0.0,
                                    -0.0, inf, -inf, nan, -nan };
        auto l = signal (7, 0.3), r = signal (8, 2.0);
        for (size_t i = 0; i < std::size (extremes); ++i)
        {
            l[100 + 37 * i] = extremes[i];
            r[100 + 53 * i] = extremes[std::size (extremes) - 1 - i];
        }
        const auto sameBits = [] (const Outputs& a, const Outputs& b, int lanes) {
            int differing = 0;
            for (int c = 0; c < lanes; ++c)
            {
                const auto& x = c == 0 ? a.left : a.right;
                const auto& y = c == 0 ? b.left : b.right;
                for (size_t i = 0; i < x.size(); ++i)
                    if (! (x[i] == y[i] || (std::isnan (x[i]) && std::isnan (y[i]))))
                        ++differing;
            }
            return differing;
        };
        for (int lanes : { 1, 2 })
        {
            SCOPED_TRACE ("lanes " + std::to_string (lanes));
            Compressor251 c1, c2;
            Expander251 e1, e2;
            for (auto* half : std::initializer_list<ModuleBase*> { &c1, &c2, &e1, &e2 })
            {
                half->setSampleRate (48000.0f);
                half->update();
            }
            EXPECT_EQ (sameBits (bySample (c1, lanes, l, r), byRuns (c2, lanes, l, r, through), lanes), 0);
            EXPECT_EQ (sameBits (bySample (e1, lanes, l, r), byRuns (e2, lanes, l, r, through), lanes), 0);
        }
    }

    // The BBD curve over a run (knees by selects) against the sample form,
    // bit for bit: at and beside both knees, far past them, at 0, through a
    // sweep over the whole curve, and for NaN and infinities (a NaN must
    // stay NaN, as the sample form leaves it).
    TEST (BbdRunForms, BiasedCurveRunMatchesItsSampleForm)
    {
        using namespace BbdSaturation;
        std::vector<double> inputs;
        for (double knee : { upperKnee + bias, lowerKnee + bias })
            for (double x : { knee, std::nextafter (knee, 0.0), std::nextafter (knee, 10.0 * knee) })
                inputs.push_back (x);
        for (double x : { 0.0, -0.0, 1e-300, -1e-300, 50.0, -50.0, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
            inputs.push_back (x);
        for (int i = 0; i <= 1000; ++i)
            inputs.push_back (-4.0 + 8.0 * i / 1000.0);

        // Runs of an odd length: the last sample of each goes through the
        // one-at-a-time rest of the run form.
        std::vector<double> left (inputs), right (inputs.rbegin(), inputs.rend());
        const size_t run = ModulationDetail::maxRun - 1;
        for (size_t start = 0; start < inputs.size(); start += run)
        {
            LaneBlock<2> block {};
            block.v[0] = left.data() + start;
            block.v[1] = right.data() + start;
            block.length = (int) std::min (run, inputs.size() - start);
            ModulationDetail::biasedSaturation (block);
        }
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double l = BbdBiasedNonLinear::apply (inputs[i]);
            const double r = BbdBiasedNonLinear::apply (inputs[inputs.size() - 1 - i]);
            SCOPED_TRACE ("input " + std::to_string (inputs[i]));
            if (std::isnan (l))
                EXPECT_TRUE (std::isnan (left[i]));
            else
                EXPECT_EQ (left[i], l);
            if (std::isnan (r))
                EXPECT_TRUE (std::isnan (right[i]));
            else
                EXPECT_EQ (right[i], r);
        }
    }

    // The lines' run forms against process a sample at a time, bit for bit:
    // processRun (the choruses), sweepOffsets + writeRead (the flangers'
    // loops, steady only, process otherwise, as they use it) and the spans
    // cut by readsBehind, read by readRun before writeRun writes them
    // (writeRead between spans): a span that reached its own writes would
    // read stale samples. The sweeps reach close to the write point and
    // across the buffer's end; a glide starts a third of the way in (the
    // forms must fall back, then resume); a stray lfo value must be pinned
    // as process pins it. The tap form (tapsBehind, every readTap of the
    // run, then writeRunPieces; the choruses' form) must also hold where a
    // second line in step shares the first one's taps with its own input,
    // and fall back to processRun wherever the taps do not grant the run (a
    // glide, the stray value, a sweep reaching into the run or out to the
    // buffer's end); a line a sample out of step must not be taken for one
    // in step.
    TEST (BbdRunForms, LinesMatchTheirSampleForm)
    {
        struct Row
        {
            const char* name;
            float rate, delayMs, depthMs, lfoScale, glideToMs;
        };
        const Row rows[] = {
            { "chorus sweep", 48000.0f, 7.0f, 10.0f, 1.0f, 7.0f },
            { "sweep next to the write point, 192 kHz", 192000.0f, 0.006f, 0.004f, 1.0f, 0.006f },
            { "delay glide, 22.05 kHz", 22050.0f, 3.0f, 2.0f, 1.0f, 12.0f },
            { "sweep a few samples behind, 48 kHz", 48000.0f, 0.05f, 0.3f, 1.0f, 0.05f },
            { "lfo beyond its range", 44100.0f, 5.0f, 4.0f, 3.0f, 5.0f },
            { "sweep out to the buffer's end, 96 kHz", 96000.0f, 20.0f, 100.0f, 1.1f, 20.0f },
        };
        const auto input = signal (7, 0.4);
        const auto second = signal (8, 0.3);
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            std::vector<float> lfo ((size_t) numSamples);
            for (int i = 0; i < numSamples; ++i)
                lfo[(size_t) i] = row.lfoScale * (float) (0.5 + 0.5 * std::sin (0.0021 * i));
            lfo[(size_t) numSamples / 2] = std::numeric_limits<float>::quiet_NaN();
            std::vector<double> expected = input, byRun = input, byLoop = input, bySpans = input, byTaps = input;
            std::vector<double> expectedSecond = second, bySharedTaps = second;
            std::vector<double> aheadOut = input;
            ModulatingDelayLine a, b, c, d, e, f, twin, ahead;
            int spans = 0, granted = 0, shared = 0;
            for (auto* line : { &a, &b, &c, &d, &e, &f, &twin, &ahead })
            {
                line->setSampleRate (row.rate);
                line->setMaxDelay (20.0f);
                line->setDelay (row.delayMs);
                line->setDepth (row.depthMs);
                line->jumpToTargets();
            }
            int start = 0;
            float offsets[128];
            double tap = 0.0;
            double unused = 0.0;
            ahead.process (unused, tap, 0.5f);
            bool glided = false;
            for (int j = 0; start < numSamples; ++j)
            {
                const int n = std::min (runLengths[j % std::size (runLengths)], numSamples - start);
                if (! glided && start >= numSamples / 3)
                    for (auto* line : { &a, &b, &c, &d, &e, &f, &twin, &ahead })
                    {
                        line->setDelay (row.glideToMs);
                        line->startDelayGlide();
                        glided = true;
                    }
                for (int k = 0; k < n; ++k)
                    a.process (expected[(size_t) (start + k)], tap, lfo[(size_t) (start + k)]);
                b.processRun (byRun.data() + start, lfo.data() + start, n);
                if (c.isSteady())
                {
                    c.sweepOffsets (lfo.data() + start, offsets, n);
                    for (int k = 0; k < n; ++k)
                        byLoop[(size_t) (start + k)] = c.writeRead (byLoop[(size_t) (start + k)], offsets[k]);
                }
                else
                    for (int k = 0; k < n; ++k)
                        c.process (byLoop[(size_t) (start + k)], tap, lfo[(size_t) (start + k)]);
                if (d.isSteady())
                {
                    d.sweepOffsets (lfo.data() + start, offsets, n);
                    double* const s = bySpans.data() + start;
                    for (int k = 0; k < n;)
                    {
                        const int m = d.readsBehind (offsets + k, n - k);
                        if (m == 0)
                        {
                            s[k] = d.writeRead (s[k], offsets[k]);
                            ++k;
                            continue;
                        }
                        double delayed[128];
                        d.readRun (offsets + k, delayed, m);
                        d.writeRun (s + k, m);
                        std::copy (delayed, delayed + m, s + k);
                        k += m;
                        ++spans;
                    }
                }
                else
                    for (int k = 0; k < n; ++k)
                        d.process (bySpans[(size_t) (start + k)], tap, lfo[(size_t) (start + k)]);
                for (int k = 0; k < n; ++k)
                    twin.process (expectedSecond[(size_t) (start + k)], tap, lfo[(size_t) (start + k)]);
                ahead.processRun (aheadOut.data() + start, lfo.data() + start, n);
                ModulatingDelayLine::RunTaps taps;
                const bool inStep = f.inStepWith (e);
                EXPECT_EQ (inStep, e.isSteady());
                EXPECT_FALSE (ahead.inStepWith (e));
                // Read the whole granted run, then write it.
                const auto tapsRun = [&] (ModulatingDelayLine& line, std::vector<double>& x) {
                    double delayed[128];
                    for (int k = 0; k < n; ++k)
                        delayed[k] = line.readTap (taps, k);
                    line.writeRunPieces (x.data() + start, n);
                    std::copy (delayed, delayed + n, x.data() + start);
                };
                if (e.tapsBehind (lfo.data() + start, n, taps))
                {
                    ++granted;
                    tapsRun (e, byTaps);
                    if (inStep)
                    {
                        ++shared;
                        tapsRun (f, bySharedTaps);
                    }
                    else
                        f.processRun (bySharedTaps.data() + start, lfo.data() + start, n);
                }
                else
                {
                    e.processRun (byTaps.data() + start, lfo.data() + start, n);
                    f.processRun (bySharedTaps.data() + start, lfo.data() + start, n);
                }
                start += n;
            }
            EXPECT_EQ (expected, byRun);
            EXPECT_EQ (expected, byLoop);
            EXPECT_EQ (expected, bySpans);
            EXPECT_EQ (expected, byTaps);
            EXPECT_EQ (expectedSecond, bySharedTaps);
            // Steady runs that stay behind their writes are granted (none
            // next to the write point).
            EXPECT_TRUE (granted > 0 || row.delayMs < 0.01f);
            EXPECT_EQ (granted, shared);
            // Only the sweep next to the write point may leave no span to cut.
            EXPECT_TRUE (spans > 0 || row.delayMs < 0.01f);
            EXPECT_EQ (a.getCurrentDelay(), row.glideToMs);
            EXPECT_EQ (a.getWriteIndex(), b.getWriteIndex());
            EXPECT_EQ (a.getWriteIndex(), c.getWriteIndex());
            EXPECT_EQ (a.getWriteIndex(), d.getWriteIndex());
            EXPECT_EQ (a.getWriteIndex(), e.getWriteIndex());
            EXPECT_EQ (a.getWriteIndex(), f.getWriteIndex());
        }
    }

    // The wide forms (four lanes a register, or the AVX encodings of a whole
    // chain, taken where the processor has them) against their baseline
    // forms, bit for bit: mono, stereo and StereoOn (spread, crossed) fed
    // with one input and two, at the rates the line tests use, with the
    // defaults and with a knob move part way (the lines glide: the runs
    // take the sample forms, then the taps again), in blocks of uneven
    // lengths. Where the processor has no such registers, both runs are the
    // baseline form. Keys names the engine's StereoOn, Depth and Mix.
    template <class Engine, class Keys>
    std::vector<float> wideRender (bool wide, float fs, int inputs, bool stereoOn, bool move)
    {
        Engine e;
        e.allowWideLanes (wide);
        e.setParameter (Keys::stereoOn, stereoOn ? 1.0f : 0.0f);
        e.setParameter (Keys::depth, 0.6f);
        e.reset();
        e.setSampleRate (fs);
        e.setBlockSize (512, true);
        e.setTempo (120.0f);
        e.prepare();
        e.setNumInputsUsed (inputs);
        EXPECT_EQ (e.usesWideLanes(), wide && CpuFeatures::hasWideLanes());
        const int n = (int) (0.4f * fs);
        std::vector<float> l ((size_t) n), r ((size_t) n);
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> u (-0.5f, 0.5f);
        for (int i = 0; i < n; ++i)
        {
            l[(size_t) i] = u (rng) + 0.4f * (float) std::sin (0.01 * i);
            r[(size_t) i] = inputs == 2 ? u (rng) : l[(size_t) i];
        }
        const int blocks[] = { 128, 37, 512, 1, 300, 64 };
        bool moved = false;
        for (int start = 0, j = 0; start < n; ++j)
        {
            const int m = std::min (blocks[j % std::size (blocks)], n - start);
            if (move && ! moved && start >= n / 3)
            {
                e.setParameter (Keys::depth, 0.1f);
                e.parameterChanged (Keys::depth);
                e.setParameter (Keys::mix, 0.8f);
                e.parameterChanged (Keys::mix);
                moved = true;
            }
            e.process (l.data() + start, r.data() + start, m);
            start += m;
        }
        l.insert (l.end(), r.begin(), r.end());
        return l;
    }

    struct ChorusKeys
    {
        using K = ModulationKeys<ChorusEngine<2>>;
        static constexpr int stereoOn = K::stereoOnParameter, depth = K::depth, mix = ChorusEngine<2>::mix;
    };

    struct FlangerKeys
    {
        static constexpr int stereoOn = FlangerEngine::stereoOnParameter, depth = FlangerEngine::depth, mix = FlangerEngine::mix;
    };

    template <class Engine, class Keys>
    void expectWideFormIsTheBaseline (const char* name)
    {
        if (! CpuFeatures::hasWideLanes())
            std::printf ("No wide registers here: both runs take the baseline forms.\n");
        for (float fs : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (const auto [inputs, stereoOn] : { std::pair { 1, false }, { 2, false }, { 2, true }, { 1, true } })
                for (bool move : { false, true })
                {
                    SCOPED_TRACE (std::to_string (fs) + " Hz, inputs " + std::to_string (inputs)
                                  + (stereoOn ? ", StereoOn" : "") + (move ? ", knob move" : ""));
                    EXPECT_EQ ((wideRender<Engine, Keys> (true, fs, inputs, stereoOn, move)),
                               (wideRender<Engine, Keys> (false, fs, inputs, stereoOn, move)))
                        << name;
                }
    }

    TEST (BbdRunForms, WideChorusFormsAreThePairForms)
    {
        expectWideFormIsTheBaseline<DimensionCChorus, ChorusKeys> ("dimension");
        expectWideFormIsTheBaseline<TriChorus, ChorusKeys> ("tribunal");
    }

    TEST (BbdRunForms, WideFlangerFormIsTheBaselineForm)
    {
        expectWideFormIsTheBaseline<DeluxeElectricMistressFlanger, FlangerKeys> ("royal");
    }

    // The raw LFO readings as a run against the readings one at a time,
    // bit for bit: table A alone and the stereo pair, in runs of uneven
    // lengths, while the rate glides (a new rate taken mid-run, the glide
    // ending in a run) and at rates that wrap the table within a sample.
    TEST (BbdRunForms, LfoRunIsItsReadingsOneAtATime)
    {
        struct Row
        {
            const char* name;
            float from, to; // Hz
        };
        const Row rows[] = { { "slow", 0.2f, 3.0f },
                             { "glide down", 9.0f, 0.05f },
                             { "glide to rest", 5.0f, 0.0f },
                             { "beyond the table", 30000.0f, 1.0e6f },
                             { "a NaN rate", 0.5f, std::numeric_limits<float>::quiet_NaN() } };
        for (const auto& row : rows)
            for (bool pair : { false, true })
            {
                SCOPED_TRACE (std::string (row.name) + (pair ? ", pair" : ""));
                WavetableTriOscILP30 one, run;
                for (auto* o : { &one, &run })
                {
                    o->setSampleRate (48000.0f);
                    o->setRate (row.from);
                    o->updateStep();
                    o->snapIncrement();
                }
                std::vector<float> a1, b1, a2, b2;
                for (int piece = 0, start = 0; start < numSamples / 4; ++piece)
                {
                    const int n = runLengths[piece % std::size (runLengths)];
                    if (piece == 5)
                        for (auto* o : { &one, &run })
                        {
                            o->setRate (row.to);
                            o->updateStep();
                        }
                    float a[128], b[128];
                    run.readRun (a, pair ? b : nullptr, n);
                    for (int k = 0; k < n; ++k)
                    {
                        float x = 0.0f, y = 0.0f;
                        if (pair)
                            one.readNextStereoValues (&x, &y);
                        else
                            one.readNextValue (&x);
                        a1.push_back (x);
                        b1.push_back (y);
                        a2.push_back (a[k]);
                        b2.push_back (pair ? b[k] : 0.0f);
                    }
                    start += n;
                }
                EXPECT_EQ (a1, a2);
                EXPECT_EQ (b1, b2);
                EXPECT_EQ (one.getTablePhase(), run.getTablePhase());
                // A NaN rate leaves a NaN step in both.
                const float step = one.getCurrentStep(), runStep = run.getCurrentStep();
                EXPECT_TRUE (step == runStep || (std::isnan (step) && std::isnan (runStep))) << step << " " << runStep;
            }
    }

    // The flangers' BBD curve over a run against apply, bit for bit: across
    // both knees, beyond them, at the infinities and for NaN.
    TEST (BbdRunForms, CurveRunIsItsSampleForm)
    {
        std::vector<double> x;
        for (int i = -4000; i <= 4000; ++i)
            x.push_back (i * 0.001);
        for (double v : { BbdSaturation::upperKnee, BbdSaturation::lowerKnee, std::nextafter (BbdSaturation::upperKnee, 0.0),
                          std::nextafter (BbdSaturation::lowerKnee, 0.0), 1.0e300, -1.0e300,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
            x.push_back (v);
        auto run = x;
        BBDNonLinear::applyRun (run.data(), (int) run.size());
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ (run[i], BBDNonLinear::apply (x[i])) << x[i];
        double nan = std::numeric_limits<double>::quiet_NaN();
        BBDNonLinear::applyRun (&nan, 1);
        EXPECT_TRUE (std::isnan (nan));
    }

    // The mix ramp's gains as a run against next (), bit for bit, across
    // restarts part way and the ramp's end.
    TEST (BbdRunForms, MixRampRunIsItsSteps)
    {
        LevelRamp one, run;
        for (auto* r : { &one, &run })
        {
            r->setLength (300);
            r->target = 0.8f;
            r->restart();
        }
        std::vector<double> a, b;
        for (int piece = 0, start = 0; start < 4000; ++piece)
        {
            const int n = runLengths[piece % std::size (runLengths)];
            if (piece == 4 || piece == 20)
                for (auto* r : { &one, &run })
                {
                    r->target = piece == 4 ? 0.1f : 0.55f;
                    r->restart();
                }
            double out[128];
            run.fill (out, n);
            for (int k = 0; k < n; ++k)
            {
                a.push_back ((double) one.next());
                b.push_back (out[k]);
            }
            start += n;
        }
        EXPECT_EQ (a, b);
        EXPECT_EQ (run.current, 0.55f);
    }

    // The ramped regeneration networks' steps (settled only; the sample
    // form while a ramp runs, as the flangers use them) against the sample
    // form, bit for bit, mono and stereo, with a knob move partway through.
    // Unguarded (guarded false, flushed every 128 samples as the flush
    // clock does): the same values wherever the sample form's output lies
    // above 1e-4, within 1e-18 everywhere, and the silence at the end
    // reaches exactly 0 without passing through subnormal numbers.
    template <class Network, bool guarded = true>
    void checkNetworkSteps (float rate)
    {
        const auto l = signal (8, 0.3), r = signal (9, 0.8);
        for (int lanes : { 1, 2 })
        {
            SCOPED_TRACE (lanes);
            Network a, b;
            for (auto* f : { &a, &b })
            {
                f->setSampleRate (rate);
                f->setFeedback (0.8f);
                f->update();
            }
            Outputs expected { l, r }, got { l, r };
            int start = 0, settledRuns = 0;
            bool moved = false;
            for (int j = 0; start < numSamples; ++j)
            {
                const int n = std::min (runLengths[j % std::size (runLengths)], numSamples - start);
                if (! moved && start >= numSamples / 2)
                {
                    for (auto* f : { &a, &b })
                    {
                        f->setFeedback (0.3f);
                        f->update();
                    }
                    moved = true;
                }
                // The sample form (a), and b's own sample form while it ramps.
                const auto bySampleForm = [&] (Network& f, Outputs& o) {
                    for (int k = start; k < start + n; ++k)
                    {
                        if (lanes == 1)
                            Lanes<1>::of (o.left[(size_t) k]).through (f);
                        else
                            Lanes<2>::of (o.left[(size_t) k], o.right[(size_t) k]).through (f);
                    }
                };
                bySampleForm (a, expected);
                if (! b.isSettled())
                    bySampleForm (b, got);
                else if (lanes == 1)
                {
                    auto steps = b.template steps<1, guarded>();
                    for (int k = start; k < start + n; ++k)
                        steps (&got.left[(size_t) k]);
                    b.keep (steps);
                    ++settledRuns;
                }
                else
                {
                    auto steps = b.template steps<2, guarded>();
                    for (int k = start; k < start + n; ++k)
                    {
                        double x[2] = { got.left[(size_t) k], got.right[(size_t) k] };
                        steps (x);
                        got.left[(size_t) k] = x[0];
                        got.right[(size_t) k] = x[1];
                    }
                    b.keep (steps);
                    ++settledRuns;
                }
                start += n;
                if (! guarded && start / 128 != (start - n) / 128)
                    b.flushTiny(); // near enough the clock's strikes for the bounds below
            }
            EXPECT_GT (settledRuns, 100);
            if constexpr (guarded)
            {
                EXPECT_EQ (expected.left, got.left);
                EXPECT_EQ (expected.right, got.right);
                continue;
            }
            for (const auto* pair : { &expected.left, &expected.right })
            {
                const auto& want = *pair;
                const auto& have = pair == &expected.left ? got.left : got.right;
                for (size_t k = 0; k < want.size(); ++k)
                {
                    if (std::abs (want[k]) > 1e-4)
                        ASSERT_EQ (have[k], want[k]) << k;
                    ASSERT_LE (std::abs (have[k] - want[k]), 1e-18) << k;
                    ASSERT_NE (std::fpclassify (have[k]), FP_SUBNORMAL) << k;
                }
                EXPECT_EQ (have.back(), 0.0);
                if (lanes == 1)
                    break;
            }
        }
    }

    TEST (BbdRunForms, RegenerationStepsMatchTheirSampleForm)
    {
        for (float rate : { 22050.0f, 96000.0f })
        {
            SCOPED_TRACE (rate);
            checkNetworkSteps<DeluxeElectricMistressFeedbackFilter> (rate);
            checkNetworkSteps<DeluxeElectricMistressFeedbackFilter, false> (rate);
            checkNetworkSteps<Flanger117FilterRegen> (rate);
            checkNetworkSteps<ElectricMistressFeedbackPreEmphasisFilter> (rate);
        }
    }

    // The input-last forms of the feedback loops against the sample forms:
    // double rounding apart (far below the float output's 6e-8), and a
    // decaying output of a guarded form never subnormal (the unguarded ones
    // rely on the flush clock and flush-to-zero, as their sample forms do).
    // Stereo and mono, in runs.
    // A regeneration network at a strong setting; the fixed filters as they are.
    template <class F>
    auto turnUp (F& f, int) -> decltype (f.setFeedback (0.8f), void())
    {
        f.setFeedback (0.8f);
    }
    template <class F>
    void turnUp (F&, long)
    {
    }

    template <class Filter, class Step>
    void checkInputLast (float rate, bool guarded, Step&& step)
    {
        const auto l = signal (10, 0.4), r = signal (11, 0.02);
        for (int lanes : { 1, 2 })
        {
            SCOPED_TRACE (lanes);
            Filter a, b;
            for (auto* f : { &a, &b })
            {
                f->setSampleRate (rate);
                turnUp (*f, 0);
                f->update();
            }
            const auto expected = bySample (a, lanes, l, r);
            const auto got = byRuns (b, lanes, l, r, [&] (Filter& f, auto block) { step (f, block); });
            EXPECT_LE (worstRelative (expected, got, lanes), 1e-12);
            if (guarded)
                EXPECT_TRUE (noSubnormals (got, lanes));
        }
    }

    TEST (BbdRunForms, InputLastFormsAgreeToRounding)
    {
        const auto fixed = [] (auto& f, auto block) {
            constexpr int N = decltype (block)::count;
            auto steps = f.template steps<N>();
            for (int k = 0; k < block.length; ++k)
                BbdRuns::unpack<N> (steps.inputLast (BbdRuns::pack<N> (block.v[0], block.v[N - 1], k)), block.v[0],
                                    block.v[N - 1], k);
            f.keep (steps);
        };
        const auto ramped = [] (auto& f, auto block) {
            constexpr int N = decltype (block)::count;
            if (! f.isSettled())
            {
                block.through (f);
                return;
            }
            auto steps = f.template steps<N>();
            for (int k = 0; k < block.length; ++k)
            {
                double x[2] = { block.v[0][k], block.v[N - 1][k] };
                steps.inputLast (x);
                for (int c = 0; c < N; ++c)
                    block.v[c][k] = x[c];
            }
            f.keep (steps);
        };
        for (float rate : { 22050.0f, 48000.0f, 192000.0f })
        {
            SCOPED_TRACE (rate);
            checkInputLast<ElectricMistresDryPreEmphasisFilter> (rate, false, fixed);
            checkInputLast<ElectricMistressDryDeEmphasisFilter> (rate, false, fixed);
            checkInputLast<CE2AntiAliasingFilter> (rate, true, fixed);
            checkInputLast<ElectricMistressFeedbackPreEmphasisFilter> (rate, true, ramped);
            checkInputLast<DeluxeElectricMistressFeedbackFilter> (rate, true, ramped);
        }
    }
}

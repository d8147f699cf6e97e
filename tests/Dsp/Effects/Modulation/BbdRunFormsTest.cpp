// The run forms of the choruses' stages (a LaneBlock at a time, states in
// locals, stereo lanes packed) against the sample forms they stand for: the
// same signal through a twin stage a sample at a time, in runs of uneven
// lengths so that a run's start and end (states read and written back) fall
// everywhere. The signal ends in a long silence, so the guards' work is
// checked too: where a form guards its recursion, the run form's decaying
// outputs must stay out of subnormal numbers.

#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Effects/Modulation/BbdFilterSets.h"
#include "Dsp/Effects/Modulation/ModulationLanes.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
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
}

// The reverb building blocks, checked against their transfer functions
// computed here: the Schroeder all-pass (impulse, flat magnitude), the
// modulated all-pass (read position, clamp, interpolation), the tap line,
// the prime rule, the chirp cascade's group delay against the first-order
// all-pass law, the matched fractional delay, and the rate-banded filters
// against their analog prototypes mapped by the pre-warped bilinear
// transform.

#include "Dsp/Effects/Reverb/ChirpBlocks.h"
#include "Dsp/Effects/Reverb/RateBandedFilters.h"
#include "Dsp/Effects/Reverb/ReverbBlocks.h"
#include "support/FileNamespace.h"
#include "support/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    std::vector<double> impulseResponse (const std::function<double (double)>& step, int n)
    {
        std::vector<double> h ((size_t) n);
        for (int i = 0; i < n; ++i)
            h[(size_t) i] = step (i == 0 ? 1.0 : 0.0);
        return h;
    }

    // The DFT of h at w (a rotating phasor, renormalised now and then).
    std::complex<double> responseAt (const std::vector<double>& h, double w)
    {
        const std::complex<double> step = std::polar (1.0, -w);
        std::complex<double> sum = 0.0, phasor = 1.0;
        for (size_t i = 0; i < h.size(); ++i)
        {
            sum += h[i] * phasor;
            phasor *= step;
            if ((i & 1023) == 1023)
                phasor /= std::abs (phasor);
        }
        return sum;
    }

    // -d(phase)/dw by a central difference, in samples.
    double groupDelay (const std::vector<double>& h, double w)
    {
        const double dw = 1e-4;
        return -std::arg (responseAt (h, w + dw) / responseAt (h, w - dw)) / (2.0 * dw);
    }

    TEST (ReverbBlocks, SchroederAllpassImpulseAndFlatMagnitude)
    {
        DelayingAllpassFilterS ap;
        ap.setLength (3);
        ap.setGain (0.5f);
        const auto h = impulseResponse ([&] (double x) { ap.processMono (x); return x; }, 10);
        const double expected[10] = { 0.5, 0, 0, 0.75, 0, 0, -0.375, 0, 0, 0.1875 };
        for (int i = 0; i < 10; ++i)
            EXPECT_DOUBLE_EQ (h[(size_t) i], expected[i]) << i;

        DelayingAllpassFilterS longer;
        longer.setLength (7);
        longer.setGain (0.7f);
        const auto g = impulseResponse ([&] (double x) { longer.processMono (x); return x; }, 4000);
        for (double w = 0.01; w < pi; w += 0.1)
            EXPECT_NEAR (std::abs (responseAt (g, w)), 1.0, 1e-12) << w;
    }

    TEST (ReverbBlocks, ModulatedAllpassReadPosition)
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);

        // m = 0 (and m below 0) is the plain all-pass of the same length and gain.
        for (float m : { 0.0f, -0.5f })
        {
            DelayingAllpassFilterS plain;
            ModDelayingAllpassFilterS mod;
            plain.setLength (13);
            mod.setLength (13, 5);
            plain.setGain (0.6f);
            mod.setGain (0.6f);
            for (int i = 0; i < 500; ++i)
            {
                double a = noise (rng), b = a;
                plain.processMono (a);
                mod.process (b, m);
                ASSERT_EQ (a, b) << i;
            }
        }

        // The delay is L - m D: with g = 0 the block is that delay; m = 1 and
        // m above 1 give L - D; m D = 0.5 reads halfway between the oldest and
        // the next-oldest sample.
        struct Case
        {
            float m;
            int depth;
            double delay;
        };
        const Case cases[] = { { 1.0f, 2, 8.0 }, { 3.0f, 2, 8.0 }, { 0.25f, 2, 9.5 }, { 0.5f, 4, 8.0 } };
        for (const auto& c : cases)
        {
            ModDelayingAllpassFilterS mod;
            mod.setLength (10, c.depth);
            mod.setGain (0.0f);
            const auto y = ImpulseResponse::of (30, [&] (double& x) { mod.process (x, c.m); });
            const int whole = (int) c.delay;
            const double frac = c.delay - whole;
            for (int i = 0; i < 30; ++i)
            {
                const double expected = i == whole ? 1.0 - frac : (i == whole + 1 ? frac : 0.0);
                EXPECT_DOUBLE_EQ (y[(size_t) i], expected) << "m " << c.m << " at " << i;
            }
        }
    }

    TEST (ReverbBlocks, DelayLineTapsAndSharedPosition)
    {
        DelayLineS line;
        line.setLength (4);
        std::vector<double> out;
        for (int i = 1; i <= 10; ++i)
        {
            double x = i;
            line.processMono (x);
            out.push_back (x);
            EXPECT_EQ (line.readTap (1), (double) i);
            if (i >= 4)
            {
                EXPECT_EQ (line.readTap (4), (double) (i - 3));
                EXPECT_EQ (line.readTap (0), (double) (i - 3)); // position 0: the oldest
            }
        }
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (out[(size_t) i], i >= 4 ? (double) (i - 3) : 0.0);

        // One stereo step advances both channels once; identical inputs, identical outputs.
        DelayingAllpassFilterS ap;
        ap.setLength (5);
        ap.setGain (0.4f);
        DelayingAllpassFilterS mono;
        mono.setLength (5);
        mono.setGain (0.4f);
        for (int i = 0; i < 40; ++i)
        {
            double l = std::sin (i * 0.3), r = l, m = l;
            ap.processStereo (l, r);
            mono.processMono (m);
            ASSERT_EQ (l, r);
            ASSERT_EQ (l, m);
        }

        // A shorter length restarts cleanly (ASan watches the memory).
        line.setLength (2);
        double x = 3.0;
        line.processMono (x);
        EXPECT_EQ (x, 0.0);
        EXPECT_EQ (line.readTap (2), 0.0);
    }

    // The run forms against the step forms they stand for, bit for bit: runs
    // of mixed lengths cross the ring's end, the LFO values leave 0..1 (and
    // one is NaN) and some land a hair under 1, where a position can round
    // up to the ring's length.
    TEST (ReverbBlocks, RunFormsStepAsSteps)
    {
        struct Case
        {
            int length, depth, lanes;
        };
        const Case cases[] = { { 13, 5, 1 }, { 13, 5, 2 }, { 783, 35, 2 }, { 7, 6, 1 }, { 2, 1, 2 }, { 1, 0, 1 }, { 374, 35, 1 } };
        const int runs[] = { 1, 2, 5, 17, 64, 3, 1, 128, 9 };
        for (const auto& c : cases)
        {
            std::mt19937 rng ((unsigned) c.length);
            std::uniform_real_distribution<double> noise (-1.0, 1.0);
            std::uniform_real_distribution<float> lfo (-0.2f, 1.2f);

            ModDelayingAllpassFilterS held, stepped;
            for (auto* a : { &held, &stepped })
            {
                a->setLength (c.length, c.depth);
                a->setGain (0.6f);
            }
            DelayLineS line;
            line.setLength (c.length);
            int step = 0;
            for (int r = 0; r < 3 * (int) std::size (runs); ++r)
            {
                const int n = runs[r % (int) std::size (runs)];
                std::vector<double> x[2], y[2];
                std::vector<float> m ((size_t) n);
                for (int k = 0; k < n; ++k, ++step)
                {
                    m[(size_t) k] = step % 11 == 3 ? std::nanf ("") : step % 7 == 2 ? 0.99999994f
                                                                                    : lfo (rng);
                    for (int l = 0; l < 2; ++l)
                        x[l].push_back (noise (rng));
                }
                y[0] = x[0];
                y[1] = x[1];
                if (c.lanes == 2)
                    held.processRunHeld (LaneBlock<2> { { x[0].data(), x[1].data() }, n }, m.data());
                else
                    held.processRunHeld (LaneBlock<1> { { x[0].data() }, n }, m.data());
                for (int k = 0; k < n; ++k)
                {
                    if (c.lanes == 2)
                        stepped.process (Lanes<2>::of (y[0][(size_t) k], y[1][(size_t) k]), m[(size_t) k]);
                    else
                        stepped.process (y[0][(size_t) k], m[(size_t) k]);
                    for (int l = 0; l < c.lanes; ++l)
                        ASSERT_EQ (x[l][(size_t) k], y[l][(size_t) k]) << c.length << " lane " << l << " step " << step - n + k;
                }

                // The line, fed the all-pass's outputs: every stretch of its
                // returns and taps the run reads give what the single reads give.
                for (int k = 0; k < n; ++k)
                {
                    if (c.lanes == 2)
                        line.process (Lanes<2>::of (y[0][(size_t) k], y[1][(size_t) k]));
                    else
                        line.process (Lanes<1>::of (y[0][(size_t) k]));
                }
                const int L = c.length;
                for (int j0 : { 0, 1, L / 2, L - 1 })
                    for (int count : { 1, 2, L - j0 })
                    {
                        if (count < 1 || j0 + count > L)
                            continue;
                        for (int lane = 0; lane < c.lanes; ++lane)
                        {
                            std::vector<double> ahead ((size_t) count, -7.0);
                            line.readAheadRun (j0, count, ahead.data(), lane);
                            for (int j = 0; j < count; ++j)
                                ASSERT_EQ (ahead[(size_t) j], line.readAhead (j0 + j, lane)) << L << " from " << j0 << " at " << j;
                            for (int tap : { 0, 1, 2, L - 1, L })
                            {
                                // Only taps reaching back past the run's inputs.
                                if (tap != 0 && j0 + count > tap - 1)
                                    continue;
                                std::vector<double> sum ((size_t) count, 0.25);
                                line.addTapAheadRun (j0, count, tap, 1.5, sum.data(), lane);
                                for (int j = 0; j < count; ++j)
                                    ASSERT_EQ (sum[(size_t) j], 0.25 + 1.5 * line.readTapAhead (j0 + j, tap, lane))
                                        << L << " tap " << tap << " from " << j0 << " at " << j;
                            }
                        }
                    }
            }
        }
    }

    TEST (ReverbBlocks, NearestPrime)
    {
        struct Case
        {
            int n;
            int up, down;
        };
        const Case cases[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 }, { 4, 5, 3 }, { 8, 11, 7 }, { 9, 11, 7 }, { 2420, 2423, 2417 }, { 3000, 3001, 2999 }, { 7919, 7919, 7919 }, { -6, -6, -6 } };
        for (const auto& c : cases)
        {
            EXPECT_EQ (nearestPrime (c.n, true), c.up) << c.n;
            EXPECT_EQ (nearestPrime (c.n, false), c.down) << c.n;
        }
        // The fast test agrees with the table rule (no i in 2..n/2 divides n)
        // over every length up to 20000 ...
        auto tableRule = [] (int n) {
            for (int i = 2; i <= n / 2; ++i)
                if (n % i == 0)
                    return false;
            return true;
        };
        for (int n = -3; n <= 20000; ++n)
            ASSERT_EQ (nearestPrime (n, true) == n, tableRule (n)) << n;
        // ... and finds the neighbours of the longest lines (384 kHz), squares of primes included.
        EXPECT_EQ (nearestPrime (100000, true), 100003);
        EXPECT_EQ (nearestPrime (100000, false), 99991);
        EXPECT_EQ (nearestPrime (317 * 317, false), 100483);
        EXPECT_EQ (nearestPrime (317 * 317, true), 100493);
        // The length rule: single-precision factor, truncated, then prime.
        EXPECT_EQ (reverbLength (2420, 48000.0f, 44100.0f, true), 2647);
        EXPECT_EQ (reverbLength (2859, 44100.0f, 44100.0f, true), 2861);
    }

    TEST (ChirpBlocks, SingleSectionAndPureDelay)
    {
        ChirpHighDS one;
        one.setNumStages (1.0f);
        one.setCoefficient (0.6f);
        const auto h = impulseResponse ([&] (double x) { one.processMono (x); return x; }, 4);
        const double a = (double) 0.6f;
        const double expected[4] = { a, 1 - a * a, -a * (1 - a * a), a * a * (1 - a * a) };
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (h[(size_t) i], expected[i], 1e-15) << i;

        ChirpLowDS delay;
        delay.setNumStages (37.0f);
        delay.setCoefficient (0.0f);
        const auto d = impulseResponse ([&] (double x) { delay.processMono (x); return x; }, 50);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ (d[(size_t) i], i == 37 ? 1.0 : 0.0) << i;

        ChirpHighDS high;
        ChirpLowDS low;
        high.setNumStages (150.0f);
        low.setNumStages (150.0f);
        EXPECT_EQ (high.getNumStages(), 100);
        EXPECT_EQ (low.getNumStages(), 110);
        high.setNumStages (99.9f);
        EXPECT_EQ (high.getNumStages(), 99);
        high.setCoefficient (0.1f);
        high.initialise();
        EXPECT_EQ (high.getNumStages(), 100);
        EXPECT_EQ (high.getCoefficient(), 0.6);
    }

    // Two cascades stepped as a pair give exactly what each gives alone, with
    // unequal lengths and coefficients, in mono and stereo.
    TEST (ChirpBlocks, PairStepsAsTwoLoneCascades)
    {
        std::mt19937 random (3);
        std::uniform_real_distribution<double> d (-1.0, 1.0);
        ChirpLowDS p, q, loneP, loneQ;
        p.setNumStages (110.0f);
        loneP.setNumStages (110.0f);
        q.setNumStages (37.0f);
        loneQ.setNumStages (37.0f);
        p.setCoefficient (0.7f);
        loneP.setCoefficient (0.7f);
        q.setCoefficient (-0.55f);
        loneQ.setCoefficient (-0.55f);
        for (int i = 0; i < 3000; ++i)
        {
            double x[2] = { d (random), d (random) }, y[2] = { d (random), d (random) };
            double lx[2] = { x[0], x[1] }, ly[2] = { y[0], y[1] };
            if (i < 1500)
            {
                ChirpLowDS::processPair (p, Lanes<1>::over (x), q, Lanes<1>::over (y));
                loneP.processMono (lx[0]);
                loneQ.processMono (ly[0]);
                ASSERT_EQ (x[0], lx[0]) << i;
                ASSERT_EQ (y[0], ly[0]) << i;
            }
            else
            {
                ChirpLowDS::processPair (p, Lanes<2>::over (x), q, Lanes<2>::over (y));
                loneP.processStereo (lx[0], lx[1]);
                loneQ.processStereo (ly[0], ly[1]);
                for (int c = 0; c < 2; ++c)
                {
                    ASSERT_EQ (x[c], lx[c]) << i;
                    ASSERT_EQ (y[c], ly[c]) << i;
                }
            }
        }
    }

    // Runs of two cascades, and of one, give exactly what as many steps give:
    // runs of every length from 1 to the longest (the diagonal's edges), unequal
    // stage counts (stages beyond the shorter one, fewer stages than the
    // diagonal), equal ones (a stereo pair's four lanes side by side, through
    // each length of diagonal), mono runs between stereo ones.
    TEST (ChirpBlocks, RunsStepAsSteps)
    {
        struct Case
        {
            int stagesP, stagesQ;
            float aP, aQ;
        };
        for (const Case k : { Case { 100, 100, 0.7f, 0.777f }, Case { 110, 37, -0.5f, -0.566f }, Case { 3, 6, 0.6f, -0.3f },
                              Case { 1, 2, 0.5f, 0.25f }, Case { 6, 6, 0.6f, -0.3f }, Case { 13, 13, -0.5f, 0.7f },
                              Case { 1, 1, 0.5f, -0.25f } })
        {
            std::mt19937 random (11);
            std::uniform_real_distribution<double> d (-1.0, 1.0);
            ChirpLowDS p, q, stepP, stepQ, lone, stepLone;
            lone.setNumStages ((float) k.stagesQ);
            stepLone.setNumStages ((float) k.stagesQ);
            lone.setCoefficient (k.aP);
            stepLone.setCoefficient (k.aP);
            p.setNumStages ((float) k.stagesP);
            stepP.setNumStages ((float) k.stagesP);
            q.setNumStages ((float) k.stagesQ);
            stepQ.setNumStages ((float) k.stagesQ);
            p.setCoefficient (k.aP);
            stepP.setCoefficient (k.aP);
            q.setCoefficient (k.aQ);
            stepQ.setCoefficient (k.aQ);
            int length = 1;
            for (int runIndex = 0; runIndex < 60; ++runIndex)
            {
                length = runIndex < 6 ? runIndex + 1 : (length * 37 + 11 + runIndex) % ChirpLowDS::maxRun + 1;
                // Mono runs of odd and even lengths: a stereo step after an odd
                // number of mono ones reads the right lanes of the other slots.
                const bool stereo = runIndex % 3 != 1;
                // x, y for the runs; u, v the same values for the steps.
                double x[2][ChirpLowDS::maxRun], y[2][ChirpLowDS::maxRun], u[2][ChirpLowDS::maxRun], v[2][ChirpLowDS::maxRun];
                double z[2][ChirpLowDS::maxRun], w[2][ChirpLowDS::maxRun];
                for (int c = 0; c < 2; ++c)
                    for (int t = 0; t < length; ++t)
                    {
                        u[c][t] = x[c][t] = d (random);
                        v[c][t] = y[c][t] = d (random);
                        w[c][t] = z[c][t] = d (random);
                    }
                for (int t = 0; t < length; ++t)
                {
                    double a[2] = { u[0][t], u[1][t] }, b[2] = { v[0][t], v[1][t] };
                    if (stereo)
                        ChirpLowDS::processPair (stepP, Lanes<2>::over (a), stepQ, Lanes<2>::over (b));
                    else
                        ChirpLowDS::processPair (stepP, Lanes<1>::over (a), stepQ, Lanes<1>::over (b));
                    u[0][t] = a[0], u[1][t] = a[1], v[0][t] = b[0], v[1][t] = b[1];
                    if (stereo)
                        stepLone.processStereo (w[0][t], w[1][t]);
                    else
                        stepLone.processMono (w[0][t]);
                }
                if (stereo)
                {
                    ChirpLowDS::processRunPair (p, LaneBlock<2> { { x[0], x[1] }, length }, q, LaneBlock<2> { { y[0], y[1] }, length });
                    lone.processRun (LaneBlock<2> { { z[0], z[1] }, length });
                }
                else
                {
                    ChirpLowDS::processRunPair (p, LaneBlock<1> { { x[0] }, length }, q, LaneBlock<1> { { y[0] }, length });
                    lone.processRun (LaneBlock<1> { { z[0] }, length });
                }
                for (int c = 0; c < (stereo ? 2 : 1); ++c)
                    for (int t = 0; t < length; ++t)
                    {
                        ASSERT_EQ (x[c][t], u[c][t]) << k.stagesP << " run " << runIndex << " step " << t;
                        ASSERT_EQ (y[c][t], v[c][t]) << k.stagesQ << " run " << runIndex << " step " << t;
                        ASSERT_EQ (z[c][t], w[c][t]) << k.stagesQ << " alone, run " << runIndex << " step " << t;
                    }
            }
        }
    }

    // A run with its stage groups skewed across four lanes gives exactly what
    // as many steps give: runs shorter than the skew (stepped along the
    // diagonal instead), exactly as long and longer, up to the longest; stage
    // counts of one pass, a pass and one, passes and leftovers, fewer than a
    // pass; mono runs (four groups a lane) between stereo ones (two). The
    // decimated branch through it gives what the plain one gives, at every
    // reduction, its phase carried over runs of odd lengths.
    TEST (ChirpBlocks, SkewedRunsStepAsSteps)
    {
        struct Case
        {
            int stages;
            float a;
        };
        for (const Case k : { Case { 100, -0.85f }, Case { 16, 0.6f }, Case { 17, -0.5f }, Case { 13, 0.3f }, Case { 15, -0.7f }, Case { 41, 0.7f }, Case { 110, -0.3f },
                              Case { 9, 0.5f }, Case { 1, -0.25f } })
        {
            std::mt19937 random (5);
            std::uniform_real_distribution<double> d (-1.0, 1.0);
            ChirpLowDS skewed, stepped;
            for (ChirpLowDS* c : { &skewed, &stepped })
            {
                c->setNumStages ((float) k.stages);
                c->setCoefficient (k.a);
            }
            int length = 1;
            for (int runIndex = 0; runIndex < 70; ++runIndex)
            {
                length = runIndex < 20 ? runIndex + 1 : (length * 37 + 11 + runIndex) % ChirpLowDS::maxRun + 1;
                const bool stereo = runIndex % 3 != 1;
                double x[2][ChirpLowDS::maxRun], u[2][ChirpLowDS::maxRun];
                for (int c = 0; c < 2; ++c)
                    for (int t = 0; t < length; ++t)
                        u[c][t] = x[c][t] = d (random);
                for (int t = 0; t < length; ++t)
                {
                    if (stereo)
                        stepped.processStereo (u[0][t], u[1][t]);
                    else
                        stepped.processMono (u[0][t]);
                }
                if (stereo)
                    skewed.processRunSkewed (LaneBlock<2> { { x[0], x[1] }, length });
                else
                    skewed.processRunSkewed (LaneBlock<1> { { x[0] }, length });
                for (int c = 0; c < (stereo ? 2 : 1); ++c)
                    for (int t = 0; t < length; ++t)
                        ASSERT_EQ (x[c][t], u[c][t]) << k.stages << " run " << runIndex << " (" << length << ") step " << t;
            }
        }
        for (int factor : { 1, 2, 4, 8 })
        {
            std::mt19937 random (7);
            std::uniform_real_distribution<double> d (-1.0, 1.0);
            ChirpHighDS skewed, plain;
            for (ChirpHighDS* c : { &skewed, &plain })
                c->setCoefficient (-0.85f);
            int phaseSkewed = 0, phasePlain = 0;
            for (int block = 0; block < 12; ++block)
            {
                const int length = 37 + 61 * (block % 4);
                const bool stereo = block % 4 != 2;
                std::vector<double> x[2], u[2];
                for (int c = 0; c < 2; ++c)
                {
                    x[c].resize ((size_t) length);
                    for (double& v : x[c])
                        v = d (random);
                    u[c] = x[c];
                }
                ChirpHighDS* one[1] = { &plain };
                if (stereo)
                {
                    const LaneBlock<2> a { { x[0].data(), x[1].data() }, length }, b { { u[0].data(), u[1].data() }, length };
                    runDecimatedChirpSkewed<2> (skewed, a, phaseSkewed, factor);
                    runDecimatedChirps<2, 1> (one, &b, phasePlain, factor);
                }
                else
                {
                    const LaneBlock<1> a { { x[0].data() }, length }, b { { u[0].data() }, length };
                    runDecimatedChirpSkewed<1> (skewed, a, phaseSkewed, factor);
                    runDecimatedChirps<1, 1> (one, &b, phasePlain, factor);
                }
                EXPECT_EQ (phaseSkewed, phasePlain);
                for (int c = 0; c < (stereo ? 2 : 1); ++c)
                    for (int t = 0; t < length; ++t)
                        ASSERT_EQ (x[c][(size_t) t], u[c][(size_t) t]) << "factor " << factor << " block " << block << " sample " << t;
            }
        }
    }

    TEST (ChirpBlocks, CascadeGroupDelayFollowsTheSectionLaw)
    {
        struct Case
        {
            int stages;
            float a;
        };
        for (const Case c : { Case { 100, -0.85f }, Case { 100, 0.7f }, Case { 55, -0.5f } })
        {
            ChirpHighDS cascade;
            cascade.setNumStages ((float) c.stages);
            cascade.setCoefficient (c.a);
            double l2 = 0.0;
            const auto h = impulseResponse ([&] (double x) { double r = x; cascade.processStereo (x, r); l2 = r; return x; }, 40000);
            const double a = (double) c.a;
            for (double w : { 0.2, 0.8, 1.5, 2.4 })
            {
                const double law = c.stages * (1 - a * a) / (1 + 2 * a * std::cos (w) + a * a);
                EXPECT_NEAR (groupDelay (h, w), law, 1e-3 * law) << c.stages << " " << c.a << " at " << w;
            }
            EXPECT_NEAR (std::abs (responseAt (h, 1.0)), 1.0, 1e-9);
        }
    }

    TEST (ChirpBlocks, MatchedFractionalDelay)
    {
        ChirpFractionalDelay delay;
        delay.setSampleRate (44100.0f);
        const double c = delay.matchChirpDelay (100.0f, 2.0f, -0.5f, 10000.0f);
        EXPECT_NEAR (delay.getMatchedDelay(), 67.946, 1e-3);
        EXPECT_EQ (delay.getWholeDelay(), 67);
        EXPECT_NEAR (c, 0.1108, 1e-4);

        // Its group delay at the matched frequency is the cascade's (stretched by K).
        const auto h = impulseResponse ([&] (double x) { delay.processMono (x); return x; }, 4000);
        EXPECT_NEAR (groupDelay (h, 2 * pi * 10000.0 / 44100.0), delay.getMatchedDelay(), 1e-4);
        EXPECT_NEAR (std::abs (responseAt (h, 0.7)), 1.0, 1e-9);
    }

    // |H|^2 of the analog prototype at the pre-warped frequency, relative to
    // its gain at DC (low-pass) or at infinity (high-pass).
    double prototypePower (const RateBandedDesign::Spec& spec, double fs, double f)
    {
        const bool family44 = std::fmod (fs, 11025.0) == 0.0;
        const double fc = spec.cutoffs[family44 ? 0 : 1];
        const double w = std::tan (pi * f / fs), wc = std::tan (pi * fc / fs);
        const int n = spec.order;
        switch (spec.response)
        {
            case RateBandedDesign::Response::butterworthLowpass:
                return 1.0 / (1.0 + std::pow (w / wc, 2 * n));
            case RateBandedDesign::Response::butterworthHighpass:
                return 1.0 / (1.0 + std::pow (wc / w, 2 * n));
            default:
            {
                const double eps = std::sqrt (1.0 / (0.995 * 0.995) - 1.0);
                const double edge = wc / std::cosh (std::acosh (1.0 / eps) / n);
                const double x = w / edge;
                const double t = x <= 1.0 ? std::cos (n * std::acos (x)) : std::cosh (n * std::acosh (x));
                return (1.0 + eps * eps) / (1.0 + eps * eps * t * t); // unity at DC (N even)
            }
        }
    }

    struct Measured
    {
        double atCutoffDb, peakDb, minPassDb, edgeDb;
        int checked;
    };

    // Runs the filter's impulse at every band's design rate and compares its
    // power response with the prototype's (within 0.001 dB down to -100 dB).
    template <class Filter>
    void checkAgainstPrototype (const char* name)
    {
        const auto& spec = Filter::spec;
        const bool lowpass = spec.response != RateBandedDesign::Response::butterworthHighpass;
        for (int band = 0; band < RateBandedDesign::numBands; ++band)
        {
            const double fs = RateBandedDesign::designRates[band];
            const double fc = spec.cutoffs[std::fmod (fs, 11025.0) == 0.0 ? 0 : 1];
            Filter f;
            f.setSampleRate ((float) fs);
            ASSERT_EQ (f.getBand(), band);
            const auto h = impulseResponse ([&] (double x) { f.processMono (x); return x; }, (int) (fs * 0.1));
            auto powerDb = [&] (double hz) { return 10.0 * std::log10 (std::norm (responseAt (h, 2 * pi * hz / fs))); };

            for (double hz = 20.0; hz < 0.49 * fs; hz *= 1.25)
            {
                const double expected = 10.0 * std::log10 (prototypePower (spec, fs, hz));
                if (expected > -100.0)
                {
                    EXPECT_NEAR (powerDb (hz), expected, 1e-3) << name << " at " << fs << " Hz, " << hz << " Hz";
                }
            }

            // The design's published figures, read off the measured response.
            const double reference = lowpass ? powerDb (0.0) : 10.0 * std::log10 (std::norm (responseAt (h, pi)));
            EXPECT_NEAR (reference, 0.0, 1e-9) << name << " " << fs;
            if (spec.response == RateBandedDesign::Response::chebyshevLowpass)
            {
                // Up to the pass-band edge, where the ripple ends.
                const double eps = std::sqrt (1.0 / (0.995 * 0.995) - 1.0);
                const double edge = fc / std::cosh (std::acosh (1.0 / eps) / spec.order);
                double peak = -1e9, lowest = 1e9;
                for (double hz = 0.0; hz <= edge; hz += edge / 120.0)
                {
                    peak = std::max (peak, powerDb (hz));
                    lowest = std::min (lowest, powerDb (hz));
                }
                EXPECT_LE (peak, 0.0435 + 1e-4) << name << " " << fs;
                EXPECT_GE (lowest, -1e-9) << name << " " << fs;
                EXPECT_NEAR (powerDb (fc) - 10.0 * std::log10 (1.0 / (0.995 * 0.995)), -3.0103, 2e-3) << name << " " << fs;
            }
            else
            {
                EXPECT_NEAR (powerDb (fc), -3.0103, 1e-3) << name << " " << fs;
            }
        }
    }

    // A run (LaneBlock) and a pair of runs give bit for bit what stepping
    // each filter sample by sample gives, over mono and stereo runs mixed
    // (a stereo run after mono ones starts its right lane where the last
    // stereo step left it), of lengths across the run form's 256 chunks. A
    // pair may be of two designs of one order (Other), each with its own
    // coefficients.
    template <class Filter, class Other = Filter>
    void checkRunsStepAsSteps (const char* name)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<double> d (-1.0, 1.0);
        for (float fs : { 44100.0f, 48000.0f, 192000.0f })
        {
            Filter stepP, lone, p;
            Other stepQ, q;
            for (ModuleBase* f : std::initializer_list<ModuleBase*> { &stepP, &stepQ, &lone, &p, &q })
                f->setSampleRate (fs);
            for (int runIndex = 0; runIndex < 40; ++runIndex)
            {
                const int length = runIndex < 4 ? runIndex + 1 : (runIndex * 97 + 13) % 600 + 1;
                const bool stereo = runIndex % 3 != 1;
                std::vector<double> u[2], v[2], x[2], y[2], z[2];
                for (int c = 0; c < 2; ++c)
                {
                    u[c].resize ((size_t) length);
                    v[c].resize ((size_t) length);
                    for (int t = 0; t < length; ++t)
                    {
                        u[c][(size_t) t] = d (random);
                        v[c][(size_t) t] = d (random);
                    }
                    x[c] = z[c] = u[c];
                    y[c] = v[c];
                }
                for (int t = 0; t < length; ++t)
                {
                    if (stereo)
                    {
                        stepP.processStereo (u[0][(size_t) t], u[1][(size_t) t]);
                        stepQ.processStereo (v[0][(size_t) t], v[1][(size_t) t]);
                    }
                    else
                    {
                        stepP.processMono (u[0][(size_t) t]);
                        stepQ.processMono (v[0][(size_t) t]);
                    }
                }
                if (stereo)
                {
                    Filter::Base::processRunPair (p, LaneBlock<2> { { x[0].data(), x[1].data() }, length }, q,
                                                  LaneBlock<2> { { y[0].data(), y[1].data() }, length });
                    LaneBlock<2> { { z[0].data(), z[1].data() }, length }.through (lone);
                }
                else
                {
                    Filter::Base::processRunPair (p, LaneBlock<1> { { x[0].data() }, length }, q, LaneBlock<1> { { y[0].data() }, length });
                    LaneBlock<1> { { z[0].data() }, length }.through (lone);
                }
                for (int c = 0; c < (stereo ? 2 : 1); ++c)
                    for (int t = 0; t < length; ++t)
                    {
                        ASSERT_EQ (x[c][(size_t) t], u[c][(size_t) t]) << name << " " << fs << " run " << runIndex << " step " << t;
                        ASSERT_EQ (y[c][(size_t) t], v[c][(size_t) t]) << name << " " << fs << " run " << runIndex << " step " << t;
                        ASSERT_EQ (z[c][(size_t) t], u[c][(size_t) t]) << name << " alone " << fs << " run " << runIndex << " step " << t;
                    }
            }
        }
    }

    // Each rate-banded set and its checks: against its prototype, and its run
    // forms against its steps (nullptr: its runs are not checked here).
    struct SetRow
    {
        const char* name;
        void (*againstPrototype) (const char*);
        void (*runsAgainstSteps) (const char*);
    };
    const SetRow rateBandedSets[] = {
        { "CrossLow10k", checkAgainstPrototype<CrossLow10k>, checkRunsStepAsSteps<CrossLow10k> },
        { "CrossHigh10k", checkAgainstPrototype<CrossHigh10k>, checkRunsStepAsSteps<CrossHigh10k> },
        { "SpringLowpassFilter", checkAgainstPrototype<SpringLowpassFilter>, checkRunsStepAsSteps<SpringLowpassFilter> },
        { "LP4k2_6P", checkAgainstPrototype<LP4k2_6P>, checkRunsStepAsSteps<LP4k2_6P> },
        { "CinnabrixSpringLowpassFilter", checkAgainstPrototype<CinnabrixSpringLowpassFilter>, nullptr },
        { "ChirpDownSampleFilterOld", checkAgainstPrototype<ChirpDownSampleFilterOld>,
          checkRunsStepAsSteps<ChirpDownSampleFilterOld> },
    };

    TEST (RateBandedFilters, EachSetMatchesItsPrototypeAtItsDesignRate)
    {
        for (const auto& set : rateBandedSets)
            set.againstPrototype (set.name);
    }

    TEST (RateBandedFilters, RunsAndPairRunsStepAsSteps)
    {
        for (const auto& set : rateBandedSets)
            if (set.runsAgainstSteps != nullptr)
                set.runsAgainstSteps (set.name);
        checkRunsStepAsSteps<CrossLow10k, CrossHigh10k> ("CrossLow10k with CrossHigh10k");
    }

    TEST (RateBandedFilters, PrintedRowsAt44100)
    {
        struct Row
        {
            RateBandedDesign::Spec spec;
            double b0;
            std::vector<double> a;
        };
        const Row rows[] = {
            { RateBandedDesigns::crossLow10k, 0.06917528698, { -0.3631642784, 0.5277442503, -0.07801678903, 0.02024140887 } },
            { RateBandedDesigns::crossHigh10k, 0.1243229204, { -0.3631642784, 0.5277442503, -0.07801678903, 0.02024140887 } },
            { RateBandedDesigns::lp4k2SixPole, 6.913104229e-05, { -4.559238331, 9.057939042, -9.972932447, 6.394158619, -2.258232337, 0.34272984 } },
            { RateBandedDesigns::chebyshev4k2, 4.554476801e-08, { -8.130131335, 30.46377272, -69.17598399, 105.3027166, -112.186956, 84.66086793, -44.66502052, 15.7612516, -3.358673165, 0.3282028303 } },
        };
        for (const auto& row : rows)
        {
            std::vector<double> b, a;
            RateBandedDesign::directForm (RateBandedDesign::design (row.spec, 44100.0), b, a);
            // The printed sets agree with the design to about 3e-7 (a single-
            // precision step in the tool that printed them).
            EXPECT_NEAR (b[0], row.b0, 5e-7 * row.b0);
            ASSERT_EQ (a.size(), row.a.size() + 1);
            for (size_t k = 0; k < row.a.size(); ++k)
                EXPECT_NEAR (a[k + 1], row.a[k], 5e-7 * std::abs (row.a[k]) + 1e-9) << k;
        }
    }

    TEST (RateBandedFilters, BandsSwitchAtTheirBounds)
    {
        struct Case
        {
            float rate;
            int band;
        };
        const Case cases[] = { { 23024.0f, 0 }, { 23025.0f, 1 }, { 34049.0f, 1 }, { 34050.0f, 2 }, { 45999.0f, 2 }, { 46000.0f, 3 }, { 68000.0f, 4 }, { 91999.0f, 4 }, { 92000.0f, 5 }, { 136199.0f, 5 }, { 136200.0f, 6 }, { 184199.0f, 6 }, { 184200.0f, 7 }, { 384000.0f, 7 } };
        for (const auto& c : cases)
            EXPECT_EQ (RateBandedDesign::bandOf (c.rate), c.band) << c.rate;

        // A rate change keeps the histories; a constant settles to itself (low-
        // pass) or to 0 (high-pass); a tiny tail ends in exact zeros.
        for (float fs : { 22050.0f, 48000.0f, 192000.0f })
        {
            SpringLowpassFilter lp;
            CrossHigh10k hp;
            lp.setSampleRate (fs);
            hp.setSampleRate (fs);
            double y = 0.0, z = 0.0;
            for (int i = 0; i < (int) fs; ++i)
            {
                y = 0.25;
                z = 0.25;
                lp.processMono (y);
                hp.processMono (z);
            }
            EXPECT_NEAR (y, 0.25, 1e-12) << fs;
            EXPECT_NEAR (z, 0.0, 1e-12) << fs;
            // The tail ends far below any signal and never in subnormal numbers
            // (the guard rounds it to a grid of about 1e-36).
            for (int i = 0; i < 3 * (int) fs; ++i)
            {
                y = 0.0;
                lp.processMono (y);
                ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << i;
            }
            EXPECT_LT (std::abs (y), 1e-30) << fs;
        }
    }
} // namespace

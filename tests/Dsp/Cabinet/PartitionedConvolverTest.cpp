// The partitioned engines and the zero-latency arrangement against direct
// convolution computed in long double, and the engines' edge cases.

#include "Dsp/Cabinet/PartitionedConvolver.h"
#include "Dsp/Cabinet/ZeroLatencyConvolver.h"
#include "support/FileNamespace.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    std::vector<double> randomSignal (size_t length, unsigned seed) { return SeededNoise::uniform (length, seed, -1.0, 1.0); }

    // y[t] = sum of h[j] x[t - delay - j], in long double.
    std::vector<long double> directConvolution (const std::vector<double>& x, const std::vector<double>& h,
                                                size_t taps, int delay = 0)
    {
        std::vector<long double> y (x.size(), 0.0L);
        for (size_t t = 0; t < x.size(); ++t)
        {
            long double sum = 0.0L;
            for (size_t j = 0; j < taps; ++j)
            {
                const long long i = (long long) t - delay - (long long) j;
                if (i < 0)
                    break;
                sum += (long double) h[j] * (long double) x[(size_t) i];
            }
            y[t] = sum;
        }
        return y;
    }

    template <int N>
    std::vector<double> runEngine (PartitionedConvolver<N>& engine, const std::vector<double>& x)
    {
        std::vector<double> y (x.size());
        for (size_t t = 0; t < x.size(); ++t)
            y[t] = engine.processSample (x[t]);
        return y;
    }

    template <int N>
    std::unique_ptr<PartitionedConvolver<N>> loadedEngine (const std::vector<double>& ir, int offset)
    {
        auto engine = std::make_unique<PartitionedConvolver<N>>();
        engine->clear();
        engine->clearNextSpectra();
        engine->loadImpulse (ir.data(), offset);
        engine->commitSpectra();
        return engine;
    }

    std::vector<double> impulseAt (int position, double value = 1.0)
    {
        std::vector<double> ir ((size_t) std::max (ZeroLatencyConvolver::impulseLength, position + 1), 0.0);
        ir[(size_t) position] = value;
        return ir;
    }

    void install (ZeroLatencyConvolver& c, bool highSet, const std::vector<std::vector<double>>& irs)
    {
        c.beginInstall (highSet);
        for (int ch = 0; ch < c.getNumChannels(); ++ch)
            std::copy (irs[(size_t) ch].begin(), irs[(size_t) ch].end(), c.getNextImpulse (ch));
        c.finishInstall();
    }

    // Runs x through channel 0 (and its copy times -0.5 through channel 1) in
    // blocks of the sizes sizeOf(k) gives, taking installs over at each block start.
    template <typename SizeOf>
    std::vector<std::vector<double>> runArrangement (ZeroLatencyConvolver& c, const std::vector<double>& x, SizeOf&& sizeOf)
    {
        std::vector<std::vector<double>> y (2, std::vector<double> (x.size()));
        std::vector<float> left (4096), right (4096);
        size_t done = 0;
        for (int k = 0; done < x.size(); ++k)
        {
            const int n = (int) std::min ((size_t) sizeOf (k), x.size() - done);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = (float) x[done + (size_t) i];
                right[(size_t) i] = (float) (-0.5 * x[done + (size_t) i]);
            }
            c.takeOver();
            float* channels[] = { left.data(), right.data() };
            c.process (channels, 2, n, 1.0);
            for (int i = 0; i < n; ++i)
            {
                y[0][done + (size_t) i] = left[(size_t) i];
                y[1][done + (size_t) i] = right[(size_t) i];
            }
            done += (size_t) n;
        }
        return y;
    }

    //==============================================================================
    // Edge cases of one engine, for each of the four lengths.
    template <typename Engine>
    class PartitionedConvolverEdges : public ::testing::Test
    {
    };

    using EngineTypes = ::testing::Types<PartitionedConvolver128, PartitionedConvolver256, PartitionedConvolver1024,
                                         PartitionedConvolver2048>;
    TYPED_TEST_SUITE (PartitionedConvolverEdges, EngineTypes);

    TYPED_TEST (PartitionedConvolverEdges, Cases)
    {
        constexpr int N = TypeParam::fftLength;
        constexpr int B = TypeParam::partitionLength;
        constexpr int offset = B; // as the arrangement loads it
        const auto x = randomSignal (12 * (size_t) B + 37, 11u + (unsigned) N);

        struct Case
        {
            const char* what;
            int impulse;       // position of a unit impulse in ir, or -1 for a random ir
            bool commit;       // load and commit (false: clear only)
            int expectedDelay; // -1: silence expected
        };
        const Case cases[] = {
            { "ir[offset] = 1 gives the input delayed by exactly B", offset, true, B },
            { "the last covered sample, ir[offset + 7B - 1]", offset + 7 * B - 1, true, B + 7 * B - 1 },
            { "ir[offset - 1] lies before the segment", offset - 1, true, -1 },
            { "ir[offset + 7B] lies beyond the segment", offset + 7 * B, true, -1 },
            { "after clear the engine is silent", offset, false, -1 },
        };
        for (const auto& c : cases)
        {
            auto ir = impulseAt (c.impulse);
            auto engine = std::make_unique<PartitionedConvolver<N>>();
            engine->clear();
            if (c.commit)
            {
                engine->loadImpulse (ir.data(), offset);
                engine->commitSpectra();
            }
            const auto y = runEngine (*engine, x);
            for (size_t t = 0; t < x.size(); ++t)
            {
                const double expected = c.expectedDelay >= 0 && (long) t >= c.expectedDelay ? x[t - (size_t) c.expectedDelay] : 0.0;
                ASSERT_NEAR (y[t], expected, 1e-14) << c.what << " at " << t;
            }
        }

        // clearNextSpectra then commitSpectra without a load: silence, even after a loaded response ran.
        {
            auto engine = loadedEngine<N> (impulseAt (offset), offset);
            runEngine (*engine, x);
            engine->clearNextSpectra();
            engine->commitSpectra();
            engine->reset();
            for (double v : runEngine (*engine, x))
                ASSERT_EQ (v, 0.0);
        }

        // reset silences what is pending, and the next input still convolves with the same spectra.
        {
            auto engine = loadedEngine<N> (impulseAt (offset + 3), offset);
            runEngine (*engine, x); // output pending in the ring
            engine->reset();
            const auto y = runEngine (*engine, x);
            for (size_t t = 0; t < x.size(); ++t)
                ASSERT_NEAR (y[t], t >= (size_t) B + 3 ? x[t - (size_t) B - 3] : 0.0, 1e-14) << "after reset at " << t;
        }
    }

    //==============================================================================
    // The arrangement's placements: the head filter alone at ir[0], the short
    // engine's last partition at ir[511] and the long engine's first at ir[512]
    // (low set; 1023 and 1024 in the high set), each arriving exactly that late.
    TEST (ZeroLatencyConvolver, ImpulsePlacements)
    {
        const auto x = randomSignal (6000, 3u);
        struct Case
        {
            bool highSet;
            int position;
        };
        for (const auto& c : { Case { false, 0 }, Case { false, 63 }, Case { false, 64 }, Case { false, 511 },
                               Case { false, 512 }, Case { false, 4095 }, Case { true, 0 }, Case { true, 127 },
                               Case { true, 128 }, Case { true, 1023 }, Case { true, 1024 }, Case { true, 8191 } })
        {
            ZeroLatencyConvolver conv (2);
            auto left = impulseAt (c.position), right = impulseAt (c.position, -2.0);
            left.resize (ZeroLatencyConvolver::impulseLength);
            right.resize (ZeroLatencyConvolver::impulseLength);
            install (conv, c.highSet, { left, right });
            const auto y = runArrangement (conv, x, [] (int) { return 256; });
            for (size_t t = 0; t < x.size(); ++t)
            {
                const double in = t >= (size_t) c.position ? (double) (float) x[t - (size_t) c.position] : 0.0;
                ASSERT_NEAR (y[0][t], in, 1e-6) << "set " << c.highSet << " impulse at " << c.position << " t " << t;
                const double right = t >= (size_t) c.position ? -2.0 * (double) (float) (-0.5 * x[t - (size_t) c.position]) : 0.0;
                ASSERT_NEAR (y[1][t], right, 1e-6) << "right channel";
            }
        }
    }

    // Which engine plays ir[511] and ir[512] (low set).
    TEST (ZeroLatencyConvolver, BoundaryBetweenShortAndLongEngine)
    {
        const auto x = randomSignal (3000, 5u);
        for (int position : { 511, 512 })
        {
            const auto ir = impulseAt (position);
            auto shortEngine = loadedEngine<128> (ir, 64);
            auto longEngine = loadedEngine<1024> (ir, 512);
            const auto s = runEngine (*shortEngine, x);
            const auto l = runEngine (*longEngine, x);
            for (size_t t = 0; t < x.size(); ++t)
            {
                const double delayed = t >= (size_t) position ? x[t - (size_t) position] : 0.0;
                ASSERT_NEAR (s[t], position == 511 ? delayed : 0.0, 1e-14) << position << " short at " << t;
                ASSERT_NEAR (l[t], position == 512 ? delayed : 0.0, 1e-14) << position << " long at " << t;
            }
        }
    }

    // Samples of the response from 4096 (low set) or 8192 on change nothing.
    TEST (ZeroLatencyConvolver, SamplesBeyondTheSetAreIgnored)
    {
        const auto x = randomSignal (12000, 9u);
        auto ir = randomSignal (ZeroLatencyConvolver::impulseLength, 10u);
        auto withTail = ir;
        std::fill (ir.begin() + 4096, ir.end(), 0.0);
        ZeroLatencyConvolver a (2), b (2);
        install (a, false, { ir, ir });
        install (b, false, { withTail, withTail });
        const auto ya = runArrangement (a, x, [] (int) { return 128; });
        const auto yb = runArrangement (b, x, [] (int) { return 128; });
        EXPECT_EQ (ya, yb);
    }

    // The arrangement against direct convolution in long double: a random signal
    // through a random 8192-sample response, both sets, block sizes on both
    // sides of every partition boundary and random sizes block by block.
    //
    // Error bound: each sample is a sum of products formed by an N-point forward
    // transform, a product, a sum of seven spectra and an inverse transform. The
    // round-off of a radix-2 FFT grows as log2 N times the unit round-off u in
    // the 2-norm; carried through both transforms and the sums, a component's
    // error stays below c u log2 N ||h||_1 ||x||_inf with c of a few units. We
    // allow c = 8 with N = 2048: 8 * 11 * 2^-53 ||h||_1 ||x||_inf, about
    // 1e-14 ||h||_1 ||x||_inf. The arrangement's float input and output are
    // replaced by double here through processSample (process would round to float).
    TEST (ZeroLatencyConvolver, MatchesDirectConvolutionInLongDouble)
    {
        for (bool highSet : { false, true })
        {
            const size_t taps = highSet ? 8192 : 4096;
            const auto h = randomSignal (ZeroLatencyConvolver::impulseLength, highSet ? 21u : 22u);
            const auto x = randomSignal (taps + 6000, highSet ? 23u : 24u);
            const auto reference = directConvolution (x, h, taps);

            double hNorm1 = 0.0;
            for (size_t j = 0; j < taps; ++j)
                hNorm1 += std::abs (h[j]);
            const double bound = 8.0 * 11.0 * std::numeric_limits<double>::epsilon() / 2.0 * hNorm1;

            ZeroLatencyConvolver conv (1);
            install (conv, highSet, { h });
            conv.takeOver();
            double worst = 0.0;
            for (size_t t = 0; t < x.size(); ++t)
            {
                const double y = conv.processSample (0, x[t]);
                conv.advance();
                worst = std::max (worst, (double) std::abs ((long double) y - reference[t]));
            }
            EXPECT_LT (worst, bound) << "set " << highSet;
            RecordProperty (highSet ? "highSetErrorOverNorm" : "lowSetErrorOverNorm", std::to_string (worst / hNorm1));
            std::printf ("%s set: worst error %.3g, bound %.3g (||h||_1 = %.1f)\n", highSet ? "high" : "low", worst, bound, hNorm1);
        }
    }

    // The block-size sweep through the float interface: the output of every
    // block pattern equals, sample for sample, the per-sample run with the same
    // float input (block boundaries change nothing), and that one is within
    // float rounding of the long-double reference.
    TEST (ZeroLatencyConvolver, BlockSizesChangeNothing)
    {
        std::vector<int> sizes { 1, 2, 3, 7, 4095, 4096 };
        for (int boundary : { 64, 128, 512, 1024 })
            for (int d : { -1, 0, 1 })
                sizes.push_back (boundary + d);

        for (bool highSet : { false, true })
        {
            const auto h = randomSignal (ZeroLatencyConvolver::impulseLength, 31u);
            const auto x = randomSignal (highSet ? 20000 : 12000, 32u);

            ZeroLatencyConvolver single (2);
            install (single, highSet, { h, h });
            const auto expected = runArrangement (single, x, [] (int) { return 1; });

            std::vector<double> xf (x.size());
            for (size_t t = 0; t < x.size(); ++t)
                xf[t] = (double) (float) x[t];
            const size_t taps = highSet ? 8192 : 4096;
            for (size_t t = 0; t < x.size(); t += 97)
            {
                long double reference = 0.0L;
                for (size_t j = 0; j < taps && j <= t; ++j)
                    reference += (long double) h[j] * (long double) xf[t - j];
                ASSERT_NEAR (expected[0][t], (double) reference, 1e-5 * (1.0 + std::abs ((double) reference)));
            }

            std::mt19937 random (33u);
            std::uniform_int_distribution<int> anySize (1, 4096);
            std::vector<int> randomSizes (64);
            for (auto& s : randomSizes)
                s = anySize (random);

            auto check = [&] (const std::vector<std::vector<double>>& y, const char* what, int size) {
                for (int ch = 0; ch < 2; ++ch)
                    for (size_t t = 0; t < x.size(); ++t)
                        ASSERT_EQ (y[(size_t) ch][t], expected[(size_t) ch][t])
                            << what << " " << size << " set " << highSet << " channel " << ch << " t " << t;
            };
            for (int size : sizes)
            {
                ZeroLatencyConvolver conv (2);
                install (conv, highSet, { h, h });
                check (runArrangement (conv, x, [size] (int) { return size; }), "block size", size);
            }
            ZeroLatencyConvolver conv (2);
            install (conv, highSet, { h, h });
            check (runArrangement (conv, x, [&] (int k) { return randomSizes[(size_t) k % randomSizes.size()]; }), "random sizes", 0);
        }
    }

    // clearState silences the pending output and keeps the response; clear
    // silences everything until the next install.
    TEST (ZeroLatencyConvolver, ClearStateAndClear)
    {
        const auto h = randomSignal (ZeroLatencyConvolver::impulseLength, 41u);
        const auto x = randomSignal (5000, 42u);
        ZeroLatencyConvolver conv (2);
        install (conv, false, { h, h });
        const auto first = runArrangement (conv, x, [] (int) { return 100; });
        conv.clearState();
        const auto again = runArrangement (conv, x, [] (int) { return 100; });
        EXPECT_EQ (first, again);

        conv.clear();
        for (const auto& channel : runArrangement (conv, x, [] (int) { return 100; }))
            for (double v : channel)
                ASSERT_EQ (v, 0.0);
    }
    // With a crossfade length, a new install takes over by a crossfade: the old
    // response's output until the new one's engines hold a whole response's worth
    // of blocks (two long partitions), then a straight line to the new one's over
    // the length, then the new one's alone. The first install after clear takes
    // over at once; an install made during a crossfade waits for its end;
    // takeOverNow switches at once.
    TEST (ZeroLatencyConvolver, CrossfadeFromTheOldResponseToTheNew)
    {
        for (bool highSet : { false, true })
        {
            const int wait = 2 * (highSet ? PartitionedConvolver2048::partitionLength : PartitionedConvolver1024::partitionLength);
            const int length = 1000, switchAt = 6400;
            const auto a = randomSignal (ZeroLatencyConvolver::impulseLength, 51u);
            const auto b = randomSignal (ZeroLatencyConvolver::impulseLength, 52u);
            const auto c = randomSignal (ZeroLatencyConvolver::impulseLength, 53u);
            const auto x = randomSignal (20000, 54u);

            auto alone = [&] (const std::vector<double>& h) {
                ZeroLatencyConvolver conv (2);
                install (conv, highSet, { h, h });
                return runArrangement (conv, x, [] (int) { return 64; });
            };
            const auto ya = alone (a), yb = alone (b);

            ZeroLatencyConvolver conv (2);
            conv.setCrossfadeLength (length);
            install (conv, highSet, { a, a });
            const auto y = runArrangement (conv, x, [&] (int k) {
                if (k * 64 == switchAt)
                    install (conv, highSet, { b, b });
                if (k * 64 == switchAt + 64)
                {
                    EXPECT_TRUE (conv.isCrossfading());
                    install (conv, highSet, { c, c }); // waits
                    EXPECT_FALSE (conv.takeOver());
                    EXPECT_EQ (conv.getActiveImpulse (0)[7], b[7]);
                }
                return 64;
            });
            for (int ch = 0; ch < 2; ++ch)
                for (int t = 0; t < switchAt + wait + length; ++t)
                {
                    const int j = t - switchAt;
                    const double w = j < 0 ? 0.0 : std::clamp ((double) (j + 1 - wait) / length, 0.0, 1.0);
                    const double expected = ya[(size_t) ch][(size_t) t] + w * (yb[(size_t) ch][(size_t) t] - ya[(size_t) ch][(size_t) t]);
                    if (w == 0.0)
                        ASSERT_EQ (y[(size_t) ch][(size_t) t], ya[(size_t) ch][(size_t) t]) << highSet << " " << t;
                    else
                        ASSERT_NEAR (y[(size_t) ch][(size_t) t], expected, 1.0e-5) << highSet << " " << t;
                }
            // The waiting install took over once the crossfade ended, with a crossfade of its own.
            EXPECT_EQ (conv.getActiveImpulse (0)[7], c[7]);

            conv.beginInstall (highSet);
            std::copy (a.begin(), a.end(), conv.getNextImpulse (0));
            std::copy (a.begin(), a.end(), conv.getNextImpulse (1));
            conv.finishInstall();
            EXPECT_TRUE (conv.takeOverNow());
            EXPECT_FALSE (conv.isCrossfading());
            EXPECT_EQ (conv.getActiveImpulse (1)[7], a[7]);
        }
    }
}

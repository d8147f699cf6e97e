/*
 * Times circuit filter classes on a fixed 128-sample noise block, and separately times the
 * coefficient design they depend on. Designs holds two low passes of one order, and the ramping
 * runs switch between them so that there is always a different target to move to. perSample drives
 * the forms that process one value at a time, pedalBlock those that take a whole float buffer.
 * Both set coefficients before reading the clock and report their own measured time, so the cost
 * of a change stays out of the filter figures and shows up in design<N>.
 */
#include <benchmark/benchmark.h>

#include "Dsp/Blocks/FxSZBase.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"
#include "Dsp/Blocks/SZBaseTransitions.h"

#include <chrono>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

// Circuit filters at 48 kHz in blocks of 128 samples, mono, steady (no ramp)
// and ramping (every sample ramps). Time per block (items: samples); the
// design's own cost, paid once per changed control and block on the audio
// thread, is measured apart in design<N>.

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int blockSize = 128;

    // An order-N low pass at fc (Butterworth poles), ascending powers of s.
    std::vector<double> butterworthDen (int order, double fc)
    {
        const double w = 2.0 * pi * fc;
        std::vector<double> p { 1.0 };
        // Multiplies the polynomial p by f. The product needs its own buffer because p is read
        // until the last term, and its length is the sum of both lengths minus one.
        auto times = [&] (std::vector<double> f) {
            std::vector<double> r (p.size() + f.size() - 1, 0.0);
            for (size_t i = 0; i < p.size(); ++i)
                for (size_t j = 0; j < f.size(); ++j)
                    r[i + j] += p[i] * f[j];
            p = r;
        };
        if (order % 2 != 0)
            times ({ 1.0, 1.0 / w });
        // Each pole pair gives one quadratic factor, and an odd order adds the real pole above.
        // For order 3 the only pair has 2 sin(pi/6) = 1, giving (1 + s/w)(1 + s/w + s^2/w^2).
        for (int k = 0; k < order / 2; ++k)
            times ({ 1.0, 2.0 * std::sin (pi * (2.0 * k + 1.0) / (2.0 * order)) / w, 1.0 / (w * w) });
        return p;
    }

    struct Designs
    {
        std::vector<double> denA, denB, num;
        // The numerator is padded with zeros to order + 1 entries, the same length as the
        // denominators. With only its constant term set, the gain at DC is 1.
        explicit Designs (int order) : denA (butterworthDen (order, 800.0)), denB (butterworthDen (order, 1200.0)), num ((size_t) order + 1, 0.0)
        {
            num[0] = 1.0;
        }
    };

    std::vector<double> noiseBlock()
    {
        std::vector<double> x (blockSize);
        // The fixed seed gives every form and every run the same input.
        unsigned state = 1u;
        for (auto& v : x)
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits are scaled to [-1, 1): 0 gives -1, 8388608 gives 0, and 16777215
            // gives just under 1.
            v = (double) (state >> 8) / 8388608.0 - 1.0;
        }
        return x;
    }

    template <class Form, class = void>
    struct StartsRamps : std::false_type
    {
    };
    // Chosen only when startCoefficientRamp() can be called on a Form; otherwise substitution
    // fails quietly and the false case above applies.
    template <class Form>
    struct StartsRamps<Form, std::void_t<decltype (std::declval<Form&>().startCoefficientRamp())>> : std::true_type
    {
    };

    template <class Form>
    void startBlock (Form& f)
    {
        // The branch not taken is discarded at compile time, so a form needs just one of the two
        // calls.
        if constexpr (StartsRamps<Form>::value)
            f.startCoefficientRamp();
        else
            f.beginBlock();
    }

    // Per-sample forms. Ramping: a new design whenever the ramp has ended, so
    // that every timed sample ramps; only the processing is timed.
    template <class Form>
    void perSample (benchmark::State& state)
    {
        const bool ramping = state.range (0) != 0;
        Form f;
        f.setSampleRate (48000.0f);
        const Designs d (Form::order);
        f.setCoefficients (d.denA.data(), d.num.data());
        // Run once here so that the work of starting on the first design falls outside the timed
        // blocks.
        startBlock (f);
        const auto input = noiseBlock();
        bool flip = false;
        for (auto _ : state)
        {
            // True when fewer than 128 samples of the ramp remain. With a length of 512, a count
            // of 384 still fits a whole block, while 385 calls for a new design.
            if (ramping && f.getTransitionCount() + blockSize > f.getTransitionLength())
            {
                flip = ! flip;
                f.setCoefficients ((flip ? d.denB : d.denA).data(), d.num.data());
            }
            const auto begin = std::chrono::steady_clock::now();
            startBlock (f);
            double sum = 0.0;
            for (double x : input)
            {
                // x is a copy, so input stays unchanged for the next pass; the sum makes the
                // results count as used.
                f.processMono (x);
                sum += x;
            }
            benchmark::DoNotOptimize (sum);
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime (std::chrono::duration<double> (end - begin).count());
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    template <class Form>
    void pedalBlock (benchmark::State& state)
    {
        const bool ramping = state.range (0) != 0;
        Form f;
        f.setSampleRate (48000.0f);
        const Designs d (Form::order);
        f.setCoefficients (d.denA.data(), d.num.data());
        std::vector<float> block (blockSize);
        const auto input = noiseBlock();
        bool flip = false;
        for (auto _ : state)
        {
            if (ramping && f.getTransitionCount() + blockSize > f.getTransitionLength())
            {
                flip = ! flip;
                f.setCoefficients ((flip ? d.denB : d.denA).data(), d.num.data());
            }
            // Refilled before the clock starts, since processMono is handed this buffer itself;
            // the copy and the conversion to float are not timed.
            for (int i = 0; i < blockSize; ++i)
                block[(size_t) i] = (float) input[(size_t) i];
            const auto begin = std::chrono::steady_clock::now();
            f.processMono (block.data(), blockSize);
            benchmark::DoNotOptimize (block.data());
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime (std::chrono::duration<double> (end - begin).count());
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // One design (factoring and transform) of an order-N section.
    template <int N>
    void design (benchmark::State& state)
    {
        const Designs d (N);
        // Room for order 6, so N must not exceed 6.
        double a0 = 0.0, c[BilinearDesign::numCoefficients (6)];
        bool flip = false;
        for (auto _ : state)
        {
            // Alternates the denominators so that successive designs do not factor the same
            // polynomial.
            flip = ! flip;
            benchmark::DoNotOptimize (BilinearDesign::design ((flip ? d.denB : d.denA).data(), d.num.data(), N, 48000.0, a0, c));
            benchmark::ClobberMemory();
        }
    }
}

// The argument is read as state.range (0): 0 steady, 1 ramping. UseManualTime is what makes the
// library use the times passed to SetIterationTime.
BENCHMARK_TEMPLATE (perSample, ModSZBase3y)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase5y)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase5yTII)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, SZBase5x)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase3c)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase5c)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase5cD)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase6yTII)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (perSample, ModSZBase6cD)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (pedalBlock, FxSZBase3)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (pedalBlock, FxSZBase4)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
BENCHMARK_TEMPLATE (pedalBlock, FxSZChain4)->ArgName ("ramping")->Arg (0)->Arg (1)->UseManualTime();
// Timed by the library's own clock, as the loop holds almost nothing but the design.
BENCHMARK_TEMPLATE (design, 2);
BENCHMARK_TEMPLATE (design, 3);
BENCHMARK_TEMPLATE (design, 5);

#include <benchmark/benchmark.h>
#include "Dsp/Blocks/OversamplingAlignment.h"
#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // An oversampled section that does nothing: the cost measured is the loop
    // itself (zero stuffing, interpolation, decimation), the inner cost of
    // every oversampled amp and pedal stage.
    class EmptySection : public FxModuleBase
        , public OversamplingBase2
    {
    public:
        void reset() override { OversamplingBase2::reset(); }
        void clearState() override { OversamplingBase2::clearState(); }
        void initialise() override { }

        void prepareFilters() override
        {
            updateRate();
            OversamplingBase2::prepareFilters();
            clearState();
        }

        void processStereo (float* left, float* right, int numSamples) override
        {
            processOversampledStereo (left, right, numSamples, [] (double&, double&) noexcept {});
        }

        void processMono (float* samples, int numSamples) override
        {
            processOversampledMono (samples, numSamples, [] (double&) noexcept {});
        }
    };

    void fill (std::vector<float>& l, std::vector<float>& r)
    {
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = (float) (0.5 * std::sin (0.05 * (double) i));
            r[i] = (float) (0.5 * std::cos (0.03 * (double) i));
        }
    }
}

// Stereo block of 128 samples at 48 kHz; range(0) is the exponent (1x..8x).
// Reported time per iteration / 128 = ns per stereo input sample.
static void BM_OversamplingLoopStereo (benchmark::State& state)
{
    EmptySection section;
    section.setSampleRate (48000.0f);
    section.setBaseSampleRate (48000.0f);
    section.setOversampling ((int) state.range (0));
    section.prepareFilters();
    std::vector<float> sourceL (128), sourceR (128), left (128), right (128);
    fill (sourceL, sourceR);
    for (auto _ : state)
    {
        // Fresh input every block: processing the same buffer in place over and
        // over would let the level drift with the passband ripple.
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
        section.processStereo (left.data(), right.data(), 128);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 128);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * 128.0 * 1.0e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_OversamplingLoopStereo)->DenseRange (0, 3);

static void BM_OversamplingLoopMono (benchmark::State& state)
{
    EmptySection section;
    section.setBaseSampleRate (48000.0f);
    section.setOversampling ((int) state.range (0));
    section.prepareFilters();
    std::vector<float> sourceL (128), sourceR (128), left (128);
    fill (sourceL, sourceR);
    for (auto _ : state)
    {
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        section.processMono (left.data(), 128);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 128);
}
BENCHMARK (BM_OversamplingLoopMono)->DenseRange (0, 3);

// The dry-path alignment: the same filters with nothing in between.
static void BM_OversamplingAlignmentStereo (benchmark::State& state)
{
    OversamplingAlignment dry;
    dry.setSampleRate (48000.0f);
    dry.setOversampling ((int) state.range (0));
    dry.clearState();
    dry.initialise();
    dry.update();
    std::vector<float> sourceL (128), sourceR (128), left (128), right (128);
    fill (sourceL, sourceR);
    for (auto _ : state)
    {
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
        dry.processStereo (left.data(), right.data(), 128);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 128);
}
BENCHMARK (BM_OversamplingAlignmentStereo)->DenseRange (1, 3);

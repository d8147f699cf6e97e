/*
 * Times FloorModel::process with modules that do almost no work, so the figure is mostly the
 * floor's own overhead. The factory handed to the floor builds a PassThroughModule whatever id it
 * gets. Rate, block size, modules, input count and channel arrangement are all set up before the
 * timed loop, which then processes the same two buffers in place.
 */
#include <benchmark/benchmark.h>
#include "Processor/Floor/FloorModel.h"

#include <vector>

namespace
{
    // A module that passes its input through (one gain multiply per sample).
    class PassThroughModule : public TableModuleModel
    {
    public:
        // At 0.5 the processing factor is 2 * 0.5 = 1. The loop never refills its buffers, so any
        // other gain would compound from block to block.
        static constexpr ParameterSpec specs[] = { { "Gain", ParameterKind::continuous, 0, 0.5f } };

        PassThroughModule()
        {
            name = "Pass Through";
            initialiseParameters (specs, 1);
        }
        // Outputs follow inputs, so the module keeps the channel count it is given.
        void setNumInputsUsed (int count) override
        {
            ModuleModel::setNumInputsUsed (count);
            ModuleModel::setNumOutputsUsed (count);
        }
        void setBlockSize (int n, bool) override { blockSize = n; }
        void allocateBuffers (int, bool) override { }
        void prepare() override { }
        void processMono (float* s, int n) override { juce::FloatVectorOperations::multiply (s, 2.0f * getParameter (0), n); }
        void processStereo (float* l, float* r, int n) override
        {
            const float g = 2.0f * getParameter (0);
            juce::FloatVectorOperations::multiply (l, g, n);
            juce::FloatVectorOperations::multiply (r, g, n);
        }
    };

    std::unique_ptr<ModuleModel> makePassThrough (ModuleId) { return std::make_unique<PassThroughModule>(); }

    // A stereo floor of `count` pass-through modules, one 128-sample block at 48 kHz.
    void BM_FloorProcess (benchmark::State& state)
    {
        FloorModel floor;
        floor.setModuleFactory ({ &makePassThrough, &moduleIdForName });
        floor.setSampleRate (48000.0f);
        floor.setBlockSize (128, true);
        for (int i = 0; i < state.range (0); ++i)
            floor.addModule (0, 0, nullptr);
        floor.setNumInputs (2);
        floor.arrangeChannels();

        std::vector<float> left (128, 0.25f), right (128, 0.25f);
        for (auto _ : state)
        {
            floor.process (left.data(), right.data(), 128);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        state.SetItemsProcessed (state.iterations() * 128);
    }
} // namespace

// The empty floor is the baseline: (time at 20 - time at 0) / 20 approximates the cost per module.
BENCHMARK (BM_FloorProcess)->Arg (0)->Arg (20);

#pragma once

// A two-component tube table read from planes combined ahead of time.
//
// Tube2TableReaderPCA forms every corner of a lookup as w1 C1 + w2 C2 + bias
// for the current rate column (in single precision), four corners each for
// the output and the next state: most of a tube-table chain's time. The
// combination depends only on the rate column, so this reader forms it once
// per cell when the column is chosen (update, out of the audio path) and a
// lookup blends four stored corners. The values are the same floats the
// plain reader forms, so the samples are the same.
//
// The two combined planes are the reader's own, allocated when the tables
// are lent (the engine does that once, when it is built).

#include "Dsp/Blocks/TableReaders.h"

#include <memory>

class BakedTube2TableReader : public Tube2TableReaderPCA
{
public:
    void setTables (const float* signalComponentsIn, const float* signalWeightsIn, const float* signalBiasIn,
                    const float* stateComponentsIn, const float* stateWeightsIn, const float* stateBiasIn)
    {
        Tube2TableReaderPCA::setTables (signalComponentsIn, signalWeightsIn, signalBiasIn, stateComponentsIn,
                                        stateWeightsIn, stateBiasIn);
        bakedSignal.reset (new float[(size_t) planeSize]);
        bakedState.reset (new float[(size_t) planeSize]);
        bakedColumn = -1;
        bake();
    }

    void update() override
    {
        Tube2TableReaderPCA::update();
        bake();
    }

    void processStereo (double& left, double& right) override
    {
        step (left, leftState);
        step (right, rightState);
    }
    void processMono (double& sample) override { step (sample, leftState); }

private:
    void bake() noexcept
    {
        if (bakedSignal == nullptr || signalComponents == nullptr || bakedColumn == rateIndex)
            return;
        for (int cell = 0; cell < planeSize; ++cell)
        {
            bakedSignal[(size_t) cell] = value2 (signalComponents, signalWeights, signalBias, cell);
            bakedState[(size_t) cell] = value2 (stateComponents, stateWeights, stateBias, cell);
        }
        bakedColumn = rateIndex;
    }

    void step (double& sample, double& state) const noexcept
    {
        const auto c = locate (sample, state);
        const float* s = bakedSignal.get();
        const float* t = bakedState.get();
        const double signal = blend (s[c.c00], s[c.c10], s[c.c01], s[c.c11], c);
        const double next = blend (t[c.c00], t[c.c10], t[c.c01], t[c.c11], c);
        state = stateIsInputMinusTable ? sample - next : next;
        sample = signal;
    }

    std::unique_ptr<float[]> bakedSignal, bakedState;
    int bakedColumn = -1;
};

// The same for a table whose next state is the input minus the table value.
class BakedTube2TableReaderVinVc final : public BakedTube2TableReader
{
public:
    BakedTube2TableReaderVinVc() noexcept { stateIsInputMinusTable = true; }
};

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

#include "Dsp/Blocks/PushPullTubeReaders.h"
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

    // Whether `other` reads the same lent table at the same rate column (so
    // that, fed the same samples from the same memory, both give the same).
    bool readsLike (const BakedTube2TableReader& other) const noexcept
    {
        return signalComponents == other.signalComponents && signalWeights == other.signalWeights
               && signalBias == other.signalBias && stateComponents == other.stateComponents
               && stateWeights == other.stateWeights && stateBias == other.stateBias && pointsX == other.pointsX
               && pointsY == other.pointsY && xOffset == other.xOffset && xScale == other.xScale
               && yOffset == other.yOffset && yScale == other.yScale && rateIndex == other.rateIndex
               && bakedColumn == rateIndex && other.bakedColumn == rateIndex
               && stateIsInputMinusTable == other.stateIsInputMinusTable;
    }

    void processStereo (double& left, double& right) override
    {
        step (left, leftState);
        step (right, rightState);
    }
    void processMono (double& sample) override { step (sample, leftState); }

protected:
    // The plain reader's lookupBoth on the baked planes (the push-pull pair
    // below reads through it).
    void lookupBoth (double x, double s, double& signal, double& nextState) const noexcept
    {
        const auto c = locate (x, s);
        const float* p = bakedSignal.get();
        const float* q = bakedState.get();
        signal = blend (p[c.c00], p[c.c10], p[c.c01], p[c.c11], c);
        nextState = blend (q[c.c00], q[c.c10], q[c.c01], q[c.c11], c);
    }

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
        double signal, next;
        lookupBoth (sample, state, signal, next);
        state = stateIsInputMinusTable ? withinInputRange (sample) - next : next;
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

// The 2-D push-pull pair on baked planes: four lookups a sub-sample, each
// blending stored corners instead of forming them.
using BakedTubePP2SagBias = TubePP2SagBias<BakedTube2TableReader>;

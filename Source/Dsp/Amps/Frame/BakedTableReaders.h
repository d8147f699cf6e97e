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

class BakedTube2TableReader : public Tube2Stepping<Tube2TableReaderPCA, BakedTube2TableReader>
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
               && stateWeights == other.stateWeights && stateBias == other.stateBias && xAxis.points == other.xAxis.points
               && yAxis.points == other.yAxis.points && xAxis.offset == other.xAxis.offset
               && xAxis.scale == other.xAxis.scale && yAxis.offset == other.yAxis.offset
               && yAxis.scale == other.yAxis.scale && rateIndex == other.rateIndex
               && bakedColumn == rateIndex && other.bakedColumn == rateIndex
               && stateIsInputMinusTable == other.stateIsInputMinusTable;
    }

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

// A 1-D curve's segments, formed when the curve is lent, for readers that
// need its slope with every value (a feedback loop solved around a tube):
// per grid step the line through the step's two entries as an intercept and
// a rise, so that a lookup is one product and one sum, with no fraction to
// form and no entries to widen. The slope is the plain lookup's (the same
// rise times the same scale, bit for bit); the value is the same line
// summed in another order, which can differ from the plain lookup in the
// last bits of the double, far below the single precision that the chains
// round their outputs to. Held at the end entries, as the plain lookup.
class CurveSegments
{
public:
    // Out of the audio path (it allocates): n entries, positions scaled by `scale`.
    void build (const float* table, int n, float scale)
    {
        if (table == nullptr || n < 2)
        {
            segments.reset();
            return;
        }
        segments.reset (new Segment[(size_t) (n - 1)]);
        for (int i = 0; i < n - 1; ++i)
        {
            const double rise = (double) table[i + 1] - (double) table[i];
            segments[(size_t) i] = { (double) table[i] - rise * (double) i, rise };
        }
        firstValue = (double) table[0];
        lastValue = (double) table[n - 1];
        lastPosition = (double) (n - 1);
        slopeScale = (double) scale;
    }

    // The curve at position p (in grid steps) and its slope per unit of p / scale.
    double lookupWithSlope (double p, double& slope) const noexcept
    {
        if (! (p >= 0.0))
        {
            slope = 0.0;
            return firstValue;
        }
        if (p >= lastPosition)
        {
            slope = 0.0;
            return lastValue;
        }
        const auto& s = segments[(size_t) (int) p];
        slope = s.rise * slopeScale;
        return s.intercept + s.rise * p;
    }

private:
    struct Segment
    {
        double intercept, rise;
    };
    std::unique_ptr<Segment[]> segments;
    double firstValue = 0.0, lastValue = 0.0, lastPosition = 0.0, slopeScale = 0.0;
};

// The 1-D tube reader with its curve's segments for the lookups with slope
// (lent as the plain reader is: geometry first, then the table).
class SegmentTube1TableReader final : public Tube1TableReader
{
public:
    void setTable (const float* values)
    {
        Tube1TableReader::setTable (values);
        segments.build (values, axis.points, axis.scale);
    }

    double lookupWithSlope (double x, double& slope) const noexcept
    {
        return segments.lookupWithSlope (position (x), slope);
    }

private:
    CurveSegments segments;
};

// The 1-D push-pull pair with its curve's segments for the lookups with
// slope (processWithSlopes and restingSlope as TubePP1SagBias gives them).
class SegmentTubePP1SagBias final : public TubePP1SagBias
{
    // The curve and its slope at a table input, read from the segments.
    auto curveWithSlope() const noexcept
    {
        return [this] (double v, double& slope) { return segments.lookupWithSlope (position (v), slope); };
    }

public:
    void setTable (const float* values)
    {
        TubePP1SagBias::setTable (values);
        segments.build (values, axis.points, axis.scale);
    }

    double restingSlope() const noexcept { return restingSlopeOf (curveWithSlope()); }

    template <int N>
    void processWithSlopes (double* x, double* slope) noexcept
    {
        pairsWithSlopes<N> (x, slope, curveWithSlope());
    }

private:
    CurveSegments segments;
};

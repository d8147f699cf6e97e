#pragma once

// Readers of lent device tables: tubes, diodes and transistors modelled by
// interpolating tables computed offline instead of solving circuit equations
// at run time. The engine that reads a table file owns the float arrays and
// lends plain pointers plus the geometry; a reader never allocates, copies or
// frees table data.
//
//   Tube1TableReader, Transistor1TableReader  1-D curve, linear interpolation
//   Diode1TableReader                         1-D curve, 4-point Lagrange, rounded to float
//   Tube2TableReaderPCA                       2-D, signal and state tables of 2 components
//   Tube2TableReaderPCA_VinVc                 as above, state = input - state table
//   Diode2TableReaderPCA4                     2-D, one table of 4 components, output = state
//
// The 2-D readers are recurrent: the second coordinate is a per-channel state
// left by the previous lookup (a circuit voltage with memory), so one lookup
// per sample advances a first-order nonlinear circuit. Their tables are a few
// principal-component planes weighted per standard processing rate plus a
// bias, so one set of planes serves eight rates; the rate column follows the
// effective (oversampled) rate.
//
// Every lookup compares its position in floating point before forming an
// index: NaN, infinite and huge inputs read an end of the table.

#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>

namespace TableLookup
{
    // A table's input axis: n points over minimum..maximum, a grid step every
    // 1 / scale; the position of x in grid steps is (x + offset) * scale.
    struct Axis
    {
        int points = 0, lastIndex = 0;
        float minimum = 0.0f, maximum = 0.0f, span = 0.0f, offset = 0.0f, scale = 0.0f;

        void set (float min, float max, int n) noexcept
        {
            points = n;
            lastIndex = n - 1;
            minimum = min;
            maximum = max;
            span = max - min;
            offset = -min;
            scale = (float) (n - 1) / span;
        }
    };

    // One grid axis at position p (in grid steps) with last index `last`:
    // below 0 (and NaN) both corners 0, at or above `last` both `last`, each
    // with fraction 0; otherwise corners i, i + 1 and the fraction p - i.
    struct AxisPoint
    {
        int i0, i1;
        double fraction;
    };

    inline AxisPoint locate (double p, int last) noexcept
    {
        if (! (p >= 0.0))
            return { 0, 0, 0.0 };
        if (p >= (double) last)
            return { last, last, 0.0 };
        const int i = (int) p;
        return { i, i + 1, p - (double) i };
    }

    // Linear lookup of n entries at position p, held at the end entries.
    inline double linear (const float* table, int last, double p) noexcept
    {
        if (! (p >= 0.0))
            return (double) table[0];
        if (p >= (double) last)
            return (double) table[last];
        const int i = (int) p;
        const double f = p - (double) i;
        return (double) table[i] * (1.0 - f) + (double) table[i + 1] * f;
    }

    // The same lookup and the slope of the segment it reads (per unit of p
    // times `scale`); 0 where the table is held at an end.
    inline double linearWithSlope (const float* table, int last, double p, double scale, double& slope) noexcept
    {
        if (! (p >= 0.0))
        {
            slope = 0.0;
            return (double) table[0];
        }
        if (p >= (double) last)
        {
            slope = 0.0;
            return (double) table[last];
        }
        const int i = (int) p;
        const double f = p - (double) i;
        slope = ((double) table[i + 1] - (double) table[i]) * scale;
        return (double) table[i] * (1.0 - f) + (double) table[i + 1] * f;
    }

    // 4-point Lagrange value at t (1 <= t < 2) through y0..y3 at 0, 1, 2, 3.
    inline double lagrange4 (double y0, double y1, double y2, double y3, double t) noexcept
    {
        return -y0 * (t - 1.0) * (t - 2.0) * (t - 3.0) * 0.1666666666666667
               + y1 * t * (t - 2.0) * (t - 3.0) * 0.5
               - y2 * t * (t - 1.0) * (t - 3.0) * 0.5
               + y3 * t * (t - 1.0) * (t - 2.0) * 0.1666666666666667;
    }

    // Cubic lookup of a curve of n entries: the first segment is held at
    // entry 0, and from index n - 2 on the value is entry n - 2 (the last
    // point is never reached). The result is rounded to single precision.
    inline double cubic (const float* table, int n, double p) noexcept
    {
        if (n < 2)
            return n == 1 ? (double) table[0] : 0.0;
        if (p >= (double) (n - 2))
            return (double) table[n - 2];
        if (! (p >= 1.0))
            return (double) table[0];
        const int i = (int) p;
        const double t = p - (double) i + 1.0;
        return roundToFloat (lagrange4 (table[i - 1], table[i], table[i + 1], table[i + 2], t));
    }
}

// Geometry of a lent 1-D table.
class TableReader1D : public ModuleBase
{
public:
    TableReader1D() noexcept { sampleRate = 44100.0f; }

    void setGeometry (float minimum, float maximum, int n) noexcept { axis.set (minimum, maximum, n); }

    void setTable (const float* values) noexcept { table = values; }
    const float* getTable() const noexcept { return table; }
    void setOversampling (int exponent) noexcept { oversamplingExponent = exponent; }

    void clearState() override { }
    void initialise() override { }
    void update() override
    {
        const float rate = RateBands::tableEffectiveRate (sampleRate, oversamplingExponent);
        if (rate != effectiveRate)
            effectiveRate = rate;
    }

    float getEffectiveRate() const noexcept { return effectiveRate; }

protected:
    double position (double x) const noexcept { return (x + (double) axis.offset) * (double) axis.scale; }
    double linearLookup (double x) const noexcept { return TableLookup::linear (table, axis.lastIndex, position (x)); }
    // linearLookup, and d value / d x there.
    double linearLookupWithSlope (double x, double& slope) const noexcept
    {
        return TableLookup::linearWithSlope (table, axis.lastIndex, position (x), (double) axis.scale, slope);
    }

    TableLookup::Axis axis;
    int oversamplingExponent = 0;
    float effectiveRate = -1.0f;
    const float* table = nullptr;
};

// A 1-D reader that sends each channel through its curve, read linearly or
// by the 4-point rule.
template <bool Cubic>
class CurveTableReader : public TableReader1D
{
public:
    void processStereo (double& left, double& right) override
    {
        left = curveAt (left);
        right = curveAt (right);
    }
    void processMono (double& sample) override { sample = curveAt (sample); }

private:
    double curveAt (double x) const noexcept
    {
        if constexpr (Cubic)
            return TableLookup::cubic (table, axis.points, position (x));
        else
            return linearLookup (x);
    }
};

class Tube1TableReader : public CurveTableReader<false>
{
public:
    // The curve at x and its slope there (for a loop solved around the tube).
    double lookupWithSlope (double x, double& slope) const noexcept { return linearLookupWithSlope (x, slope); }
};

class Transistor1TableReader : public CurveTableReader<false>
{
};

class Diode1TableReader : public CurveTableReader<true>
{
};

// Geometry, rate column and the principal-component evaluation of a lent
// 2-D table: planes of nx*ny floats (cell (i, j) at i*ny + j), weights at
// component*8 + column, bias per column.
class TableReader2D : public ModuleBase
{
public:
    TableReader2D() noexcept { sampleRate = 44100.0f; }

    void setGeometry (float xMinimum, float xMaximum, int nx, float yMinimum, float yMaximum, int ny) noexcept
    {
        xAxis.set (xMinimum, xMaximum, nx);
        yAxis.set (yMinimum, yMaximum, ny);
        planeSize = nx * ny;
    }

    void setOversampling (int exponent) noexcept { oversamplingExponent = exponent; }

    void initialise() override { }
    void update() override { updateRate(); }

    float getEffectiveRate() const noexcept { return effectiveRate; }
    int getRateIndex() const noexcept { return rateIndex; }

protected:
    // The grid corners and fractions around (x, s).
    struct Cell
    {
        int c00, c10, c01, c11;
        double fx, fy;
    };

    Cell locate (double x, double s) const noexcept
    {
        const auto ax = TableLookup::locate ((x + (double) xAxis.offset) * (double) xAxis.scale, xAxis.lastIndex);
        const auto ay = TableLookup::locate ((s + (double) yAxis.offset) * (double) yAxis.scale, yAxis.lastIndex);
        const int ny = yAxis.points;
        return { ax.i0 * ny + ay.i0, ax.i1 * ny + ay.i0, ax.i0 * ny + ay.i1, ax.i1 * ny + ay.i1, ax.fraction, ay.fraction };
    }

    static double blend (float v00, float v10, float v01, float v11, const Cell& c) noexcept
    {
        return (double) v00 * (1.0 - c.fx) * (1.0 - c.fy) + (double) v10 * c.fx * (1.0 - c.fy)
               + (double) v01 * (1.0 - c.fx) * c.fy + (double) v11 * c.fx * c.fy;
    }

    // Two components: w0*C0 + w1*C1 + bias, in single precision.
    float value2 (const float* planes, const float* weights, const float* bias, int cell) const noexcept
    {
        return weights[rateIndex] * planes[cell] + weights[8 + rateIndex] * planes[planeSize + cell] + bias[rateIndex];
    }

    double lookup2 (const float* planes, const float* weights, const float* bias, const Cell& c) const noexcept
    {
        return blend (value2 (planes, weights, bias, c.c00), value2 (planes, weights, bias, c.c10),
                      value2 (planes, weights, bias, c.c01), value2 (planes, weights, bias, c.c11), c);
    }

    // Four components, summed as w1*C1 + w0*C0 + w2*C2 + w3*C3 + bias in
    // single precision.
    float value4 (const float* planes, const float* weights, const float* bias, int cell) const noexcept
    {
        const int r = rateIndex;
        return weights[8 + r] * planes[planeSize + cell] + weights[r] * planes[cell]
               + weights[16 + r] * planes[2 * planeSize + cell] + weights[24 + r] * planes[3 * planeSize + cell]
               + bias[r];
    }

    double lookup4 (const float* planes, const float* weights, const float* bias, const Cell& c) const noexcept
    {
        return blend (value4 (planes, weights, bias, c.c00), value4 (planes, weights, bias, c.c10),
                      value4 (planes, weights, bias, c.c01), value4 (planes, weights, bias, c.c11), c);
    }

    // x held within the table's input range (NaN at its lower end). A
    // coupling capacitor's next voltage is the input minus the table's grid
    // value; beyond the range the table holds its edge, so the raw input
    // would add the whole overshoot to the capacitor, far past what any real
    // grid lets it charge to (grid conduction clamps it), and the stage
    // would stay cut off for seconds instead of the coupling's RC time.
    double withinInputRange (double x) const noexcept
    {
        return ! (x >= (double) xAxis.minimum) ? (double) xAxis.minimum : std::min (x, (double) xAxis.maximum);
    }

    void updateRate() noexcept
    {
        const float rate = RateBands::tableEffectiveRate (sampleRate, oversamplingExponent);
        if (rate == effectiveRate)
            return;
        rateIndex = RateBands::rateColumn (rate, rateIndex);
        effectiveRate = rate;
    }

    TableLookup::Axis xAxis, yAxis;
    int planeSize = 0;
    int oversamplingExponent = 0;
    float effectiveRate = -1.0f;
    int rateIndex = 0;
};

// A 2-D reader whose lookup feeds on its own last value, one state per
// channel; clearState returns both to 0.
class StatefulTableReader2D : public TableReader2D
{
public:
    void clearState() override { leftState = rightState = 0.0; }

    double getLeftState() const noexcept { return leftState; }
    double getRightState() const noexcept { return rightState; }

    // Puts the channels' states where a test or a warm-up wants them.
    void setStates (double left, double right) noexcept
    {
        leftState = left;
        rightState = right;
    }

protected:
    double leftState = 0.0, rightState = 0.0;
};

// The signal and state tables of a two-component tube reader, as lent.
class Tube2Tables : public StatefulTableReader2D
{
public:
    // Signal components (2 planes), signal weights (2 x 8), signal bias (8),
    // state components, state weights, state bias.
    void setTables (const float* signalComponentsIn, const float* signalWeightsIn, const float* signalBiasIn,
                    const float* stateComponentsIn, const float* stateWeightsIn, const float* stateBiasIn) noexcept
    {
        signalComponents = signalComponentsIn;
        signalWeights = signalWeightsIn;
        signalBias = signalBiasIn;
        stateComponents = stateComponentsIn;
        stateWeights = stateWeightsIn;
        stateBias = stateBiasIn;
    }

protected:
    // Tube2TableReaderPCA_VinVc: the state becomes the input minus the state
    // table's value.
    bool stateIsInputMinusTable = false;

    const float* signalComponents = nullptr;
    const float* signalWeights = nullptr;
    const float* signalBias = nullptr;
    const float* stateComponents = nullptr;
    const float* stateWeights = nullptr;
    const float* stateBias = nullptr;
};

// A tube reader's step, one lookup of both tables a sample per channel, over
// the lookupBoth that Self gives (the plain one below, the baked one in
// BakedTableReaders.h); Base holds the tables.
template <class Base, class Self>
class Tube2Stepping : public Base
{
public:
    void processStereo (double& left, double& right) override
    {
        step (left, this->leftState);
        step (right, this->rightState);
    }
    void processMono (double& sample) override { step (sample, this->leftState); }

private:
    void step (double& sample, double& state) const noexcept
    {
        double signal, next;
        static_cast<const Self*> (this)->lookupBoth (sample, state, signal, next);
        state = this->stateIsInputMinusTable ? this->withinInputRange (sample) - next : next;
        sample = signal;
    }
};

class Tube2TableReaderPCA : public Tube2Stepping<Tube2Tables, Tube2TableReaderPCA>
{
public:
    Tube2TableReaderPCA() noexcept { Tube2TableReaderPCA::clearState(); }

    // The signal and the state table at the same corners, with state s.
    void lookupBoth (double x, double s, double& signal, double& nextState) const noexcept
    {
        const auto c = locate (x, s);
        signal = lookup2 (signalComponents, signalWeights, signalBias, c);
        nextState = lookup2 (stateComponents, stateWeights, stateBias, c);
    }
};

class Tube2TableReaderPCA_VinVc : public Tube2TableReaderPCA
{
public:
    Tube2TableReaderPCA_VinVc() noexcept { stateIsInputMinusTable = true; }
};

class Diode2TableReaderPCA4 : public StatefulTableReader2D
{
public:
    Diode2TableReaderPCA4() noexcept { Diode2TableReaderPCA4::clearState(); }

    void setTables (const float* componentsIn, const float* weightsIn, const float* biasIn) noexcept
    {
        components = componentsIn;
        weights = weightsIn;
        bias = biasIn;
    }

    void processStereo (double& left, double& right) override
    {
        left = lookupStep (left, leftState);
        right = lookupStep (right, rightState);
    }
    void processMono (double& sample) override { sample = lookupStep (sample, leftState); }

private:
    double lookupStep (double x, double& state) const noexcept
    {
        state = lookup4 (components, weights, bias, locate (x, state));
        return state;
    }

    const float* components = nullptr;
    const float* weights = nullptr;
    const float* bias = nullptr;
};

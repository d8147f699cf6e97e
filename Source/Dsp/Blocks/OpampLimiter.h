#pragma once

// An op-amp stage whose output is clamped by a diode pair: a smooth soft
// limiter that keeps the op-amp output within +-4.4 V (gain 1 up to
// 4.153867856, a quadratic knee of 1 dB in the level domain, 4.4 from
// 4.660716391 on, the knee meeting the ceiling with zero slope), followed by
// the static transfer curve of the resistor/diode network
//
//   v_in --R1 100k-- v_out --R2 27k-- v_d --[two anti-parallel diodes]-- ground
//
// (Is = 1 pA, Vt = 25 mV each), solved by Newton-Raphson at 8193 points over
// -4.5..+4.5 V and read by 4-point Lagrange interpolation. The table is solved
// once per process and shared read-only by every instance.
//
// processMono/processStereo apply the limiter and the network; stages that
// use only the soft limit call softLimitMono/softLimitStereo.

#include "Dsp/Base/DspBase.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Blocks/TableReaders.h"

#include <cmath>

class OpampLimiter : public ModuleBase
{
public:
    static constexpr int tableSize = 8193;
    static constexpr double tableMinimum = -4.5;
    static constexpr double tableStep = 9.0 / 8192.0;
    // The top of the soft limiter's linear range (gain 1).
    static constexpr double linearEnd = 4.153867856;

    OpampLimiter();

    void clearState() override { }
    void initialise() override { }
    void update() override { }

    void processMono (double& sample) override { sample = network (softLimit (sample)); }
    void processStereo (double& left, double& right) override
    {
        left = softLimit (left);
        right = softLimit (right);
        left = network (left);
        right = network (right);
    }

    void softLimitMono (double& sample) const noexcept { sample = softLimit (sample); }
    void softLimitStereo (double& left, double& right) const noexcept
    {
        left = softLimit (left);
        right = softLimit (right);
    }

    // The soft limiter, rounded to single precision; NaN gives 0. Written
    // here so that the loops that call it every sample (a flanger's feedback
    // path) keep their states in registers across it; the knee, rarely
    // reached, stays out of line.
    static double softLimit (double x) noexcept
    {
        const double m = std::fabs (x);
        if (m <= linearEnd)
            return roundToFloat (x);
        return softLimitAbove (x, m);
    }

    // The position before positionOf's clamps, which inputs within the
    // linear range never reach.
    static constexpr double unclampedPosition (double x) noexcept { return (x + 4.5) * 910.22; }

    // The table position of a limited input. A limited input stays within
    // about 91..8101; anything else is held at the table's interpolable ends
    // (NaN at the low end).
    static double positionOf (double x) noexcept
    {
        double p = unclampedPosition (x);
        if (! (p >= 1.0))
            p = 1.0;
        if (p > (double) (tableSize - 3))
            p = (double) (tableSize - 3);
        return p;
    }

    // The network's output for a limited input (Lagrange lookup, the position
    // scaled by 910.22 as the circuit model was tuned). Inline for the same
    // reason as softLimit.
    double network (double x) const noexcept
    {
        const double p = positionOf (x);
        const int i = (int) p;
        const double t = p - (double) i + 1.0;
        return TableLookup::lagrange4 (table[i - 1], table[i], table[i + 1], table[i + 2], t);
    }

    // The same lookup with each cell's Lagrange polynomial worked out once,
    // as a cubic in the position's fraction (Horner: three products and
    // three sums, against network's dozen products). The same curve to
    // double rounding, not to the bit: for a loop that calls it every
    // sample and may move by rounding (a flanger's feedback path).
    double networkByCells (double x) const noexcept
    {
        const double p = positionOf (x);
        const int i = (int) p;
        const double u = p - (double) i;
        const double* c = cells + 4 * i;
        return ((c[3] * u + c[2]) * u + c[1]) * u + c[0];
    }

    // networkByCells (softLimit (in[k])) - offset for k = 0 .. n - 1 (in and
    // out may be the same run), bit for bit: two samples a packed step where
    // both lie in the limiter's linear range, each lane with the sample
    // form's operations in its order; a pair that reaches the knee (or NaN)
    // and an odd last sample take the sample form. For a loop with nothing
    // carried from one sample to the next, whose per-sample work is the
    // cost.
    void limitRunByCells (const double* in, double* out, int n, double offset) const noexcept;

    // Entry i of the solved curve (input -4.5 + i*9/8192 V).
    float tableEntry (int i) const noexcept { return table[i < 0 ? 0 : i >= tableSize ? tableSize - 1
                                                                                      : i]; }

    // One Newton solution of the network for the input v_in, for tests.
    static double solveNetwork (double vIn, double& vOut, double& vDiode) noexcept;

private:
    // softLimit for |x| above the linear range (m = |x|, or NaN).
    static double softLimitAbove (double x, double m) noexcept;

    const float* table;
    // Per cell i (1 .. tableSize - 3): the cubic's coefficients from the
    // constant term up, shared read-only like the table.
    const double* cells;
};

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

class OpampLimiter : public ModuleBase
{
public:
    static constexpr int tableSize = 8193;
    static constexpr double tableMinimum = -4.5;
    static constexpr double tableStep = 9.0 / 8192.0;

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

    // The soft limiter, rounded to single precision; NaN gives 0.
    static double softLimit (double x) noexcept;

    // The network's output for a limited input (Lagrange lookup, the position
    // scaled by 910.22 as the circuit model was tuned).
    double network (double x) const noexcept;

    // Entry i of the solved curve (input -4.5 + i*9/8192 V).
    float tableEntry (int i) const noexcept { return table[i < 0 ? 0 : i >= tableSize ? tableSize - 1
                                                                                      : i]; }

    // One Newton solution of the network for the input v_in, for tests.
    static double solveNetwork (double vIn, double& vOut, double& vDiode) noexcept;

private:
    const float* table;
};

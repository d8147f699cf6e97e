#pragma once

// SZBaseFlushed1..5: the immediate forms of SZBase.h without the 1e-20 guard
// on each section's output, for chains whose cost is the latency of their
// per-sample recursions (the guard's two additions sat on every section's
// path from one sample to the next). Instead the owner flushes the filter's
// histories at fixed points of its own sample clock (FlushClock): values
// below 1e-20 (400 dB under full scale) become exactly 0 there.
//
// Between two flushes a state decays from below 1e-20 for at most 128
// samples: at the rates of the sections these forms serve it stays many
// decades above the smallest normal number, so neither the double states
// nor the float outputs meet subnormal numbers, with or without the
// processor's flush-to-zero mode. The flush points count samples from
// clearState, not block starts, so the output does not depend on where
// blocks begin.

#include "Dsp/Blocks/SZBase.h"

#include <cmath>

namespace TinyStates
{
    constexpr double level = 1.0e-20;

    inline void flush (double* values, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            values[k] = std::abs (values[k]) < level ? 0.0 : values[k];
    }
}

template <int N>
class SZBaseFlushed : public SZBaseImmediate<N>
{
public:
    void processMono (double& sample) override
    {
        sample = BilinearKernels::directFormI<N, false> (this->coefficients, this->left, sample);
    }

    void processStereo (double& l, double& r) override
    {
        l = BilinearKernels::directFormI<N, false> (this->coefficients, this->left, l);
        r = BilinearKernels::directFormI<N, false> (this->coefficients, this->right, r);
    }

    void flushTiny() noexcept
    {
        TinyStates::flush (this->left, 2 * N);
        TinyStates::flush (this->right, 2 * N);
    }
};

using SZBaseFlushed1 = SZBaseFlushed<1>;
using SZBaseFlushed2 = SZBaseFlushed<2>;
using SZBaseFlushed3 = SZBaseFlushed<3>;
using SZBaseFlushed5 = SZBaseFlushed<5>;

// The flush points of a chain's own sample clock: every `period` samples
// counted from reset.
class FlushClock
{
public:
    static constexpr int period = 128;

    void reset() noexcept { left = period; }

    // run (start, length) over the block in pieces, flush () wherever the
    // clock strikes.
    template <class Run, class Flush>
    void over (int numSamples, Run&& run, Flush&& flush)
    {
        for (int start = 0; start < numSamples;)
        {
            const int n = numSamples - start < left ? numSamples - start : left;
            run (start, n);
            start += n;
            left -= n;
            if (left == 0)
            {
                flush();
                left = period;
            }
        }
    }

private:
    int left = period;
};

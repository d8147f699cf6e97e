#pragma once

// Fixed sixth-order Butterworth low-pass for double samples (one sample or a
// stereo pair at a time, in place): the band limit inside the oversampled
// whole-amp chains and the cabinet modeller's guard filter.
//
// Each design is the analog Butterworth prototype taken to the digital domain
// by the bilinear transform with the warping compensated at the cutoff
// (analog cutoff 2 fd tan(pi fc / fd)): all six zeros at z = -1 and unity gain
// at DC. The rate picks one of nine design rows (each with its own design
// rate fd) and the mode picks the cutoff fc within it: 10, 15 or 20 kHz. As
// fd is fixed per row, the actual cutoff is fc fs / fd. The two lowest rows
// (below 34050 Hz) always use 20 kHz.
//
// Direct form I with the symmetric numerator (b6 = b0, b5 = b1, b4 = b2); the
// feedback coefficients are stored with the sign they are added with
// (ck = -ak). The part of each output that comes from earlier steps is
// flushed with a 1e-20 offset added and taken off again, which keeps
// subnormals out (see step). The
// histories are rings (LaneHistory) with left and right packed side by side;
// the mono form computes the left lane alone, bit for bit as the stereo form
// does, and keeps the right lane silent.

#include "Dsp/Blocks/StereoLanes.h"

#include <cmath>

class AntiAliasingIIR
{
public:
    struct Design
    {
        double designRate; // fd
        double cutoff;     // fc
    };

    struct Coefficients
    {
        double b[4]; // b0..b3
        double c[7]; // c1..c6 in c[1]..c[6], c[0] unused
    };

    AntiAliasingIIR() noexcept
    {
        clearState();
        coefficients = {};
    }

    // Takes effect at the next update.
    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }

    // mode = ceil(2 value + 1): 0 gives 1 (10 kHz), up to 0.5 gives 2
    // (15 kHz), above 0.5 gives 3 (20 kHz). Takes effect at the next update.
    void setMode (float value) noexcept
    {
        if (! (value >= -1.0f))
            value = -1.0f; // also NaN: an "other" mode, 20 kHz
        if (value > 2.0f)
            value = 2.0f;
        mode = (int) std::ceil (2.0f * value + 1.0f);
    }

    int getMode() const noexcept { return mode; }

    // Loads the design for the current rate and mode; histories stay.
    void update() noexcept { coefficients = designCoefficients (designFor (sampleRate, mode)); }

    void clearState() noexcept { history.clear(); }

    FDEK_FILTER_INLINE void processMono (double& sample) noexcept { sample = step (sample); }

    FDEK_FILTER_INLINE void processStereo (double& left, double& right) noexcept
    {
        const StereoLanes out = step (StereoLanes::of (left, right));
        left = out.left();
        right = out.right();
    }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    // The design row and cutoff for a rate and mode.
    static Design designFor (float rate, int mode) noexcept;

    // The Butterworth design, computed from fc / fd.
    static Coefficients designCoefficients (Design design) noexcept;

private:
    // One step of lane type L (StereoLanes: both channels; double: one).
    // Everything but the new input's term is summed first, from values of
    // earlier steps, so the path from this step's input to its output is one
    // multiply and one add: twelve of these filters run in series in a
    // whole-amp chain, per sample. That earlier part is flushed as
    // (e + 1e-20) - 1e-20 off this path: it is then 0 or at least about
    // 1e-36, so the output cannot turn subnormal unless the input is.
    template <typename L>
    FDEK_FILTER_INLINE L step (L input) noexcept
    {
        history.push (input);
        const auto& b = coefficients.b;
        const auto& c = coefficients.c;
        auto in = [this] (int k) noexcept { return history.in<L> (k); };
        auto out = [this] (int k) noexcept { return history.out<L> (k); };
        auto k = [] (double coefficient) noexcept { return LaneMath::splat<L> (coefficient); };
        L v = k (b[0]) * in (6);
        v = v + k (b[1]) * (in (1) + in (5));
        v = v + k (b[2]) * (in (2) + in (4));
        v = v + k (b[3]) * in (3);
        L older = k (c[6]) * out (6);
        older = older + k (c[5]) * out (5);
        older = older + k (c[4]) * out (4);
        older = older + k (c[3]) * out (3);
        older = older + k (c[2]) * out (2);
        const L earlier = LaneMath::flushed ((v + older) + k (c[1]) * out (1));
        const L y = earlier + k (b[0]) * input;
        history.setOutput (y);
        return y;
    }

    float sampleRate = 44100.0f;
    int mode = 3;
    Coefficients coefficients;
    LaneHistory<8> history; // inputs x0..x6, outputs y1..y6
};

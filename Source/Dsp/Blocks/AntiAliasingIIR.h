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
// (ck = -ak). Outputs pass (y + 1e-20) - 1e-20 to keep subnormals out.

#include <cmath>

class AntiAliasingIIR
{
public:
    struct Design
    {
        double designRate;  // fd
        double cutoff;      // fc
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

    void clearState() noexcept
    {
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 2; ++k)
                x[i][k] = y[i][k] = 0.0;
    }

    void processMono (double& sample) noexcept
    {
        double silence = 0.0;
        step (sample, silence);
    }

    void processStereo (double& left, double& right) noexcept { step (left, right); }

    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    // The design row and cutoff for a rate and mode.
    static Design designFor (float rate, int mode) noexcept;

    // The Butterworth design, computed from fc / fd.
    static Coefficients designCoefficients (Design design) noexcept;

private:
    // Both lanes in one go (the mono form runs the right lane on silence).
    void step (double& left, double& right) noexcept
    {
        const double in[2] = { left, right };
        double out[2];
        const auto& b = coefficients.b;
        const auto& c = coefficients.c;
        for (int k = 0; k < 2; ++k)
        {
            double v = b[0] * (in[k] + x[5][k]);
            v += b[1] * (x[0][k] + x[4][k]);
            v += b[2] * (x[1][k] + x[3][k]);
            v += b[3] * x[2][k];
            double older = c[6] * y[5][k];
            older += c[5] * y[4][k];
            older += c[4] * y[3][k];
            older += c[3] * y[2][k];
            older += c[2] * y[1][k];
            v = (v + older) + c[1] * y[0][k];
            out[k] = (v + 1e-20) - 1e-20;
        }
        for (int i = 5; i > 0; --i)
            for (int k = 0; k < 2; ++k)
            {
                x[i][k] = x[i - 1][k];
                y[i][k] = y[i - 1][k];
            }
        for (int k = 0; k < 2; ++k)
        {
            x[0][k] = in[k];
            y[0][k] = out[k];
        }
        left = out[0];
        right = out[1];
    }

    float sampleRate = 44100.0f;
    int mode = 3;
    Coefficients coefficients;
    double x[6][2]; // previous inputs x1..x6, left and right
    double y[6][2]; // previous outputs y1..y6
};

#pragma once

// The first-order all-pass sections of the phasers: the op-amp stage with a
// swept (or fixed) RC, H(z) = (a - z^-1) / (1 - a z^-1). Unit gain for
// |a| < 1, inversion at DC, zero phase at Nyquist; with a = (1 - t) / (1 + t),
// t = tan(pi fc / fs), the phase passes 90 degrees at fc.
//
//   PhaserAllpassStage    takes its coefficient with every sample (swept)
//   PhaserAllpassSection  keeps its own coefficient (fixed sections)

struct PhaserAllpassStage
{
    double x1L = 0.0, x1R = 0.0, y1L = 0.0, y1R = 0.0;

    void clear() noexcept { x1L = x1R = y1L = y1R = 0.0; }

    static double step (double x, double a, double& x1, double& y1) noexcept
    {
        const double y = a * x - x1 + a * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void process (double& x, float a) noexcept { x = step (x, (double) a, x1L, y1L); }

    void processStereo (double& l, double& r, float aL, float aR) noexcept
    {
        l = step (l, (double) aL, x1L, y1L);
        r = step (r, (double) aR, x1R, y1R);
    }
};

struct PhaserAllpassSection
{
    float a = 0.0f;
    PhaserAllpassStage state;

    void clearCoefficient() noexcept { a = 0.0f; }
    void clear() noexcept { state.clear(); }
    void setCoefficient (float coefficient) noexcept { a = coefficient; }

    void process (double& x) noexcept { state.process (x, a); }
    void processStereo (double& l, double& r) noexcept { state.processStereo (l, r, a, a); }
};

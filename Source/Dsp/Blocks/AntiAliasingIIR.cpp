#include "Dsp/Blocks/AntiAliasingIIR.h"

#include <complex>

AntiAliasingIIR::Design AntiAliasingIIR::designFor (float rate, int mode) noexcept
{
    const double cutoff = mode == 1 ? 10000.0 : mode == 2 ? 15000.0
                                                          : 20000.0;
    // The design rate by band of the running rate, low to high; the two
    // lowest bands keep 20 kHz whatever the mode.
    struct Band
    {
        float below;
        double designRate;
        bool modeCutoff;
    };
    static constexpr Band bands[] = {
        { 23025.0f, 44100.0, false },  // 22.05 kHz and below
        { 34050.0f, 48000.0, false },  // 24 and 32 kHz
        { 46000.0f, 44100.0, true },   // 44.1 kHz
        { 68000.0f, 48000.0, true },   // 48 kHz
        { 92000.0f, 88200.0, true },   // 88.2 kHz
        { 136000.0f, 96000.0, true },  // 96 kHz
        { 184200.0f, 176400.0, true }, // 176.4 kHz
        { 272400.0f, 192000.0, true }, // 192 kHz
    };
    for (const auto& band : bands)
        if (rate < band.below)
            return { band.designRate, band.modeCutoff ? cutoff : 20000.0 };
    return { 384000.0, cutoff };
}

AntiAliasingIIR::Coefficients AntiAliasingIIR::designCoefficients (Design design) noexcept
{
    constexpr int order = 6;
    constexpr double pi = 3.14159265358979323846;

    // Pre-warped analog cutoff relative to 2 fd: the bilinear transform maps
    // s / (2 fd) = K e^(j theta) to z = (1 + s') / (1 - s'). Everything depends
    // on fc / fd alone, so designs with the same ratio come out identical.
    const double K = std::tan (pi * (design.cutoff / design.designRate));

    // Denominator 1 + a1 z^-1 + ... + a6 z^-6 from the six digital poles.
    std::complex<double> a[order + 1] = { 1.0 };
    for (int k = 0; k < order; ++k)
    {
        const double theta = pi / 2.0 + pi * (2.0 * k + 1.0) / (2.0 * order);
        const std::complex<double> sPole = K * std::polar (1.0, theta);
        const std::complex<double> zPole = (1.0 + sPole) / (1.0 - sPole);
        for (int i = k + 1; i > 0; --i)
            a[i] -= zPole * a[i - 1];
    }

    // Unity gain at DC: g (1 + 1)^6 = A(1).
    double sumA = 0.0;
    for (int i = 0; i <= order; ++i)
        sumA += a[i].real();
    const double g = sumA / 64.0;

    Coefficients r {};
    const double binomial[4] = { 1.0, 6.0, 15.0, 20.0 };
    for (int i = 0; i < 4; ++i)
        r.b[i] = g * binomial[i];
    r.c[0] = 0.0;
    for (int i = 1; i <= order; ++i)
        r.c[i] = -a[i].real();
    return r;
}

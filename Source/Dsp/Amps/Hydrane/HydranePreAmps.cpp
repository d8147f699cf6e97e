#include "Dsp/Amps/Hydrane/HydranePreAmps.h"

#include <cmath>

namespace HydraneValve
{
    double solveNode (double v, double g, double d, double K, double K2, double K3) noexcept
    {
        const double A = 2.263e-15 + 2.276e-12 * std::exp (1.7949425 * v);
        const double c3 = A * K3;
        const double c2 = 3.0 * A * v * K2;
        const double c1 = 3.0 * A * v * v * K + g;
        const double c0 = A * v * v * v - g * d;

        const double c3c3 = c3 * c3;
        const double Q = (3.0 * c3 * c1 - c2 * c2) / (9.0 * c3c3);
        const double R = 2.0 * c2 * c2 * c2 / (27.0 * c3c3 * c3) - c2 * c1 / (3.0 * c3c3) + c0 / c3;
        const double D = 4.0 * Q * Q * Q + R * R;
        // The cubic rises monotonically in t: D < 0 only by round-off.
        const double S = D >= 0.0 ? 4.0 * std::sqrt (D) : 0.0;
        // The two cube roots of Cardano's formula, cbrt (-4 R + S) and
        // cbrt (-4 R - S), multiply to -4 Q: the larger one is taken (it
        // suffers no cancellation) and the other follows from the product,
        // one cube root instead of two.
        const double big = R <= 0.0 ? -4.0 * R + S : -4.0 * R - S;
        if (big == 0.0)
            return -c2 / (3.0 * c3);
        const double first = std::cbrt (big);
        const double second = -4.0 * Q / first;
        return (first + second) * 0.5 - c2 / (3.0 * c3);
    }

    const ChannelState& restingPoint() noexcept
    {
        static const ChannelState point = [] {
            constexpr double K = 10.046435, Ra = 100000.0, Rk = 1500.0, Vb = 300.0;
            // The cathode voltage Vk at which the plate current through Rk
            // gives Vk back: Rk (Vb - Vk - Vak (Vk)) / Ra - Vk falls with Vk.
            auto excess = [&] (double vk) {
                const double vak = solveNode (-vk, 1.0 / Ra, Vb - vk, K, K * K, K * K * K);
                return (Vb - vk - vak) * (1.0 / Ra) * Rk - vk;
            };
            double low = 0.0, high = 10.0;
            for (int i = 0; i < 200 && low < high; ++i)
            {
                const double mid = 0.5 * (low + high);
                if (mid == low || mid == high)
                    break;
                (excess (mid) > 0.0 ? low : high) = mid;
            }
            const double vk = low;
            const double va = solveNode (-vk, 1.0 / Ra, Vb - vk, K, K * K, K * K * K) + vk;
            return ChannelState { vk, 0.0, 0.0, va, 0.0, vk, vk };
        }();
        return point;
    }

    double limit (double s) noexcept
    {
        const double a = std::abs (s);
        if (! (a > 44.56256103515625)) // NaN passes (and the grid stage keeps it out of the state below)
            return s;
        if (a >= 56.1009368896484)
            return s * 50.0 / a;

        // A quadratic knee in dB, 2 dB wide around 33.9794 dB (the level of 50).
        const double L = std::log (a) * 8.685889638065037;
        const double E = (L - 32.979400634765625) * 0.5 + 32.979400634765625;
        const double out = ((L - 33.979400634765625) * 0.5 + 0.5) * (33.979400634765625 - E) + E;
        return s * std::exp (out * 0.11512925464970228) / a;
    }
}

//==============================================================================
void HydraneGain1::getAnalogCoefficients (double* den, double* num) const noexcept
{
    const double position = getGain();
    const double e = 50000.0 * position;
    const double d = 50000.0 * (1.0 - position);

    den[0] = 1.0;
    den[1] = 4.7e-8 * (e + d) + 0.0022 + 0.0006006 + 4.7e-5;
    den[2] = (1.551e-14 * 1820.0 + 1.034e-14 * 10000.0 + 2.209e-17 * 100000.0) * (e + d) + 1.32132e-6 + 1.034e-7
             + 2.82282e-8;
    den[3] = (4.8598e-24 * 10000.0 * 100000.0 + 3.4122e-21 * 10000.0 * 1820.0 + 7.2897e-24 * 1820.0 * 100000.0) * (e + d)
             + 6.210204e-11;
    den[4] = 1.603734e-30 * 10000.0 * 1820.0 * 100000.0 * (e + d);

    num[0] = 0.0;
    num[1] = 0.0;
    num[2] = 0.0;
    num[3] = -3.4122e-21 * 10000.0 * 100000.0 * e;
    num[4] = 0.0;
}

void HydraneGain1::update()
{
    beginTransition();
    double den[5], num[5];
    getAnalogCoefficients (den, num);
    setCoefficients (den, num);
}

//==============================================================================
void HydraneAFG1::getAnalogCoefficients (double* den, double* num) noexcept
{
    den[0] = 1.131e-6;
    den[1] = 3.461440147e-8;
    den[2] = 1.34871057459204e-10;
    den[3] = 3.339511711866e-15;
    num[0] = 0.0;
    num[1] = 1.577895327e-8;
    num[2] = 3.970011882804e-12;
    num[3] = 4.64142901266e-16;
}

void HydraneAFG1::update()
{
    beginTransition();
    double den[4], num[4];
    getAnalogCoefficients (den, num);
    setCoefficients (den, num);
}

//==============================================================================
void FreqCorrection::update()
{
    // Designed only at a usable rate (the centre must lie below half of it).
    if (! (sampleRate > 2000.0f) || ! std::isfinite (sampleRate))
        return;

    const float A = std::pow (10.0f, -0.075f);
    const float w0 = 6283.1855f / sampleRate;
    const float alpha = std::sin (w0) / 2.88f;
    const float a0 = 1.0f + alpha / A;
    const float b0 = (1.0f + alpha * A) / a0;
    const float b1 = (std::cos (w0) * -2.0f) / a0;
    const float b2 = (1.0f - alpha * A) / a0;
    const float a2 = (1.0f - alpha / A) / a0;
    coefficients.b0 = (double) b0;
    coefficients.b1 = (double) b1;
    coefficients.b2 = (double) b2;
    coefficients.a1 = (double) b1;
    coefficients.a2 = (double) a2;
}

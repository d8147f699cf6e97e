/*
 * Turns a filter specification into second-order sections for one rate and maps a running rate to
 * one of eight bands. The design places analog poles, maps each to the z plane and normalises its
 * gain. The sections can then be multiplied out into one polynomial pair. Nothing here keeps state
 * between calls.
 */
#include "Dsp/Effects/Reverb/RateBandedFilters.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace RateBandedDesign
{
    int bandOf (float fs) noexcept
    {
        constexpr float bounds[numBands - 1] = { 23025.0f, 34050.0f, 46000.0f, 68000.0f, 92000.0f, 136200.0f, 184200.0f };
        int b = 0;
        // A rate equal to a bound belongs to the band above it, and 44100 stops at band 2. The
        // negated comparison sends NaN to the last band.
        while (b < numBands - 1 && ! (fs < bounds[b]))
            ++b;
        return b;
    }

    double chebyshevEpsilon() noexcept { return std::sqrt (1.0 / (0.995 * 0.995) - 1.0); }

    std::vector<Section> design (const Spec& spec, double rate)
    {
        using C = std::complex<double>;
        const double pi = 3.14159265358979323846;
        const int n = spec.order;
        // The 44.1 kHz family's cut-off for 22.05/44.1/88.2/176.4 kHz, else the 48 kHz one's.
        const bool family44 = std::fmod (rate, 11025.0) == 0.0;
        const double fc = (double) spec.cutoffs[family44 ? 0 : 1];
        const double k = 2.0 * rate;
        // The cut-off must stay below half the rate, or the tangent turns negative and the poles
        // become unstable; 10 kHz at 22050 Hz just fits under 11025.
        const double wc = k * std::tan (pi * fc / rate); // pre-warped

        // Upper-half-plane analog poles, one per section.
        std::vector<C> poles;
        if (spec.response == Response::chebyshevLowpass)
        {
            const double eps = chebyshevEpsilon();
            const double mu = std::asinh (1.0 / eps) / n;
            const double edge = wc / std::cosh (std::acosh (1.0 / eps) / n); // pass-band edge: -3.01 dB at fc
            for (int i = 1; i <= n / 2; ++i)
            {
                const double theta = pi * (2 * i - 1) / (2.0 * n);
                poles.push_back (edge * C (-std::sinh (mu) * std::sin (theta), std::cosh (mu) * std::cos (theta)));
            }
        }
        else
        {
            // Order 4 gives angles of 112.5 and 157.5 degrees; the sort then puts 157.5 first.
            // High-pass and low-pass share these poles, hence one denominator.
            for (int i = 1; i <= n / 2; ++i)
                poles.push_back (wc * std::polar (1.0, pi * (2 * i + n - 1) / (2.0 * n)));
        }

        // Lowest Q first, so that no section's resonance overloads the next.
        std::sort (poles.begin(), poles.end(), [] (C a, C b) { return std::abs (a.real() / std::abs (a)) > std::abs (b.real() / std::abs (b)); });

        const bool highpass = spec.response == Response::butterworthHighpass;
        std::vector<Section> sections;
        for (const auto& p : poles)
        {
            // Bilinear map: a pole with negative real part lands inside the unit circle. Its
            // conjugate is implied by the real a1 and a2.
            const C z = (k + p) / (k - p);
            const double a1 = -2.0 * z.real();
            const double a2 = std::norm (z);
            // Each section unity at DC (low-pass) or at half the rate (high-pass).
            const double g = highpass ? (1.0 - a1 + a2) / 4.0 : (1.0 + a1 + a2) / 4.0;
            // The numerator is a double zero, at z = 1 for high-pass and z = -1 for low-pass.
            sections.push_back ({ g, highpass ? -2.0 * g : 2.0 * g, g, a1, a2 });
        }
        return sections;
    }

    void directForm (const std::vector<Section>& sections, std::vector<double>& b, std::vector<double>& a)
    {
        b = { 1.0 };
        a = { 1.0 };
        // Polynomial product, built in a separate r because p is still being read. Two sections
        // grow the length from 1 to 3 to 5.
        auto multiply = [] (std::vector<double>& p, double c0, double c1, double c2) {
            std::vector<double> r (p.size() + 2, 0.0);
            for (size_t i = 0; i < p.size(); ++i)
            {
                r[i] += p[i] * c0;
                r[i + 1] += p[i] * c1;
                r[i + 2] += p[i] * c2;
            }
            p = r;
        };
        for (const auto& s : sections)
        {
            multiply (b, s.b0, s.b1, s.b2);
            multiply (a, 1.0, s.a1, s.a2);
        }
    }
}

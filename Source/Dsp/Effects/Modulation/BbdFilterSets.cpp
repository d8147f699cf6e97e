/*
 * Each function turns knob positions into pot resistances and writes one network's polynomials,
 * which a filter class's update() passes to setCoefficients. No state is kept and every entry is
 * written, so callers can pass uninitialised arrays of order + 1 entries.
 */
#include "Dsp/Effects/Modulation/BbdFilterSets.h"

namespace RegenerationPrototypes
{
    void royal (float feedback, double* den, double* num) noexcept
    {
        // The network as analysed: C1 220 nF, C2 47 nF, C3 2.2 nF, R1 470,
        // R2 10 k, R3 100 k, and the 10 kOhm pot's legs Ra, Rb.
        constexpr double c1 = 220e-9, c2 = 47e-9, c3 = 2.2e-9;
        constexpr double r1 = 470.0, r2 = 10000.0, r3 = 100000.0;
        const auto [ra, rb] = FeedbackPot::legs (feedback, 10000.0);
        const double p = ra + rb;

        den[0] = 1.0;
        den[1] = (c1 + c2) * p + c1 * r2 + c3 * r3 + c2 * r1 + c3 * rb;
        den[2] = c1 * c2 * r1 * (p + r2) + c1 * c3 * r3 * (p + r2) + c1 * c2 * r2 * p + c2 * c3 * r1 * r3
                 + c2 * c3 * r3 * p + c1 * c3 * rb * (ra + r2) + c2 * c3 * rb * (ra + r1);
        den[3] = c1 * c2 * c3 * (r1 * r3 * p + r1 * r2 * r3 + r2 * r3 * p + r1 * r2 * rb + (r1 + r2) * ra * rb);
        num[0] = 0.0;
        num[1] = 0.0;
        // Both nonzero terms scale with rb, so Feedback 0 (rb = 0) zeroes the whole numerator.
        num[2] = c1 * c3 * r3 * rb;
        num[3] = c1 * c2 * c3 * r1 * r3 * rb;
    }

    void jet (float feedback, double* den, double* num) noexcept
    {
        constexpr double c = 100e-9;
        // The upper leg is formed in single precision.
        const float wiper = 1.0f - FeedbackPot::taper (feedback);
        const float ra = (1.0f - wiper) * 50000.0f;
        const double rb = 50000.0 - (double) ra;
        den[0] = 1.0;
        // The legs sum to 50 k, so this stays 0.005 and the knob moves only the gain: Feedback 0.5
        // gives ra 5000, rb 45000, num[1] 0.0045.
        den[1] = c * ((double) ra + rb);
        num[0] = 0.0;
        num[1] = c * rb;
    }

    void electro (float feedback, float secondPot, double* den, double* num) noexcept
    {
        const auto [ra, rb] = FeedbackPot::legs (feedback, 10000.0);
        const double rPrime = ra + (1.0 - (double) secondPot) * 100000.0;
        den[0] = 1.0;
        den[1] = 3.3e-5 * (rPrime + rb) + 0.002244 + 2.244;
        den[2] = 7.4052e-8 * (rPrime + rb);
        // Matching den[0] keeps unity gain at DC; high frequencies tend to rb / (rPrime + rb), 0.9
        // for Feedback 0.5 and secondPot 1.
        num[0] = 1.0;
        num[1] = 3.3e-5 * rb + 0.002244;
        num[2] = 7.4052e-8 * rb;
    }
}

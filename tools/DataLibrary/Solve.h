#pragma once

// Root finding for the generator's circuit solves. Every equation we solve is
// monotone in its unknown over a known bracket (a device current against its
// load, a capacitor voltage against its charging current), so a bracketed
// method always converges; the Illinois variant of false position keeps it to
// a dozen or so evaluations for smooth device laws, and it is deterministic.

#include <cmath>

namespace DataLibrary
{
    // The root of f on [lo, hi], where f (lo) and f (hi) have opposite signs
    // (or one is 0). Ends when the bracket is narrower than the tolerance.
    template <typename F>
    double solveBracketed (F&& f, double lo, double hi, double tolerance = 1e-12)
    {
        double flo = f (lo), fhi = f (hi);
        if (flo == 0.0)
            return lo;
        if (fhi == 0.0)
            return hi;
        if ((flo > 0.0) == (fhi > 0.0))
            return std::fabs (flo) < std::fabs (fhi) ? lo : hi; // no sign change: the nearer end
        const double scale = std::fmax (1.0, std::fmax (std::fabs (lo), std::fabs (hi)));
        int side = 0;
        for (int iteration = 0; iteration < 200; ++iteration)
        {
            double x = (lo * fhi - hi * flo) / (fhi - flo);
            // Fall back to bisection when false position stalls at an end.
            if (! (x > lo && x < hi) || iteration % 8 == 7)
                x = 0.5 * (lo + hi);
            const double fx = f (x);
            if (fx == 0.0)
                return x;
            if ((fx > 0.0) == (flo > 0.0))
            {
                lo = x;
                flo = fx;
                if (side == -1)
                    fhi *= 0.5;
                side = -1;
            }
            else
            {
                hi = x;
                fhi = fx;
                if (side == 1)
                    flo *= 0.5;
                side = 1;
            }
            if (hi - lo <= tolerance * scale)
                break;
        }
        return (lo * fhi - hi * flo) / (fhi - flo);
    }
}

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
    // A guess inside the bracket (the solution at a neighbouring grid point)
    // first narrows the bracket around itself, which saves most of the work
    // on a smooth grid; the root found is the same to the tolerance.
    template <typename F>
    double solveBracketed (F&& f, double lo, double hi, double tolerance = 1e-12, double guess = -1e300)
    {
        double flo = f (lo), fhi = f (hi);
        if (flo == 0.0)
            return lo;
        if (fhi == 0.0)
            return hi;
        if ((flo > 0.0) == (fhi > 0.0))
            return std::fabs (flo) < std::fabs (fhi) ? lo : hi; // no sign change: the nearer end
        const double scale = std::fmax (1.0, std::fmax (std::fabs (lo), std::fabs (hi)));

        if (guess > lo && guess < hi)
        {
            // Step away from the guess towards the root until the sign turns.
            double from = guess, ff = f (guess);
            if (ff == 0.0)
                return guess;
            const bool up = (ff > 0.0) == (flo > 0.0);
            double step = 1e-7 * (hi - lo);
            for (int i = 0; i < 40; ++i)
            {
                const double to = up ? std::fmin (hi, from + step) : std::fmax (lo, from - step);
                const double ft = (to == hi) ? fhi : (to == lo) ? flo
                                                                : f (to);
                if ((ft > 0.0) != (ff > 0.0) || ft == 0.0)
                {
                    if (up)
                        lo = from, flo = ff, hi = to, fhi = ft;
                    else
                        lo = to, flo = ft, hi = from, fhi = ff;
                    break;
                }
                from = to;
                ff = ft;
                step *= 8.0;
            }
            if (flo == 0.0)
                return lo;
            if (fhi == 0.0)
                return hi;
        }

        int side = 0;
        for (int iteration = 0; iteration < 200; ++iteration)
        {
            if (hi - lo <= tolerance * scale)
                break;
            double x = (lo * fhi - hi * flo) / (fhi - flo);
            // Fall back to bisection when false position stalls at an end.
            if (! (x > lo && x < hi) || iteration % 16 == 15)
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
        }
        return (lo * fhi - hi * flo) / (fhi - flo);
    }
}

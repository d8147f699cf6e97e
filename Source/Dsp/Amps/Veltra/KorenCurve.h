#pragma once

// A fast form of the Koren tube curves for the Veltra shapers.
//
// The shapers only evaluate a curve at or below its operating point, i.e.
// F (z) = (softplus (z) / softplus (z0))^ex - 1 for softplus terms z between
// the cut-off term (below which F is exactly -1, KorenTubeModels.h) and the
// operating point's z0 (where F is 0). With libm that is two exponentials and
// two logarithms in series per sample and lane, the costliest part of the
// chain. Over that bounded range F is smooth, so it is tabulated once from
// the libm evaluation as piecewise polynomials: the range is cut into
// numSegments equal segments, F is interpolated on each at the Chebyshev
// points of degree 7 and stored as a polynomial in the local coordinate
// t in [-1, 1]. An evaluation is one index, one table row and the polynomial
// (Estrin's scheme, which keeps the dependency chain short).
//
// Accuracy: with 128 segments (about 0.27 of z each) the interpolation error
// is a few 1e-15 absolute over the whole range, F spanning [-1, 0]: at the
// level of libm's own rounding and a hundred dB below a float sample's
// resolution. The tests sweep the whole input range of both shapers against
// the libm evaluation. Outside the table (above the operating point, beyond
// cut-off, NaN) the libm evaluation is used; the operating point itself
// returns exactly 0, as the libm evaluation does, so silence stays silence.

#include "Dsp/Amps/Veltra/KorenTubeModels.h"

#include <array>
#include <cmath>

template <class Model>
class KorenCurve
{
public:
    static constexpr int numSegments = 128;
    static constexpr int degree = 7;

    explicit KorenCurve (const Model& m = Model()) noexcept : tube (m) { build(); }

    const Model& model() const noexcept { return tube; }

    // The model's normalisedCurrent (x) for x <= 0 (and, through libm, for
    // any other x).
    inline double normalisedCurrent (double x) const noexcept { return ofTerm (tube.softplusTerm (x)); }

    // F for a softplus term.
    inline double ofTerm (double z) const noexcept
    {
        if (! (z >= lo && z < hi))
            return z == hi ? 0.0 : exact (z);
        const double u = (z - lo) * scale;
        int s = (int) u;
        s = s < numSegments ? s : numSegments - 1;
        const double t = 2.0 * (u - (double) s) - 1.0;
        const double* c = rows[(size_t) s].c;
        const double t2 = t * t;
        const double t4 = t2 * t2;
        const double p01 = c[0] + c[1] * t, p23 = c[2] + c[3] * t;
        const double p45 = c[4] + c[5] * t, p67 = c[6] + c[7] * t;
        return (p01 + p23 * t2) + (p45 + p67 * t2) * t4;
    }

    // The libm evaluation the table is made from.
    double exact (double z) const noexcept
    {
        return KorenDetail::relativeCurrentOfTerm (z, tube.cutOffTerm, tube.logRestSoftplus, tube.ex);
    }

    double lowestTerm() const noexcept { return lo; }
    double operatingTerm() const noexcept { return hi; }

private:
    void build() noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        constexpr int n = degree + 1;
        lo = tube.cutOffTerm;
        hi = tube.softplusTerm (0.0);
        scale = (double) numSegments / (hi - lo);
        const double h = (hi - lo) / (double) numSegments;
        for (int s = 0; s < numSegments; ++s)
        {
            // Chebyshev coefficients of F over the segment, from its values at
            // the Chebyshev points.
            const double centre = lo + h * ((double) s + 0.5);
            double f[n], cheb[n];
            for (int k = 0; k < n; ++k)
                f[k] = exact (centre + 0.5 * h * std::cos (pi * ((double) k + 0.5) / (double) n));
            for (int j = 0; j < n; ++j)
            {
                double sum = 0.0;
                for (int k = 0; k < n; ++k)
                    sum += f[k] * std::cos (pi * (double) j * ((double) k + 0.5) / (double) n);
                cheb[j] = sum * (j == 0 ? 1.0 : 2.0) / (double) n;
            }
            // The series in powers of t, T_j by T_(j+1) = 2 t T_j - T_(j-1).
            double previous[n] = { 1.0 }, current[n] = { 0.0, 1.0 }, powers[n] = {};
            powers[0] = cheb[0];
            powers[1] = cheb[1];
            for (int j = 2; j < n; ++j)
            {
                double next[n] = {};
                for (int i = 0; i < n; ++i)
                    next[i] = (i > 0 ? 2.0 * current[i - 1] : 0.0) - previous[i];
                for (int i = 0; i < n; ++i)
                {
                    previous[i] = current[i];
                    current[i] = next[i];
                    powers[i] += cheb[j] * next[i];
                }
            }
            for (int i = 0; i < n; ++i)
                rows[(size_t) s].c[i] = powers[i];
        }
    }

    struct Row
    {
        double c[degree + 1];
    };

    Model tube;
    double lo = 0, hi = 0, scale = 1;
    std::array<Row, numSegments> rows {};
};

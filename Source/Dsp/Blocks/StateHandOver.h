#pragma once

// Hands a running filter's state from one realisation of a digital filter to
// another realisation of the same filter, so that the second goes on exactly
// as the first would have: a cascade of sections and an integrator chain of
// the same design, for example, whose states mean different things.
//
// Two realisations of one transfer function of order N (both minimal) are
// related by a change of basis T: s_to = T s_from. T is found from what the
// states do with no input. Each realisation's zero-input map (s' = A s,
// y = C s) is read off its own sample step run on unit states; the state is
// then known by the outputs it will give, and T solves O_to T = O_from, where
// O's rows are C (A - I)^k, k = 0 .. N-1: the output and its differences from
// sample to sample. Differences rather than powers of A: at an oversampled
// rate the poles crowd around z = 1 and the rows C A^k all but coincide,
// while the rows of differences stay apart (they scale as the filter's own
// corners over the rate). The map is built in long double and each row is
// scaled to unit size before the solve.
//
// Built once per hand-over (a few microseconds for order 6), never per
// sample; no allocation.

#include <algorithm>
#include <cmath>

namespace StateHandOver
{
    template <int N>
    struct ZeroInputMap
    {
        long double A[N][N] = {}; // s' = A s
        long double C[N] = {};    // y = C s
    };

    // step (double* s, double u) -> y: one sample of a realisation of order N
    // (its state in s), run here on unit states with no input.
    template <int N, class Step>
    ZeroInputMap<N> zeroInputMap (Step&& step) noexcept
    {
        ZeroInputMap<N> map;
        for (int j = 0; j < N; ++j)
        {
            double s[N] = {};
            s[j] = 1.0;
            map.C[j] = (long double) step (s, 0.0);
            for (int i = 0; i < N; ++i)
                map.A[i][j] = (long double) s[i];
        }
        return map;
    }

    // Rows C (A - I)^k.
    template <int N>
    void differenceRows (const ZeroInputMap<N>& map, long double (&rows)[N][N]) noexcept
    {
        for (int j = 0; j < N; ++j)
            rows[0][j] = map.C[j];
        for (int k = 1; k < N; ++k)
            for (int j = 0; j < N; ++j)
            {
                long double v = -rows[k - 1][j];
                for (int i = 0; i < N; ++i)
                    v += rows[k - 1][i] * map.A[i][j];
                rows[k][j] = v;
            }
    }

    // The change of basis from one realisation's states to another's.
    //
    // Where a network's order drops at the end of a knob's travel (its
    // leading coefficients vanish), a pole and a zero of the order-N design
    // cancel and part of the state gives no output: O is then singular, and
    // near it ill-conditioned. T is therefore the damped least-squares
    // solution (rows [O_to; lambda I] against [O_from; 0], by Householder
    // steps): exact where the target's state shows in its outputs, and 0 in
    // the part that shows in none, which a glide then wakes from rest.
    template <int N>
    class Map
    {
    public:
        // Damping relative to the rows' unit size.
        static constexpr long double lambda = 1.0e-12L;

        // False (and the map the identity) for maps that are not finite.
        bool build (const ZeroInputMap<N>& from, const ZeroInputMap<N>& to) noexcept
        {
            long double a[2 * N][N] = {}, b[2 * N][N] = {};
            {
                long double rowsTo[N][N], rowsFrom[N][N];
                differenceRows (to, rowsTo);
                differenceRows (from, rowsFrom);
                for (int k = 0; k < N; ++k)
                {
                    long double size = 0.0L;
                    for (int j = 0; j < N; ++j)
                        size = std::max (size, std::abs (rowsTo[k][j]));
                    const long double scale = size > 0.0L ? 1.0L / size : 0.0L;
                    for (int j = 0; j < N; ++j)
                    {
                        a[k][j] = rowsTo[k][j] * scale;
                        b[k][j] = rowsFrom[k][j] * scale;
                    }
                }
                for (int k = 0; k < N; ++k)
                    a[N + k][k] = lambda;
            }

            // Householder reflections make a upper triangular; b follows.
            for (int col = 0; col < N; ++col)
            {
                long double norm = 0.0L;
                for (int r = col; r < 2 * N; ++r)
                    norm += a[r][col] * a[r][col];
                norm = std::sqrt (norm);
                if (! (norm > 0.0L))
                    return identity();
                const long double alpha = a[col][col] > 0.0L ? -norm : norm;
                long double v[2 * N] = {};
                for (int r = col; r < 2 * N; ++r)
                    v[r] = a[r][col];
                v[col] -= alpha;
                long double vv = 0.0L;
                for (int r = col; r < 2 * N; ++r)
                    vv += v[r] * v[r];
                if (! (vv > 0.0L))
                    continue;
                auto reflect = [&] (long double (&m)[2 * N][N], int firstColumn) {
                    for (int j = firstColumn; j < N; ++j)
                    {
                        long double d = 0.0L;
                        for (int r = col; r < 2 * N; ++r)
                            d += v[r] * m[r][j];
                        d = 2.0L * d / vv;
                        for (int r = col; r < 2 * N; ++r)
                            m[r][j] -= d * v[r];
                    }
                };
                reflect (a, col);
                reflect (b, 0);
            }

            for (int col = N - 1; col >= 0; --col)
                for (int j = 0; j < N; ++j)
                {
                    long double v = b[col][j];
                    for (int k = col + 1; k < N; ++k)
                        v -= a[col][k] * T[k][j];
                    T[col][j] = v / a[col][col];
                }

            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j)
                    if (! std::isfinite ((double) T[i][j]))
                        return identity();
            return true;
        }

        // to = T from (the two may not overlap).
        void apply (const double* from, double* to) const noexcept
        {
            for (int i = 0; i < N; ++i)
            {
                long double v = 0.0L;
                for (int j = 0; j < N; ++j)
                    v += T[i][j] * (long double) from[j];
                to[i] = (double) v;
            }
        }

    private:
        bool identity() noexcept
        {
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j)
                    T[i][j] = i == j ? 1.0L : 0.0L;
            return false;
        }

        long double T[N][N] = {};
    };
}

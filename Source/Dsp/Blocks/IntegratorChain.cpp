/*
 * Prepares what the integrator chain needs when its design or rate changes. setCoefficients
 * normalises a design into target; the first one becomes current at once, later ones wait as
 * designPending until startRamp sets the per-sample steps, and arrive ends the glide. Whenever
 * current settles, inverse and atRest are derived again from it, so the three must change
 * together.
 */
#include "Dsp/Blocks/IntegratorChain.h"
#include "Dsp/Blocks/IntegratorChainOrders.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The integrator chain's work once per design, rate or glide, built here once
// per order (IntegratorChain.h says why it is not inline).
namespace IntegratorChain
{
    // Finds the matrix form of one step by probing run, which relies on run being linear in state
    // and input. Passes 0 to N - 1 start from one unit state with no input, giving column j of M
    // and c[j]; the last pass feeds 1 into a zero state, giving m and d.
    template <int N>
    void AtRest<N>::derive (const double* alpha, const double* beta, double g, double inverse) noexcept
    {
        for (int j = 0; j <= N; ++j)
        {
            double s[N] = {};
            if (j < N)
                s[j] = 1.0;
            const double y = run<N, false> (alpha, beta, g, inverse, s, j < N ? 0.0 : 1.0);
            if (j < N)
            {
                c[j] = y;
                for (int i = 0; i < N; ++i)
                    M[i][j] = s[i];
            }
            else
            {
                d = y;
                for (int i = 0; i < N; ++i)
                    m[i] = s[i];
            }
        }
    }

    template <int N, bool Guard>
    void Glide<N, Guard>::setSampleRate (float rate) noexcept
    {
        // Read before transitionLength changes; an idle glide then has its count moved to the new
        // length, so it stays idle.
        const bool ramping = isRamping();
        transitionLength = RateBands::rampLength (rate);
        inverseTransitionLength = 1.0 / (double) transitionLength;
        if (! ramping)
            transitionCount = transitionLength;
        g = gainAt ((double) rate);
        loopGains<N> (g, loopGain);
        inverse = loopInverse<N> (current, loopGain);
        targetInverse = loopInverse<N> (target, loopGain);
        atRest.derive (current, current + N + 1, g, inverse);
    }

    template <int N, bool Guard>
    void Glide<N, Guard>::initialise() noexcept
    {
        firstSet = true;
        designPending = false;
        transitionCount = transitionLength;
        std::fill (std::begin (target), std::end (target), 0.0);
        std::fill (std::begin (current), std::end (current), 0.0);
        std::fill (std::begin (start), std::end (start), 0.0);
        std::fill (std::begin (step), std::end (step), 0.0);
        inverse = targetInverse = 0.0;
        atRest = {};
    }

    template <int N, bool Guard>
    bool Glide<N, Guard>::setCoefficients (const double* den, const double* num) noexcept
    {
        double c[numCoefficients];
        if (! normalise (den, num, c))
            return false;
        // A refused design returns before this point, so the previous target stays in force.
        std::copy (std::begin (c), std::end (c), target);
        targetInverse = loopInverse<N> (target, loopGain);
        if (firstSet)
        {
            std::copy (std::begin (target), std::end (target), current);
            inverse = targetInverse;
            atRest.derive (current, current + N + 1, g, inverse);
            firstSet = false;
            designPending = false;
            transitionCount = transitionLength;
            return true;
        }
        // A design set during a glide is pending even if it equals current at that moment, because
        // the running steps lead to the old target.
        designPending = isRamping() || ! std::equal (std::begin (target), std::end (target), current);
        return true;
    }

    template <int N, bool Guard>
    void Glide<N, Guard>::startRamp() noexcept
    {
        designPending = false;
        std::copy (std::begin (current), std::end (current), start);
        // Going from 1 to 3 over 1024 samples gives a step of 2 / 1024.
        for (int k = 0; k < numCoefficients; ++k)
            step[k] = (target[k] - current[k]) * inverseTransitionLength;
        transitionCount = 0;
    }

    template <int N, bool Guard>
    void Glide<N, Guard>::arrive() noexcept
    {
        // Copying target removes the rounding error the accumulated steps leave.
        std::copy (std::begin (target), std::end (target), current);
        inverse = targetInverse;
        atRest.derive (current, current + N + 1, g, inverse);
    }

    template <int N, bool Guard>
    bool Glide<N, Guard>::normalise (const double* den, const double* num, double* c) noexcept
    {
        double norm = den[0];
        // Without a constant term, the highest one is the divisor, so c[N] becomes 1 instead of
        // c[0].
        if (norm == 0.0)
        {
            norm = den[N];
            for (int k = 0; k < N; ++k)
                norm *= omega0;
        }
        if (norm == 0.0 || ! std::isfinite (norm))
            return false;
        double scale = 1.0 / norm;
        // Coefficient k gains omega0 to the power k: for den[0] = 2, c[1] is den[1] * omega0 / 2.
        // Denominator terms fill c[0..N] and numerator terms follow, hence current + N + 1
        // elsewhere.
        for (int k = 0; k <= N; ++k, scale *= omega0)
        {
            c[k] = den[k] * scale;
            c[N + 1 + k] = num[k] * scale;
        }
        for (int k = 0; k < numCoefficients; ++k)
            if (! std::isfinite (c[k]))
                return false;
        return true;
    }

    // Every order, guarded and not.
#define FDEK_INTEGRATOR_CHAIN_ORDER(N) \
    template struct AtRest<N>;         \
    template class Glide<N, false>;    \
    template class Glide<N, true>;
    FDEK_INTEGRATOR_CHAIN_ORDERS (FDEK_INTEGRATOR_CHAIN_ORDER)
#undef FDEK_INTEGRATOR_CHAIN_ORDER
}

#pragma once

// One sample of an analog network H(s) = N(s) / D(s) of order N run as a
// chain of trapezoidal integrators (its controllable canonical form): w is
// the input through 1 / D, held with its first N - 1 derivatives by the
// chain, and the output is N's sum of w and those derivatives. Each
// integrator is discretised by the trapezoidal rule in its zero-delay form
// (the loop through the chain solved once per sample), which is the
// bilinear transform without pre-warping: the same digital filter as a
// cascade of sections designed from the same polynomials.
//
// Why a chain: its state is w and its derivatives, which keep their meaning
// when the coefficients move under them (as a circuit's charged capacitors
// do when a pot turns), and nothing is factored, so a glide between two
// designs passes only through filters between them, wherever the network's
// roots meet or part. A cascade glides each section's coefficients; where a
// knob hands a root from one section to another, the glide blends two
// unrelated factorings.
//
// Time runs in units of a fixed 1 kHz (s' = s / omega0), so the
// coefficients stay near 1 whatever the rate. Coefficients: alpha_0 ..
// alpha_N of D and beta_0 .. beta_N of N in that time unit; alpha_N may be 0
// (a network whose order drops at the end of a knob's travel), since the
// loop's solve divides by alpha_N + sum alpha_k g^(N-k).

#include "Dsp/Base/RateBands.h"
#include "Dsp/Blocks/StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace IntegratorChain
{
    // The time unit of the integrators (rad/s).
    constexpr double omega0 = 2.0 * 3.14159265358979323846 * 1000.0;

    // The integrators' gain at a rate: g = omega0 / (2 fs).
    inline double gainAt (double sampleRate) noexcept { return omega0 / (2.0 * sampleRate); }

    // loopGain[k] = g^(N - k), k = 0 .. N-1.
    template <int N>
    void loopGains (double g, double* loopGain) noexcept
    {
        double power = 1.0;
        for (int k = N - 1; k >= 0; --k)
            loopGain[k] = (power *= g);
    }

    // 1 / (alpha_N + sum alpha_k g^(N-k)): the solve of the loop through the
    // chain; 0 for a loop that cannot be solved (the filter then falls silent).
    template <int N>
    double loopInverse (const double* alpha, const double* loopGain) noexcept
    {
        double d = alpha[N];
        for (int k = 0; k < N; ++k)
            d += alpha[k] * loopGain[k];
        return d != 0.0 && std::isfinite (d) ? 1.0 / d : 0.0;
    }

    constexpr double guardConstant = 1.0e-20;

    // The orders built (IntegratorChain.cpp): the knob networks' 1 .. 6.
    constexpr int maxOrder = 6;

    // One sample of one channel. Integrator k holds s[k] and outputs
    // x_k = g x_{k+1} + s[k], then keeps s[k] = x_k + g x_{k+1}. With Guard,
    // each state goes through (v - 1e-20) + 1e-20, which sets values below
    // about 7.5e-37 to 0: no subnormal numbers in a state decaying in silence.
    template <int N, bool Guard>
    inline double run (const double* alpha, const double* beta, double g, double inverse, double* s, double u) noexcept
    {
        // The integrators' outputs are loopGain[k] x_N plus their state part.
        double part = 0.0, sum = 0.0;
        for (int k = N - 1; k >= 0; --k)
        {
            part = g * part + s[k];
            sum += alpha[k] * part;
        }
        double x = (u - sum) * inverse; // x_N, the highest derivative
        double y = beta[N] * x;
        for (int k = N - 1; k >= 0; --k)
        {
            const double v = g * x;
            const double out = v + s[k];
            if constexpr (Guard)
                s[k] = ((out + v) - guardConstant) + guardConstant;
            else
                s[k] = out + v;
            y += beta[k] * out;
            x = out;
        }
        return y;
    }

    // The same step written as the linear map it is: with the coefficients at
    // rest, one sample of the chain takes the states s and the input u to
    //   y = d u + c . s,   s' = M s + m u,
    // which the map holds precomputed (from the chain's own step run on unit
    // states). The chain's step runs its integrators one after another, each
    // waiting on the one before; the map's rows are independent sums, so a
    // sample takes a fraction of the time. Same states, same filter: the map
    // and the step hand over to each other at any sample.
    template <int N>
    struct AtRest
    {
        double M[N][N] = {}, m[N] = {}, c[N] = {}, d = 0.0;

        // Once per design at rest (IntegratorChain.cpp).
        void derive (const double* alpha, const double* beta, double g, double inverse) noexcept;

        template <bool Guard>
        double step (double* s, double u) const noexcept
        {
            double state[N];
            for (int j = 0; j < N; ++j)
                state[j] = s[j];
            const double y = d * u + dot<N> (c, state);
            for (int i = 0; i < N; ++i)
                s[i] = guarded<Guard> (m[i] * u + dot<N> (M[i], state));
            return y;
        }

        // Both channels at once, a lane each: every lane computed exactly as
        // the mono step computes it.
        template <bool Guard>
        void stepStereo (double* sl, double* sr, double& l, double& r) const noexcept
        {
            StereoLanes state[N];
            for (int j = 0; j < N; ++j)
                state[j] = StereoLanes::of (sl[j], sr[j]);
            const auto u = StereoLanes::of (l, r);
            const auto y = StereoLanes::splat (d) * u + dot<N> (c, state);
            for (int i = 0; i < N; ++i)
            {
                const auto next = guarded<Guard> (StereoLanes::splat (m[i]) * u + dot<N> (M[i], state));
                sl[i] = next.left();
                sr[i] = next.right();
            }
            l = y.left();
            r = y.right();
        }

    private:
        template <bool Guard, class L>
        static L guarded (L v) noexcept
        {
            if constexpr (! Guard)
                return v;
            else if constexpr (std::is_same_v<L, double>)
                return (v - guardConstant) + guardConstant;
            else
                return (v - StereoLanes::splat (guardConstant)) + StereoLanes::splat (guardConstant);
        }

        // Summed in pairs: the sample waits on a tree of additions, not a row.
        template <int K, class L>
        static L dot (const double* a, const L* b) noexcept
        {
            if constexpr (K == 1)
            {
                if constexpr (std::is_same_v<L, double>)
                    return a[0] * b[0];
                else
                    return StereoLanes::splat (a[0]) * b[0];
            }
            else
                return dot<K / 2> (a, b) + dot<K - K / 2> (a + K / 2, b + K / 2);
        }
    };

    // A chain whose coefficients glide: the owner hands it designs (analog
    // polynomials), starts a glide once per block and runs samples. A new
    // design becomes a target; a glide moves the coefficients in use in a
    // straight line from where they are to the target over the band's ramp
    // length (1024/2048/4096/8192 samples); the first design after
    // initialise applies at once. D is normalised to D(0) = 1 (w is the input
    // through the network's poles at unit gain, so its level follows a knob
    // as a capacitor's voltage does), or by its leading coefficient for a
    // network with a pole at s = 0. A design that cannot be normalised, or
    // whose coefficients are not finite, is ignored.
    //
    // What runs once per design, rate or glide (the design, the map at rest,
    // the glide's start and end) is defined in IntegratorChain.cpp and built
    // there once for the orders 1 .. maxOrder: the owners' sample loops are
    // flattened, and inlined into every one of them these cost the amp cores
    // minutes of compile time for nothing the sample needs.
    template <int N, bool Guard>
    class Glide
    {
    public:
        static constexpr int order = N;
        // alpha_0 .. alpha_N, then beta_0 .. beta_N.
        static constexpr int numCoefficients = 2 * (N + 1);

        void setSampleRate (float rate) noexcept;

        void clearState() noexcept
        {
            std::fill (std::begin (left), std::end (left), 0.0);
            std::fill (std::begin (right), std::end (right), 0.0);
        }

        // Silent coefficients; the next design applies at once.
        void initialise() noexcept;

        // den, num: N+1 doubles each, ascending powers of s. False for a
        // design that is ignored. The first design after initialise (or
        // applyNextAtOnce) applies at once and stops a glide; so does nothing
        // else, but a design equal to the one at rest starts none.
        bool setCoefficients (const double* den, const double* num) noexcept;

        // The next design applies at once (as after a change of rate).
        void applyNextAtOnce() noexcept { firstSet = true; }
        bool appliesNextAtOnce() const noexcept { return firstSet; }

        // Starts the glide towards a design made since the last start.
        void startPendingRamp() noexcept
        {
            if (designPending)
                startRamp();
        }

        // One glide step (once per sample, or per frame in stereo).
        void advance() noexcept
        {
            if (transitionCount >= transitionLength)
                return;
            ++transitionCount;
            if (transitionCount == transitionLength)
            {
                arrive();
                return;
            }
            const double n = (double) transitionCount;
            for (int k = 0; k < numCoefficients; ++k)
                current[k] = start[k] + n * step[k];
            inverse = loopInverse<N> (current, loopGain);
        }

        // One sample of a channel: the chain's step while gliding, its map at rest.
        double runLeft (double x) noexcept { return runChannel (left, x); }
        double runRight (double x) noexcept { return runChannel (right, x); }
        double runLeftAtRest (double x) noexcept { return atRest.template step<Guard> (left, x); }
        // A stereo pair in place: the chain's step per channel while gliding, the map's lanes at rest.
        void runStereo (double& l, double& r) noexcept
        {
            if (isRamping())
            {
                l = run<N, Guard> (current, current + N + 1, g, inverse, left, l);
                r = run<N, Guard> (current, current + N + 1, g, inverse, right, r);
            }
            else
            {
                atRest.template stepStereo<Guard> (left, right, l, r);
            }
        }
        void runStereoAtRest (double& l, double& r) noexcept { atRest.template stepStereo<Guard> (left, right, l, r); }

        // One sample of the chain at the coefficients in use on any state
        // (unguarded): for reading its zero-input map.
        double runOn (double* s, double u) const noexcept { return run<N, false> (current, current + N + 1, g, inverse, s, u); }

        double* leftState() noexcept { return left; }
        double* rightState() noexcept { return right; }

        const double* getTargetCoefficients() const noexcept { return target; }
        const double* getCurrentCoefficients() const noexcept { return current; }
        const double* getStartCoefficients() const noexcept { return start; }
        int getTransitionCount() const noexcept { return transitionCount; }
        int getTransitionLength() const noexcept { return transitionLength; }
        bool isDesignPending() const noexcept { return designPending; }
        bool isRamping() const noexcept { return transitionCount < transitionLength; }

    private:
        double runChannel (double* s, double x) noexcept
        {
            if (isRamping())
                return run<N, Guard> (current, current + N + 1, g, inverse, s, x);
            return atRest.template step<Guard> (s, x);
        }

        // The start and the end of a glide, once each per glide: out of line
        // (IntegratorChain.cpp, built once for every order), so that a loop
        // that inlines the chain's sample step whole does not take them in.
        void startRamp() noexcept;
        void arrive() noexcept;
        static bool normalise (const double* den, const double* num, double* c) noexcept;

        double target[numCoefficients] = {};
        double current[numCoefficients] = {};
        double start[numCoefficients] = {};
        double step[numCoefficients] = {};
        double left[N] = {}, right[N] = {};
        double g = 0.0, loopGain[N] = {};
        double inverse = 0.0, targetInverse = 0.0;
        AtRest<N> atRest;
        int transitionCount = 0;
        int transitionLength = 2048;
        double inverseTransitionLength = 1.0 / 2048.0;
        bool firstSet = true;
        bool designPending = false;
    };
}

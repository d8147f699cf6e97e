#pragma once

// First-order low-pass and high-pass filters for double samples, in place:
// DC blockers and coupling high-passes between circuit stages, smoothing of
// control values and envelopes, the sag smoothing of the power tubes.
//
//   OnePole          impulse-invariant pole: x = exp(-2 pi fc / fs),
//                    y = (1 - x) in + x y[n-1]; the high-pass is in - y.
//   OnePoleV2        the same filter with a snapshot of its state that
//                    clearState returns to (owners snapshot the settled state).
//   OnePoleLowpass   trapezoidal (pre-warped) one-pole, g = tan(pi fc / fs):
//   OnePoleHighpass  low-pass output, respectively input minus low-pass.
//
// Coefficients change only in update. Each recursion adds and removes 1e-20
// so that a decaying state reaches 0 instead of running into subnormal
// numbers; values above about 1e-4 are not changed by it at all. The 1e-20
// goes in with the input's term, off the path from one state to the next:
// that path is then one product, one sum and the removal of the 1e-20
// (chains of these filters run at the speed of that path).

#include "Dsp/Base/DspBase.h"

#include <cmath>

namespace OnePoleDetail
{
    constexpr double tiny = 1e-20;

    // Zeroes values too small to survive a sum with 1e-20.
    inline double flushTiny (double v) noexcept { return (v + tiny) - tiny; }

    // ((input term + 1e-20) + recursive term) - 1e-20: the input term is
    // known before the previous state is, so only the last sum and the
    // removal wait on it. For terms above about 1e-4 this is the plain sum,
    // bit for bit; a sum too small to survive 1e-20 is 0, as with flushTiny.
    inline double guardedSum (double inputTerm, double recursiveTerm) noexcept
    {
        return ((inputTerm + tiny) + recursiveTerm) - tiny;
    }

    // The rate is used only when it is a positive, finite number.
    inline bool usableRate (float rate) noexcept { return rate > 0.0f && std::isfinite (rate); }
}

// What both one-pole designs share: the cutoff asked for, the two channels'
// states (clearState zeroes them) and the design rule. update designs Self
// (Self::design) for the cutoff in use: a negative or invalid cutoff counts
// as 0 (a pole above 1 would make the filter unstable); an unusable rate
// leaves the coefficients as they are.
template <class Self>
class OnePoleFrame : public ModuleBase
{
public:
    void setCutoff (float hz) noexcept { cutoff = hz; }
    float getCutoff() const noexcept { return cutoff; }

    void update() override
    {
        if (! OnePoleDetail::usableRate (sampleRate))
            return;
        static_cast<Self*> (this)->design (cutoff >= 0.0f && std::isfinite (cutoff) ? cutoff : 0.0f);
    }

    void clearState() override
    {
        stateL = 0.0;
        stateR = 0.0;
    }

    void setStates (double left, double right) noexcept
    {
        stateL = left;
        stateR = right;
    }

    double getLeftState() const noexcept { return stateL; }
    double getRightState() const noexcept { return stateR; }

protected:
    float cutoff = 0.0f;
    double stateL = 0.0, stateR = 0.0;
};

class OnePole : public OnePoleFrame<OnePole>
{
public:
    OnePole() noexcept
    {
        OnePole::clearState();
        OnePole::initialise();
    }

    // x = exp(-2 pi fc / fs); b0 = 1 - x, a1 = -x.
    void design (float fc) noexcept
    {
        const double x = std::exp ((double) fc * -6.283185307179586 / (double) sampleRate);
        b0 = 1.0 - x;
        a1 = -x;
    }

    void initialise() override
    {
        b0 = 0.0;
        a1 = 0.0;
    }

    void processMono (double& sample) override { lowpassMono (sample); }
    void processStereo (double& left, double& right) override { lowpassStereo (left, right); }

    void lowpassMono (double& sample) noexcept { sample = step (sample, stateL); }

    void lowpassStereo (double& left, double& right) noexcept
    {
        left = step (left, stateL);
        right = step (right, stateR);
    }

    void highpassMono (double& sample) noexcept { sample -= step (sample, stateL); }

    void highpassStereo (double& left, double& right) noexcept
    {
        left -= step (left, stateL);
        right -= step (right, stateR);
    }

    // Single-precision samples; the state stays in double.
    void lowpassMonoFloat (float& sample) noexcept { sample = (float) step ((double) sample, stateL); }

    void lowpassStereoFloat (float& left, float& right) noexcept
    {
        left = (float) step ((double) left, stateL);
        right = (float) step ((double) right, stateR);
    }

    // The low-pass recursion on a state the caller holds: run forms keep the
    // states (and, through recursion (), the coefficients) in registers over
    // a run and hand the states back with setStates.
    struct Recursion
    {
        double b0, a1;
        double operator() (double input, double state) const noexcept
        {
            return OnePoleDetail::guardedSum (b0 * input, -a1 * state);
        }
    };

    Recursion recursion() const noexcept { return { b0, a1 }; }
    double next (double input, double state) const noexcept { return recursion() (input, state); }

    double getB0() const noexcept { return b0; }
    double getA1() const noexcept { return a1; }

protected:
    double step (double input, double& state) const noexcept
    {
        state = next (input, state);
        return state;
    }

    double b0 = 0.0, a1 = 0.0;
};

// OnePole with a snapshot: saveState copies the states aside and clearState
// brings them back, so a filter prepared in its settled state returns to it
// rather than to 0. Constructed (and initialised) as a filter that passes its
// input unchanged. It keeps its coefficients in the fields it inherits, so the
// inherited sample operations and the virtual ones agree.
class OnePoleV2 : public OnePole
{
public:
    OnePoleV2() noexcept { OnePoleV2::reset(); }

    void clearState() override
    {
        stateL = snapshotL;
        stateR = snapshotR;
    }

    void initialise() override
    {
        b0 = 1.0;
        a1 = 0.0;
        cutoff = 0.0f;
    }

    void saveState() noexcept
    {
        snapshotL = stateL;
        snapshotR = stateR;
    }

    // For owners that seed the state before taking the snapshot.
    void setState (double left, double right) noexcept { setStates (left, right); }

private:
    double snapshotL = 0.0, snapshotR = 0.0;
};

// Trapezoidal one-pole: g = tan(pi fc / fs), k = 1 / (1 + g);
// y = (g x + s) k, s = (x - y) g + y. The low-pass output is y, the high-pass
// output x - y. Cutoffs are limited to 0 .. 0.499 fs: at and above half the
// rate tan() turns negative or infinite and the recursion would blow up.
template <bool highpassOutput>
class OnePoleTrapezoidal : public OnePoleFrame<OnePoleTrapezoidal<highpassOutput>>
{
protected:
    using Frame = OnePoleFrame<OnePoleTrapezoidal<highpassOutput>>;
    using Frame::cutoff;
    using Frame::sampleRate;
    using Frame::stateL;
    using Frame::stateR;

public:
    OnePoleTrapezoidal() noexcept
    {
        OnePoleTrapezoidal::clearState();
        OnePoleTrapezoidal::initialise();
    }

    void design (float fc) noexcept
    {
        const float maxCutoff = 0.499f * sampleRate;
        if (fc > maxCutoff)
            fc = maxCutoff;
        g = std::tan ((double) fc * 3.141592653589793 / (double) sampleRate);
        k = 1.0 / (g + 1.0);
    }

    void initialise() override
    {
        cutoff = 0.0f;
        g = 0.0;
        k = 0.0;
    }

    void processMono (double& sample) override { sample = step (sample, stateL); }

    void processStereo (double& left, double& right) override
    {
        left = step (left, stateL);
        right = step (right, stateR);
    }

    // The steps of a run: coefficients and states in a local object
    // (registers), one call per lane and sample with step ()'s arithmetic,
    // bit for bit; keep () hands the states back (a mono run leaves the
    // right state as it was).
    struct Steps
    {
        double g, k, s[2];

        double operator() (int lane, double input) noexcept
        {
            const double y = (g * input + s[lane]) * k;
            s[lane] = ((input - y) * g + (y + OnePoleDetail::tiny)) - OnePoleDetail::tiny;
            return highpassOutput ? input - y : y;
        }
    };

    Steps steps() const noexcept { return { g, k, { stateL, stateR } }; }

    void keep (const Steps& steps) noexcept { Frame::setStates (steps.s[0], steps.s[1]); }

    // Steps for a run whose cost is the path from one state to the next
    // (nothing else in the loop to overlap it with). Substituting y into the
    // state's update gives s' = 2 g k x + (1 - g) k s: one product and one
    // guarded sum on that path instead of two of each and two more sums; y
    // is formed beside it from the old state. Same filter and states as
    // steps (), rounded differently: within a few units of the last place
    // of the states' size.
    struct PathSteps
    {
        double g, k, inputGain, stateGain, s[2];

        double operator() (int lane, double input) noexcept
        {
            const double y = (g * input + s[lane]) * k;
            s[lane] = OnePoleDetail::guardedSum (inputGain * input, stateGain * s[lane]);
            return highpassOutput ? input - y : y;
        }
    };

    PathSteps pathSteps() const noexcept
    {
        return { g, k, 2.0 * g * k, (1.0 - g) * k, { stateL, stateR } };
    }

    void keep (const PathSteps& steps) noexcept { Frame::setStates (steps.s[0], steps.s[1]); }

    double getG() const noexcept { return g; }
    double getK() const noexcept { return k; }

private:
    double step (double input, double& state) const noexcept
    {
        const double y = (g * input + state) * k;
        // The 1e-20 joins y beside the product (a sum the path need not wait for).
        state = ((input - y) * g + (y + OnePoleDetail::tiny)) - OnePoleDetail::tiny;
        return highpassOutput ? input - y : y;
    }

    double g = 0.0, k = 0.0;
};

class OnePoleLowpass : public OnePoleTrapezoidal<false>
{
};

class OnePoleHighpass : public OnePoleTrapezoidal<true>
{
};

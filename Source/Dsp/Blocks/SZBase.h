#pragma once

// SZBase: the base of every per-sample circuit filter. A circuit section's
// analog transfer function Num(s)/Den(s) of order N (polynomials in ascending
// powers of s, N+1 doubles each) becomes a digital filter of order N by the
// bilinear transform without pre-warping at the stage's own (possibly
// oversampled) rate, normalised by a0 = Den(2 fs); see BilinearDesign.h for
// how orders 3 and up are realised as a cascade of sections. It runs one
// double sample (or a left/right pair) at a time, in place.
//
// Forms (all keep the same transfer function; they differ in how a new design
// takes effect):
//   SZBase1s..SZBase5s    immediately, histories kept (this file)
//   SZBase1..SZBase5      crossfade from the old filter    (SZBaseTransitions.h)
//   SZBase1x..SZBase5x    linear ramp of the coefficients  (SZBaseTransitions.h)
//   SZBase5xII, SZBase5xTII, SZBase5y, SZBase5yTII         (SZBaseTransitions.h)
//   ModSZBase1y..6y, their TII classes, ModSZBase3x..5x    (ModSZBase.h)
//   FxSZBase1..4, float blocks for the pedals               (FxSZBase.h)
//
// Writing a stage
// ---------------
// A stage derives from one form, keeps its controls in StageControl members
// and computes its polynomials in update():
//
//     class ExampleToneStage : public ModSZBase3y
//     {
//     public:
//         void setTreble (double v) { treble.set (v); requestUpdate(); } // any thread
//
//         void update() override                      // audio thread (or prepare)
//         {
//             double den[4], num[4];
//             ... den/num from component values and treble.get() ...
//             setCoefficients (den, num);
//         }
//
//     private:
//         StageControl treble { 0.5 };
//     };
//
// Owner's calling order:
//   prepare (audio stopped): setSampleRate (rate the stage runs at), update()
//   control change (any thread): the stage's setter, which calls requestUpdate()
//   every block (audio thread): beginBlock() on SZBase forms, or
//     startCoefficientRamp() on ModSZBase forms (it begins the block itself);
//     FxSZBase forms begin the block inside processMono/processStereo;
//     then the per-sample calls.
// beginBlock() runs update() on the audio thread when a request is pending
// (StageUpdate.h), so a design made for a control change reaches the stage at
// the start of a block, before its ramp starts, without locks or races. Never
// call update() or setCoefficients() from another thread while the audio
// thread may process. A design costs about 1 to 2 microseconds (orders 3 to
// 5: the roots are found then), once per changed stage and block.
//
// Declare stage classes final and hold them as members: the per-sample calls
// then compile to direct, inlined calls instead of virtual ones.
//
// A design whose Den(2 fs) is zero or not finite, or whose coefficients would
// not be finite, is ignored: the filter keeps what it had (silence before the
// first usable design), so no NaN or infinity reaches the output.

#include "Dsp/Blocks/BilinearDesign.h"
#include "Dsp/Blocks/BilinearForms.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Blocks/StageUpdate.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <iterator>

class SZBase : public StageUpdateHost<ModuleBase>
{
public:
    SZBase() noexcept { sampleRate = 44100.0f; }

    // Called by some stages just before setCoefficients; only the crossfade forms act on it.
    virtual void beginTransition() = 0;

    // den and num: N+1 doubles each, ascending powers of s; read during the call only.
    virtual void setCoefficients (const double* den, const double* num) = 0;

    static double bilinearCoefficient (const double* polynomial, int order, int k, double sampleRate) noexcept
    {
        return BilinearDesign::bilinearCoefficient (polynomial, order, k, sampleRate);
    }

    // A stage whose network is still rising at the top of the band (a bright
    // coupling, gain or volume network ahead of a stage that clips or blocks)
    // asks for the matched design at rates below 68000 Hz, where the bilinear
    // transform would lift its top octave by several dB
    // (BilinearDesign::designMatched). Higher rates keep the bilinear
    // transform; so do the sections of order 3 and up of these forms (the
    // integrator-chain forms, ModSZChain.h, match those too).
    void useMatchedDesignAtBaseRates() noexcept { matchedAtBaseRates = true; }
    bool usesMatchedDesignAtBaseRates() const noexcept { return matchedAtBaseRates; }

    // A first-order section, or a second-order one with a zero at DC, whose
    // top octave a blocking stage behind it hears (a volume network between
    // two triodes ahead of the phase inverter) asks for its magnitude matched
    // up to 20 kHz instead (BilinearDesign::designMagnitudeMatched).
    void useMagnitudeMatchedDesignAtBaseRates() noexcept
    {
        matchedAtBaseRates = true;
        magnitudeMatched = true;
    }
    bool usesMagnitudeMatchedDesignAtBaseRates() const noexcept { return magnitudeMatched; }

protected:
    // Designs for the stage's current rate; false (nothing written) for an unusable
    // design. 'inUse': the set a ramp will start from (see BilinearDesign::design).
    bool designFilter (const double* den, const double* num, int order, double& a0, double* coefficients,
                       const double* inUse = nullptr) const noexcept
    {
        if (matchedAtBaseRates && order <= 2 && RateBands::bandIndex (sampleRate) <= 1)
            return magnitudeMatched ? BilinearDesign::designMagnitudeMatched (den, num, order, (double) sampleRate, a0, coefficients)
                                    : BilinearDesign::designMatched (den, num, order, (double) sampleRate, a0, coefficients);
        return BilinearDesign::design (den, num, order, (double) sampleRate, a0, coefficients, inUse);
    }

private:
    bool matchedAtBaseRates = false;
    bool magnitudeMatched = false;
};

//==============================================================================
// Immediate forms: a new design applies from the next sample on; the
// histories are kept. Direct form I with the 1e-20 guard.
template <int N>
class SZBaseImmediate : public BilinearForm<SZBase, N>
{
public:
    SZBaseImmediate() noexcept { SZBaseImmediate::initialise(); }

    // Silent until the first setCoefficients.
    void initialise() override
    {
        a0 = 1.0;
        std::fill (std::begin (coefficients), std::end (coefficients), 0.0);
    }

    void processMono (double& sample) override
    {
        sample = BilinearKernels::directFormI<N, true> (coefficients, this->left, sample);
    }

    void processStereo (double& l, double& r) override
    {
        l = BilinearKernels::directFormI<N, true> (coefficients, this->left, l);
        r = BilinearKernels::directFormI<N, true> (coefficients, this->right, r);
    }

    void beginTransition() override { }

    void setCoefficients (const double* den, const double* num) override
    {
        this->designFilter (den, num, N, a0, coefficients);
    }

    double getA0() const noexcept { return a0; }
    const double* getCoefficients() const noexcept { return coefficients; }

protected:
    double a0 = 1.0;
    double coefficients[BilinearDesign::numCoefficients (N)] = {};
};

using SZBase1s = SZBaseImmediate<1>;
using SZBase2s = SZBaseImmediate<2>;
using SZBase3s = SZBaseImmediate<3>;
using SZBase4s = SZBaseImmediate<4>;
using SZBase5s = SZBaseImmediate<5>;

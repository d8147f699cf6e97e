#pragma once

// The equaliser stages of the Hydrane bass amps: the contour and low/high
// networks of each amp and the two mid bands and the switched boosts that all
// three share. Each models one network of the amplifier's tone section: its
// knobs become element values (pot parts in ohms, or a resistance from the
// mid bands' frequency taper), the element values the coefficients of the
// analog transfer function in s, closed-form polynomials in double precision,
// and its filter base (transposed direct form II with a coefficient ramp,
// ModSZBase.h) discretises them at the chain's oversampled rate.
//
// Class                 Base            Order  Knobs (default 0)          Amp
// --------------------  --------------  -----  -------------------------  ------------------
// HydraneContour1       ModSZBase4yTII  4      setContour                 Valve
// HydraneLowHigh1       ModSZBase4yTII  4      setLow, setHigh            Valve
// HydraneContour2       ModSZBase6yTII  6      setContour                 Fet
// HydraneLowHigh2       ModSZBase3yTII  3      setLow, setHigh            Fet
// HydraneContour3       ModSZBase3yTII  3      setContour (output x 9)    Drive
// HydraneLowHigh3       ModSZBase3yTII  3      setLow, setHigh            Drive
// HydraneMidLow         ModSZBase4yTII  4      setMidLow, setMidLowFreq   all three
// HydraneMidHigh        ModSZBase4yTII  4      setMidHigh, setMidHighFreq all three
// HydraneLowHighBoost3  ModSZBase3yTII  3      setLowBoost, setHighBoost  all three
//
// Element laws: the pots are linear. Contour1 100 kΩ; LowHigh1 100 kΩ (Low)
// and 1 MΩ (High); Contour2 2 kΩ; LowHigh2 50 kΩ with 22 kΩ on one side (Low)
// and 50 kΩ with 5.6 kΩ on each side (High); Contour3 50 kΩ with 10 kΩ on
// one side; LowHigh3 50 kΩ with 3.3 kΩ (Low) or 5.6 kΩ (High) on each side;
// the mid levels 10 kΩ. A mid band's frequency knob f reads a 10-point taper
// table through a four-point cubic (single precision, index rounded to
// nearest, ties to even) and sets RF = 24 kΩ + 220 kΩ (1 - y) (mid-low) or
// R0 + 42 kΩ (1 - y), R0 = 4.4 kΩ below 68100 Hz and 4.5 kΩ from there
// (mid-high, at the stage's own rate). A boost switch above 0.5 shorts its
// series resistor (390 kΩ low, 1 MΩ high).
//
// The chains run these stages over whole oversampled float buffers with the
// block forms of their base (processMonoBlock / processStereoBlock: one ramp
// step per sample, the output rounded to single precision); HydraneContour3
// multiplies its block output by 9 in single precision.
//
// Knob positions are lock-free controls (double, widened from the float
// given): a setter stores the position unclamped and asks for a design, which
// the audio thread makes at the stage's next startCoefficientRamp. Owners
// drive them as the other amps' stages (LattoraStages.h): rate, knobs, reset
// and update() out of the audio path; startCoefficientRamp() once per block.
// getAnalogCoefficients (den, num) gives the polynomials (ascending powers of
// s) at the stored positions, for checks and tools.

#include "Dsp/Blocks/ModSZChain.h"

// The shape every Hydrane equaliser stage shares: NumKnobs positions and an
// update that hands Derived's polynomials to the base.
template <class Base, int NumKnobs, class Derived>
class HydraneEqualiserStage : public Base
{
public:
    void update() override
    {
        this->beginTransition();
        double den[Base::order + 1], num[Base::order + 1];
        static_cast<const Derived&> (*this).getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }

    double getKnobPosition (int knob) const noexcept { return knobs[knob].get(); }

protected:
    HydraneEqualiserStage() noexcept
    {
        for (auto& k : knobs)
            k.set (0.0);
        this->reset();
    }

    void setKnobPosition (int knob, float position) noexcept
    {
        knobs[knob].set ((double) position);
        this->requestUpdate();
    }

private:
    StageControl knobs[NumKnobs];
};

// The contour and low/high polynomials of each amp: the knob positions in,
// den and num (ascending powers of s) out.
namespace HydraneEqualiserLaws
{
    using Contour = void (*) (double contour, double* den, double* num) noexcept;
    using LowHigh = void (*) (double low, double high, double* den, double* num) noexcept;

    void contour1 (double C, double* den, double* num) noexcept;
    void contour2 (double C, double* den, double* num) noexcept;
    void contour3 (double C, double* den, double* num) noexcept;

    void lowHigh1 (double L, double H, double* den, double* num) noexcept;
    void lowHigh2 (double L, double H, double* den, double* num) noexcept;
    void lowHigh3 (double L, double H, double* den, double* num) noexcept;
}

// The contour stages: one pot, Contour, on the amp's law.
template <class Base, HydraneEqualiserLaws::Contour Law>
class HydraneContourStage : public HydraneEqualiserStage<Base, 1, HydraneContourStage<Base, Law>>
{
public:
    void setContour (float position) noexcept { this->setKnobPosition (0, position); }

    void getAnalogCoefficients (double* den, double* num) const noexcept { Law (this->getKnobPosition (0), den, num); }
};

// The low/high stages: Low (knob 0) and High (knob 1), on the amp's law.
template <class Base, HydraneEqualiserLaws::LowHigh Law>
class HydraneLowHighStage : public HydraneEqualiserStage<Base, 2, HydraneLowHighStage<Base, Law>>
{
public:
    void setLow (float position) noexcept { this->setKnobPosition (0, position); }
    void setHigh (float position) noexcept { this->setKnobPosition (1, position); }

    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        Law (this->getKnobPosition (0), this->getKnobPosition (1), den, num);
    }
};

using HydraneContour1 = HydraneContourStage<ModSZBase4cD, HydraneEqualiserLaws::contour1>;
using HydraneLowHigh1 = HydraneLowHighStage<ModSZBase4cD, HydraneEqualiserLaws::lowHigh1>;
using HydraneContour2 = HydraneContourStage<ModSZBase6cD, HydraneEqualiserLaws::contour2>;
using HydraneLowHigh2 = HydraneLowHighStage<ModSZBase3cD, HydraneEqualiserLaws::lowHigh2>;
using HydraneLowHigh3 = HydraneLowHighStage<ModSZBase3cD, HydraneEqualiserLaws::lowHigh3>;

class HydraneContour3 final : public HydraneContourStage<ModSZBase3cD, HydraneEqualiserLaws::contour3>
{
public:
    static constexpr float outputFactor = 9.0f;

    // The base's block forms, then the output factor.
    void processMonoBlock (float* samples, int numSamples) noexcept
    {
        ModSZBase3cD::processMonoBlock (samples, numSamples);
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= outputFactor;
    }

    void processStereoBlock (float* l, float* r, int numSamples) noexcept
    {
        ModSZBase3cD::processStereoBlock (l, r, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            l[i] *= outputFactor;
            r[i] *= outputFactor;
        }
    }
};

// The mid bands' frequency taper: 14 single-precision points (entries 1..10
// at the knob positions 0, 1/9, .., 1; 0 and 11..13 guard the cubic).
namespace HydraneMidTaper
{
    using Table = float[14];
    extern const Table midLow;
    extern const Table midHigh;

    // y for the knob position f (limited to 0..1; NaN counts as 0).
    float evaluate (const Table& table, double position) noexcept;
}

// The mid bands: level M (10 kΩ pot) and frequency resistance RF.
namespace HydraneMidBand
{
    void coefficients (double level, double frequencyResistance, double* den, double* num) noexcept;
}

// A mid band: level (knob 0) and frequency (knob 1), whose resistance RF
// Derived gives (getFrequencyResistance).
template <class Derived>
class HydraneMidBandStage : public HydraneEqualiserStage<ModSZBase4cD, 2, Derived>
{
public:
    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        const double frequencyResistance = static_cast<const Derived&> (*this).getFrequencyResistance();
        HydraneMidBand::coefficients (this->getKnobPosition (0), frequencyResistance, den, num);
    }
};

class HydraneMidLow final : public HydraneMidBandStage<HydraneMidLow>
{
public:
    void setMidLow (float position) noexcept { setKnobPosition (0, position); }
    void setMidLowFreq (float position) noexcept { setKnobPosition (1, position); }

    // RF in ohms at the stored frequency position.
    double getFrequencyResistance() const noexcept;
};

class HydraneMidHigh final : public HydraneMidBandStage<HydraneMidHigh>
{
public:
    void setMidHigh (float position) noexcept { setKnobPosition (0, position); }
    void setMidHighFreq (float position) noexcept { setKnobPosition (1, position); }

    // RF in ohms at the stored frequency position and the stage's rate.
    double getFrequencyResistance() const noexcept;
};

class HydraneLowHighBoost3 final : public HydraneEqualiserStage<ModSZBase3cD, 2, HydraneLowHighBoost3>
{
public:
    void setLowBoost (float value) noexcept { setKnobPosition (0, value); }
    void setHighBoost (float value) noexcept { setKnobPosition (1, value); }

    // RLB and RHB in ohms for the stored switch values.
    void getElements (double& lowBoostResistance, double& highBoostResistance) const noexcept;
    void getAnalogCoefficients (double* den, double* num) const noexcept;
};

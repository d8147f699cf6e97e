#pragma once

// The pots of a knob stage, written once: each a stored position
// (StageControl: any thread may set it) whose change asks the stage (Derived,
// a StageUpdateHost) for a new design at its next block start. The stage
// reads the positions when it designs; they start where the stage says (its
// circuit's rest position).
//
//   LowMidHighControls   a tone stack's Low, Mid and High
//   GainControl          a gain network's one pot
//   setToneKnobs         a chain's three tone knobs onto its tone stack

#include "Dsp/Blocks/StageUpdate.h"

template <class Derived>
class LowMidHighControls
{
public:
    void setLow (float position) noexcept { turn (low, position); }
    void setMid (float position) noexcept { turn (mid, position); }
    void setHigh (float position) noexcept { turn (high, position); }

    float getLow() const noexcept { return (float) low.get(); }
    float getMid() const noexcept { return (float) mid.get(); }
    float getHigh() const noexcept { return (float) high.get(); }

protected:
    explicit LowMidHighControls (double rest) noexcept : low (rest), mid (rest), high (rest) { }

    StageControl low, mid, high;

private:
    void turn (StageControl& pot, float position) noexcept
    {
        pot.set (position);
        static_cast<Derived&> (*this).requestUpdate();
    }
};

template <class Derived>
class GainControl
{
public:
    void setGain (float position) noexcept
    {
        gain.set (position);
        static_cast<Derived&> (*this).requestUpdate();
    }
    float getGain() const noexcept { return (float) gain.get(); }

protected:
    explicit GainControl (double rest) noexcept : gain (rest) { }

private:
    StageControl gain;
};

// The chain's Low, Mid and High knobs (Knob::low, mid, high, read through
// knob) onto the tone stack's pots of the same names.
template <class Knob, class ToneStack, class KnobReader>
void setToneKnobs (ToneStack& toneStack, KnobReader knob) noexcept
{
    toneStack.setLow (knob (Knob::low));
    toneStack.setMid (knob (Knob::mid));
    toneStack.setHigh (knob (Knob::high));
}

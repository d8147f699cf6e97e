#pragma once

// The knob variants: each shows the module's normalised value in its own
// unit. A variant is one row of a table (slider interval, value text, text
// to value, step count); the named classes the panels construct are thin
// shells that pick their row, in a plain and a macro-assignable (MI) form.
// Step knobs (tempo divisions, semitones) draw one frame per step and report
// step numbers in their messages.

#include "Gui/Controls/HalvexKnob.h"

enum class KnobVariant
{
    times10,
    graphicEq,
    twoDecibel,
    leftRight,
    dryWet,
    modFrequencyLog10,
    modFrequencyLog30,
    delay10Ms,
    delay1000Ms,
    delay2000MsLog,
    midLowFrequency,
    midHighFrequency,
    highpassFrequency,
    lowpassFrequency,
    frequency100To20000,
    gateThreshold,
    gateAttack,
    gateDecay,
    envelopeAttack, // 0 .. 4000 ms, one decimal
    plusMinus50,
    modDelaySync, // step table A, 19 divisions
    delaySync,    // step table B, 17 divisions
    semitones49,  // step table C, -24 .. +24
    semitones50,  // step table D, -36, then -24 .. +24
    delay1Ms,     // the value with two decimals, in ms (the cabinet's microphone delay)
    samples200,   // the IRQuad slot delay: -200 .. 200 samples
    samples400    // and -400 .. 400 samples at the high rates
};

struct KnobVariantSpec
{
    double interval;
    int steps; // 0 for continuous knobs
    juce::String (*text) (double value);
    double (*fromText) (double reading); // applied to juce::Slider's own reading
};

namespace KnobVariants
{
    const KnobVariantSpec& spec (KnobVariant variant);
    juce::String text (KnobVariant variant, double value);

    // The step tables by index; an index outside the table gives "".
    juce::String modDelaySyncText (int index);
    juce::String delaySyncText (int index);
    juce::String semitone49Text (int index);
    juce::String semitone50Text (int index);
}

// A knob of one variant over HalvexKnob or HalvexKnobMI.
template <typename Base>
class HalvexVariantKnob : public Base
{
public:
    HalvexVariantKnob (const juce::String& name, KnobVariant v) : Base (name), variant (v)
    {
        const auto& s = KnobVariants::spec (variant);
        this->setRange (0.0, 1.0, s.interval);
        if (s.steps > 0)
            this->setMessageScale (s.steps);
    }

    juce::String getTextFromValue (double value) override { return KnobVariants::text (variant, value); }

    double getValueFromText (const juce::String& text) override
    {
        return KnobVariants::spec (variant).fromText (Base::getValueFromText (text));
    }

    KnobVariant getVariant() const noexcept { return variant; }

private:
    const KnobVariant variant;
};

#define FDEK_KNOB_VARIANT(ClassName, Base, Variant)                                                              \
    class ClassName : public HalvexVariantKnob<Base>                                                             \
    {                                                                                                            \
    public:                                                                                                      \
        explicit ClassName (const juce::String& name) : HalvexVariantKnob<Base> (name, KnobVariant::Variant) { } \
    };

FDEK_KNOB_VARIANT (HalvexKnob10, HalvexKnob, times10)
FDEK_KNOB_VARIANT (HalvexKnob10MI, HalvexKnobMI, times10)
FDEK_KNOB_VARIANT (HalvexKnobGEQ, HalvexKnob, graphicEq)
FDEK_KNOB_VARIANT (HalvexKnobGEQMI, HalvexKnobMI, graphicEq)
FDEK_KNOB_VARIANT (HalvexKnob2dBMI, HalvexKnobMI, twoDecibel)
FDEK_KNOB_VARIANT (HalvexKnobLR, HalvexKnob, leftRight)
FDEK_KNOB_VARIANT (HalvexKnobLRMI, HalvexKnobMI, leftRight)
FDEK_KNOB_VARIANT (HalvexKnobDryWet, HalvexKnob, dryWet)
FDEK_KNOB_VARIANT (HalvexKnobDryWetMI, HalvexKnobMI, dryWet)
FDEK_KNOB_VARIANT (HalvexModDelayFreq20HzMaxLog10Knob, HalvexKnob, modFrequencyLog10)
FDEK_KNOB_VARIANT (HalvexModDelayFreq20HzMaxLog10KnobMI, HalvexKnobMI, modFrequencyLog10)
FDEK_KNOB_VARIANT (HalvexModDelayFreq20HzMaxLog30Knob, HalvexKnob, modFrequencyLog30)
FDEK_KNOB_VARIANT (HalvexModDelayFreq20HzMaxLog30KnobMI, HalvexKnobMI, modFrequencyLog30)
FDEK_KNOB_VARIANT (HalvexDelay10MSKnob, HalvexKnob, delay10Ms)
FDEK_KNOB_VARIANT (HalvexDelay10MSKnobMI, HalvexKnobMI, delay10Ms)
FDEK_KNOB_VARIANT (HalvexDelay1000MSKnobMI, HalvexKnobMI, delay1000Ms)
FDEK_KNOB_VARIANT (Halvex2000msLog25KnobMI, HalvexKnobMI, delay2000MsLog)
FDEK_KNOB_VARIANT (HalvexMidLowFreqKnobMI, HalvexKnobMI, midLowFrequency)
FDEK_KNOB_VARIANT (HalvexMidHighFreqKnobMI, HalvexKnobMI, midHighFrequency)
FDEK_KNOB_VARIANT (HPLPHighpassKnobMI, HalvexKnobMI, highpassFrequency)
FDEK_KNOB_VARIANT (HPLPLowpassKnobMI, HalvexKnobMI, lowpassFrequency)
FDEK_KNOB_VARIANT (HalvexFreq100To20000LogPotKnobMI, HalvexKnobMI, frequency100To20000)
FDEK_KNOB_VARIANT (SilencerThresholdKnobMI, HalvexKnobMI, gateThreshold)
FDEK_KNOB_VARIANT (SilencerAttackKnobMI, HalvexKnobMI, gateAttack)
FDEK_KNOB_VARIANT (SilencerDecayKnobMI, HalvexKnobMI, gateDecay)
FDEK_KNOB_VARIANT (HalvexKnobPlusMin50Int, HalvexKnob, plusMinus50)
FDEK_KNOB_VARIANT (HalvexModDelaySyncKnob, HalvexKnob, modDelaySync)
FDEK_KNOB_VARIANT (HalvexModDelaySyncKnobMI, HalvexKnobMI, modDelaySync)
FDEK_KNOB_VARIANT (HalvexDelaySyncKnob, HalvexKnob, delaySync)
FDEK_KNOB_VARIANT (CabinetMicDelayKnob, HalvexKnob, delay1Ms)
FDEK_KNOB_VARIANT (HalvexDelaySyncKnobMI, HalvexKnobMI, delaySync)
FDEK_KNOB_VARIANT (HalvexPitchSemiToneKnob, HalvexKnob, semitones49)
FDEK_KNOB_VARIANT (HalvexPitchSemiToneKnob49, HalvexKnob, semitones49)
FDEK_KNOB_VARIANT (HalvexPitchSemiToneKnobMI, HalvexKnobMI, semitones49)
FDEK_KNOB_VARIANT (HalvexPitchSemiToneKnob50, HalvexKnob, semitones50)
FDEK_KNOB_VARIANT (HalvexPitchSemiToneKnob50MI, HalvexKnobMI, semitones50)

#undef FDEK_KNOB_VARIANT

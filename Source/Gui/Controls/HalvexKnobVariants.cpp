#include "Gui/Controls/HalvexKnobVariants.h"

#include "Dsp/Effects/Frame/ChoiceTexts.h"
#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Base/ParameterRow.h"

#include <cmath>
#include <cstdio>

namespace
{
    juce::String fixed (double value, int decimals)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, value);
        return juce::String (buffer);
    }

    // As a C++ stream writes a double by default: six significant digits.
    juce::String general (double value)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%g", value);
        return juce::String (buffer);
    }

    juce::String whole (long long value) { return juce::String (value); }
    long long nearest (double value) { return (long long) std::nearbyint (value); }
    long long halfAway (double value) { return (long long) std::round (value); }

    double pot81 (double x) { return (std::pow (81.0, x) - 1.0) * 0.0125; }
    constexpr double singleHundredth = 0.009999999776482582; // 0.01 in single precision

    double identity (double reading) { return reading; }

    // Step index of a value; -1 outside 0..1, so a wild value names no step.
    int stepIndex (double value, int steps)
    {
        if (! (value >= 0.0 && value <= 1.0))
            return -1;
        return ModuleXml::roundHalfEven (value * steps);
    }

    const KnobVariantSpec& row (KnobVariant variant)
    {
        static const KnobVariantSpec table[] = {
            // times10
            { 0.00001, 0, [] (double x) { return general (x * 10.0); }, [] (double r) { return r * 0.1; } },
            // graphicEq
            { 0.00001, 0, [] (double x) { return fixed (x * 30.0 - 15.0, 2) + " dB"; }, identity },
            // twoDecibel
            { 0.00001, 0,
              [] (double x) { return x == 0.0 ? juce::String ("-Inf dB") : fixed (std::log (x + x) * 8.685889638065037, 2) + " dB"; },
              identity },
            // leftRight
            { 0.0001, 0,
              [] (double x) { return "L = " + fixed ((1.0 - x) * 100.0, 2) + "%, R = " + fixed (x * 100.0, 2) + "%"; }, identity },
            // dryWet
            { 0.0001, 0,
              [] (double x) { return "Dry = " + fixed ((1.0 - x) * 100.0, 2) + "%, Wet = " + fixed (x * 100.0, 2) + "%"; }, identity },
            // modFrequencyLog10
            { 0.00001, 0, [] (double x) { return fixed (juce::jmax (pot81 (x) * 20.0, singleHundredth), 2) + " Hz"; }, identity },
            // modFrequencyLog30
            { 0.00001, 0,
              [] (double x) { return fixed (juce::jmax ((std::pow (5.445, x) - 1.0) / 4.445 * 20.0, singleHundredth), 2) + " Hz"; },
              identity },
            // delay10Ms
            { 0.00001, 0, [] (double x) { return fixed (x * 10.0, 2) + " ms"; }, identity },
            // delay1000Ms
            { 0.00001, 0, [] (double x) { return whole (nearest (x * 1000.0)) + " ms"; }, identity },
            // delay2000MsLog
            { 0.00001, 0, [] (double x) { return whole ((long long) ((std::pow (9.0, x) - 1.0) * 0.125 * 2000.0)) + " ms"; }, identity },
            // midLowFrequency
            { 0.00001, 0, [] (double x) { return whole (nearest (x * 900.0 + 100.0)) + " Hz"; }, identity },
            // midHighFrequency
            { 0.00001, 0, [] (double x) { return whole (nearest (x * 4500.0 + 500.0)) + " Hz"; }, identity },
            // highpassFrequency
            { 0.00001, 0, [] (double x) { return whole (nearest (pot81 (x) * 995.0 + 5.0)) + " Hz"; }, identity },
            // lowpassFrequency
            { 0.00001, 0, [] (double x) { return whole (nearest (pot81 (x) * 19000.0 + 1000.0)) + " Hz"; }, identity },
            // frequency100To20000
            { 0.001, 0, [] (double x) { return fixed (pot81 (x) * 19900.0 + 100.0, 2) + " Hz"; }, identity },
            // gateThreshold
            { 0.00001, 0,
              [] (double x) { return x <= 0.0 ? juce::String ("-oo") : fixed (20.0 * std::log10 (pot81 (x * x)), 2) + " dB"; },
              identity },
            // gateAttack
            { 0.00001, 0, [] (double x) { return fixed (pot81 (x) * 200.0, 2) + " ms"; }, identity },
            // gateDecay
            { 0.00001, 0, [] (double x) { return fixed (pot81 (x) * 2000.0, 2) + " ms"; }, identity },
            // envelopeAttack
            { 0.00001, 0, [] (double x) { return fixed (pot81 (x) * 4000.0, 1) + " ms"; }, identity },
            // plusMinus50: half away from zero, and never "-0"
            { 0.001, 0, [] (double x) { return whole (halfAway (x * 100.0 - 50.0) + 0); },
              [] (double r) { return (r + 50.0) / 100.0; } },
            // modDelaySync
            { 0.05555552616715431, 18, [] (double x) { return KnobVariants::modDelaySyncText (stepIndex (x, 18)); }, identity },
            // delaySync
            { 0.062499962747097015, 16, [] (double x) { return KnobVariants::delaySyncText (stepIndex (x, 16)); }, identity },
            // semitones49
            { 0.02083333395421505, 48, [] (double x) { return KnobVariants::semitone49Text (stepIndex (x, 48)); }, identity },
            // semitones50
            { 0.020408162847161293, 49, [] (double x) { return KnobVariants::semitone50Text (stepIndex (x, 49)); }, identity },
            // delay1Ms
            { 0.00001, 0, [] (double x) { return fixed (x, 2) + " ms"; }, identity },
            // samples200
            { 0.001, 0, [] (double x) { return whole (nearest (x * 400.0) - 200) + " samples"; }, identity },
            // samples400
            { 0.001, 0, [] (double x) { return whole (nearest (x * 800.0) - 400) + " samples"; }, identity },
        };
        static_assert (sizeof (table) / sizeof (table[0]) == (size_t) KnobVariant::samples400 + 1, "one row per variant");
        return table[(size_t) variant];
    }

    // A step's text, as the engine's choice list names it.
    juce::String choiceText (const char* choices, int index)
    {
        const auto text = ParameterRows::choiceAt (choices, index);
        return juce::String (text.data(), text.size());
    }
}

const KnobVariantSpec& KnobVariants::spec (KnobVariant variant)
{
    return row (variant);
}

juce::String KnobVariants::text (KnobVariant variant, double value)
{
    return row (variant).text (value);
}

juce::String KnobVariants::modDelaySyncText (int index)
{
    return choiceText (ChoiceTexts::rateDivisions, index);
}

juce::String KnobVariants::delaySyncText (int index)
{
    return choiceText (ChoiceTexts::delayDivisions, index);
}

juce::String KnobVariants::semitone49Text (int index)
{
    return choiceText (ChoiceTexts::semitones, index);
}

juce::String KnobVariants::semitone50Text (int index)
{
    return choiceText (ChoiceTexts::heelToeSemitones, index);
}

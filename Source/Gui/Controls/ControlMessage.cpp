/*
 * Formats control values and indexes as message texts and maps a proportion to a strip frame; no
 * function here keeps state, and change joins whatever value texts it is handed, without quoting
 * or escaping them.
 */
#include "Gui/Controls/ControlMessage.h"

#include "Dsp/Base/ModuleModel.h"

#include <cmath>
#include <cstdio>

juce::String ControlMessage::number (double value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.5f", value);
    return juce::String (buffer);
}

juce::String ControlMessage::number (float value)
{
    return ModuleXml::formatContinuous (value);
}

juce::String ControlMessage::boolean (bool value)
{
    return value ? "true" : "false";
}

juce::String ControlMessage::change (const juce::String& sender, const juce::String& name, const juce::String& oldValue,
                                     const juce::String& newValue)
{
    return sender + " paramName:" + name + " oldValue:" + oldValue + " curValue:" + newValue;
}

juce::String ControlMessage::macroIndex (const juce::String& name, int oldIndex, int newIndex)
{
    return "MacroParameterIndexMenu paramName:" + name + " oldIndex:" + juce::String (oldIndex)
           + " curIndex:" + juce::String (newIndex);
}

int FilmStripFrame::fromProportion (double proportion, int frameCount) noexcept
{
    // NaN has to be caught before the clamp, because every comparison with it is false and jlimit
    // would hand it on unchanged.
    if (frameCount <= 1 || std::isnan (proportion))
        return 0;
    const double clamped = juce::jlimit (0.0, 1.0, proportion);
    // With 5 frames, 0.625 gives 4 * 0.625 = 2.5, a tie that goes to the even frame 2.
    return juce::jlimit (0, frameCount - 1, ModuleXml::roundHalfEven ((double) (frameCount - 1) * clamped));
}

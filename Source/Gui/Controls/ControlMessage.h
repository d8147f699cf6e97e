#pragma once

// The texts a control sends when a gesture has changed its value: one place
// builds them, so every sender writes the keys and the value forms the same
// way, and the undo history can replay the values through a module's state
// reader ("true"/"false", numbers with five decimals, step numbers).
//
//   <sender> paramName:<name> oldValue:<old> curValue:<new>
//   MacroParameterIndexMenu paramName:<name> oldIndex:<old> curIndex:<new>

#include <juce_core/juce_core.h>

namespace ControlMessage
{
    // Fixed notation with five decimals, from single or double precision.
    juce::String number (double value);
    juce::String number (float value);
    juce::String boolean (bool value);

    juce::String change (const juce::String& sender, const juce::String& name, const juce::String& oldValue,
                         const juce::String& newValue);

    juce::String macroIndex (const juce::String& name, int oldIndex, int newIndex);
}

// Choosing a frame of a filmstrip from a proportion: the nearest frame,
// halves to even. Values past the ends show the end frames and NaN shows the
// first, so a wild value from a module or a host can never index past the
// strip.
namespace FilmStripFrame
{
    int fromProportion (double proportion, int frameCount) noexcept;
}

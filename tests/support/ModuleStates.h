#pragma once

// Stored module states as the state tests write them: "Gain=0.50000
// OnBypass=true" for the value elements a module writes, in that order. A
// text "true" or "false" is a switch (type "boolean"), any other a number, as
// a module types them; a table then says each key and its text and the
// element form is written here once. Hand-edited forms (another attribute
// order, no type, other tags) are written out where a test reads them.

#include <juce_core/juce_core.h>

namespace ModuleStates
{
    // The value elements for "Key=text" items separated by spaces.
    inline juce::String values (const juce::String& items)
    {
        juce::String xml;
        for (const auto& item : juce::StringArray::fromTokens (items, " ", ""))
        {
            const auto key = item.upToFirstOccurrenceOf ("=", false, false);
            const auto text = item.fromFirstOccurrenceOf ("=", false, false);
            const bool isSwitch = text == "true" || text == "false";
            xml << "<Value property=\"" << key << "\" type=\"" << (isSwitch ? "boolean" : "number") << "\">" << text
                << "</Value>";
        }
        return xml;
    }

    // The same inside the MODULESTATE element a module writes.
    inline juce::String state (const juce::String& items) { return "<MODULESTATE>" + values (items) + "</MODULESTATE>"; }
}

#pragma once

// Reading the program's action messages.
//
// An action message is one line of text: the sender's class name and a verb
// ("InsertView insert"), then key-value pairs, each a blank, the key, a colon
// and the value ("InsertView insert floorId:0 column:2 moduleId:300").
//
// A receiver recognises a command by the text the message begins with, never
// by text found anywhere in it: a value may be free text (a file name, a
// preset path, a parameter name) and must not be able to pose as another
// command. Keys are read in the order the command defines them, each searched
// after the previous one, so free text in a later value cannot stand in for an
// earlier key either.

#include "Dsp/Base/ModuleModel.h"

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace ActionMessage
{
    // True when the message begins with the command text.
    inline bool isCommand (const juce::String& message, const char* command)
    {
        return message.startsWith (command);
    }

    // The values of the keys, read in order. A key is found without regard to
    // case, after the start of the previous key's value; its value runs up to
    // the first occurrence (case sensitive) of the next key, and the last one
    // runs to the end. A missing key gives the empty value, and so does a
    // value whose ending key is missing.
    inline juce::StringArray readKeys (const juce::String& message, std::initializer_list<const char*> keys)
    {
        juce::StringArray values;
        const int numKeys = (int) keys.size();
        const char* const* list = keys.begin();
        int searchFrom = 0;

        for (int i = 0; i < numKeys; ++i)
        {
            const juce::String key (list[i]);
            const int at = message.indexOfIgnoreCase (searchFrom, key);
            if (at < 0)
            {
                values.add ({});
                continue;
            }

            const int valueStart = at + key.length();
            searchFrom = valueStart;
            if (i == numKeys - 1)
            {
                values.add (message.substring (valueStart));
                continue;
            }

            const int end = message.indexOf (valueStart, juce::String (list[i + 1]));
            values.add (end < 0 ? juce::String() : message.substring (valueStart, end));
        }
        return values;
    }

    // Free text in a value (a file path, a cabinet name) is sent escaped:
    // "%" and the blank are percent-encoded, so a value never holds a blank
    // and can never contain a key (every key starts with a blank). A value
    // without blank or "%" reads the same either way.
    inline juce::String escape (const juce::String& text)
    {
        return text.replace ("%", "%25").replace (" ", "%20");
    }

    // The inverse of escape, in one pass; other "%" sequences stay as they are.
    inline juce::String unescape (const juce::String& text)
    {
        if (! text.containsChar ('%'))
            return text;
        juce::String out;
        for (int i = 0; i < text.length(); ++i)
        {
            if (text[i] == '%' && text.substring (i + 1, i + 3) == "25")
            {
                out << '%';
                i += 2;
            }
            else if (text[i] == '%' && text.substring (i + 1, i + 3) == "20")
            {
                out << ' ';
                i += 2;
            }
            else
            {
                out << juce::String::charToString (text[i]);
            }
        }
        return out;
    }

    // A value as a decimal integer: optional blanks and sign, then digits up to
    // the first other character; 0 when there are none.
    inline int toInt (const juce::String& value) noexcept { return ModuleXml::parseLeadingInt (value); }
}

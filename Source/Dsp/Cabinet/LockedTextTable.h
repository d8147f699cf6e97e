#pragma once

// The texts of a module that reads files (the IR loader's paths, the
// player's file names, the cabinet modeller's cabinet and microphone
// names): a fixed number, each named by a table, set and read
// on the message thread and by the module's own loading work, never on the
// audio thread, so every access holds the lock. An index outside the table
// sets nothing and reads as empty. The module gives textChanged and
// getDefaultText, and may wrap setText to act on a text it is given.

#include "Dsp/Base/TextParameterModel.h"

#include <mutex>
#include <vector>

class LockedTextTable : public TextParameterModel
{
public:
    // keyNames: numTexts names, alive as long as the table.
    LockedTextTable (const char* const* keyNames, int numTexts) : names (keyNames), texts ((size_t) numTexts)
    {
        count = numTexts;
    }

    void setText (int index, const juce::String& text) override
    {
        if (! inTable (index))
            return;
        const std::lock_guard<std::mutex> lock (textLock);
        texts[(size_t) index] = text;
    }

    juce::String getText (int index) override
    {
        if (! inTable (index))
            return {};
        const std::lock_guard<std::mutex> lock (textLock);
        return texts[(size_t) index];
    }

    juce::String getTextName (int index) override { return inTable (index) ? juce::String (names[index]) : juce::String(); }

protected:
    bool inTable (int index) const noexcept { return index >= 0 && index < count; }

private:
    const char* const* names;
    std::mutex textLock;
    std::vector<juce::String> texts;
};

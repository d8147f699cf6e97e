#pragma once

// Text state addressed by index and by key name: names of live scenes and
// macros in the processor, file paths and cabinet/microphone names in modules.
// Each text is saved as a "Text" element whose "property" is its key name.

#include <juce_core/juce_core.h>

class TextParameterModel
{
public:
    virtual ~TextParameterModel() = default;

    virtual void setText (int index, const juce::String& text) = 0;
    virtual void textChanged (int index) = 0;
    virtual juce::String getText (int index) = 0;
    virtual juce::String getTextName (int index) = 0;
    virtual juce::String getDefaultText (int index) = 0;

    int getNumTexts() const noexcept { return count; }

    // Index of the text whose key name equals name, or -1.
    int findTextIndex (const juce::String& keyName)
    {
        for (int i = 0; i < count; ++i)
            if (getTextName (i) == keyName)
                return i;
        return -1;
    }

protected:
    int count = 0;
};

// A fixed table of key names and defaults; the common implementation used by
// modules (and the processor) that store a handful of texts.
class TextParameterTable : public TextParameterModel
{
public:
    struct Entry
    {
        const char* keyName;
        const char* defaultText;
    };

    TextParameterTable (const Entry* table, int numEntries)
        : entries (table)
    {
        count = numEntries;
        texts.resize ((size_t) numEntries);
        for (int i = 0; i < numEntries; ++i)
            texts[(size_t) i] = juce::String::fromUTF8 (entries[i].defaultText);
    }

    void setText (int index, const juce::String& text) override
    {
        if (isPositiveAndBelow (index))
            texts[(size_t) index] = text;
    }

    void textChanged (int) override { }

    juce::String getText (int index) override
    {
        return isPositiveAndBelow (index) ? texts[(size_t) index] : juce::String();
    }

    juce::String getTextName (int index) override
    {
        return isPositiveAndBelow (index) ? juce::String::fromUTF8 (entries[index].keyName) : juce::String();
    }

    juce::String getDefaultText (int index) override
    {
        return isPositiveAndBelow (index) ? juce::String::fromUTF8 (entries[index].defaultText) : juce::String();
    }

    void resetTextsToDefaults()
    {
        for (int i = 0; i < count; ++i)
            texts[(size_t) i] = getDefaultText (i);
    }

private:
    bool isPositiveAndBelow (int index) const noexcept { return index >= 0 && index < count; }

    const Entry* entries;
    std::vector<juce::String> texts;
};

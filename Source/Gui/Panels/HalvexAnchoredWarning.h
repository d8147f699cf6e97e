#pragma once

// HalvexAnchoredWarning: the dark veil a panel lays over its whole face when
// its module could not load its data tables and plays silence. Presses,
// drags and releases pass through to the panel, so it can still be moved
// and still opens its context menu; its controls stay covered. A module that
// knows where it looked for its files has that folder named under the
// sentence, so a player can see which installation is missing; a folder
// too long for a line is broken after a separator, never inside a name.

#include <juce_gui_basics/juce_gui_basics.h>

class HalvexAnchoredWarning : public juce::Component
{
public:
    static constexpr const char* text =
        "Some data files in this module are MISSING or BROKEN and now become silence. Please UPDATE or REINSTALL "
        "FerrocantoDeck \"Supporting Files\".";

    explicit HalvexAnchoredWarning (const juce::String& name);

    juce::Label& getLabel() noexcept { return warningText; }
    // Names the folder under the sentence; none for an empty file.
    void setFolder (const juce::File& folder);
    static juce::String folderLine (const juce::File& folder);
    // The text as drawn in `width`: a line too long for it that names a
    // folder is broken after path separators and blanks (a single name
    // longer than the line is left to the label); other lines unchanged.
    static juce::String breakAtSeparators (const juce::String& text, const juce::Font& font, float width);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    // Draws its text with the folder broken at its separators.
    struct WarningText : juce::Label
    {
        using juce::Label::Label;
        void paint (juce::Graphics& g) override;
    };
    WarningText warningText { "warningText_" };
};

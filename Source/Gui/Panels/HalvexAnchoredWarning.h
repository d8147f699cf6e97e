#pragma once

// HalvexAnchoredWarning: the dark veil a panel lays over its whole face when
// its module could not load its data tables and plays silence. Presses,
// drags and releases pass through to the panel, so it can still be moved
// and still opens its context menu; its controls stay covered. A module that
// knows where it looked for its files has that folder named under the
// sentence, so a player can see which installation is missing.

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

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Label warningText { "warningText_" };
};

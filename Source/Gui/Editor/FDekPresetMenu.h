#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// FDekPresetMenu: the main preset menu of the top bar. It shows the current
// preset's name between its two caps and, on a click, the presets of the
// processor's one scan of the Main folder as a menu whose sub-menus follow
// the sub-folders. Item ids are the scan's own numbers (1 = first file), so
// the menu, the step buttons and MIDI program changes count alike.
//
// Choosing a preset selects it in the processor and changes the label's
// text with notification; the editor, listening as a label listener, loads
// it. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class FerrocantoOneV2PluginAudioProcessor;

class FDekPresetMenu : public juce::Label
    , public LiveObjectCount<FDekPresetMenu>
{
public:
    FDekPresetMenu (const juce::String& name, FerrocantoOneV2PluginAudioProcessor& processor);

    // The menu for the processor's current scan (rescanned first).
    juce::PopupMenu createMenu();
    // Selects the preset of a menu id and announces it; 0 does nothing.
    void handleMenuResult (int id);
    // Shows the name of a stored preset path ("Sub\\Name.hfdkp" shows "Name").
    void setPresetPath (const juce::String& storedPath);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    FerrocantoOneV2PluginAudioProcessor& processor;
    juce::Image capLeft, capMiddle, capRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FDekPresetMenu)
};

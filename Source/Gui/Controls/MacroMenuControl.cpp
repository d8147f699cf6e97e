/*
 * Builds the macro menu, turns its result back into a macro index, and stores and broadcasts a
 * changed index. create and indexForResult share one numbering of items, so a change to the ids in
 * one has to be matched in the other.
 */
#include "Gui/Controls/MacroMenuControl.h"

#include "Gui/Controls/ControlMessage.h"

juce::PopupMenu MacroIndexMenu::create (Offer offer, int currentIndex, const juce::StringArray* names)
{
    juce::PopupMenu menu;
    menu.addItem (1, "None", true, currentIndex == 0);
    menu.addSeparator();
    // Without names only "None" can be offered.
    if (names == nullptr)
        return menu;

    if (offer == Offer::expressionKnobs)
    {
        // Ids stay consecutive while the indexes jump: id 2 is index 9 and id 3 is index 10, which
        // indexForResult restores by adding 7.
        menu.addItem (2, (*names)[8], true, currentIndex == 9);
        menu.addItem (3, (*names)[9], true, currentIndex == 10);
    }
    else
    {
        for (int k = 0; k < 8; ++k)
            menu.addItem (k + 2, (*names)[k], true, currentIndex == k + 1);
    }
    return menu;
}

int MacroIndexMenu::indexForResult (Offer offer, int result) noexcept
{
    // JUCE reports 0 when a menu is dismissed; that becomes -1 here, and apply then changes
    // nothing.
    if (result < 1 || result > 9)
        return -1;
    if (offer == Offer::expressionKnobs)
        return result == 1 ? 0 : result + 7;
    return result - 1;
}

bool MacroIndexMenu::apply (Offer offer, int result, int& macroIndex, const juce::String& name,
                            juce::ActionBroadcaster& sender)
{
    const int newIndex = indexForResult (offer, result);
    if (newIndex < 0 || newIndex == macroIndex)
        return false;
    // Built before the store, because it carries both the old and the new index.
    const auto message = ControlMessage::macroIndex (name, macroIndex, newIndex);
    macroIndex = newIndex;
    sender.sendActionMessage (message);
    return true;
}

//==============================================================================
void MacroMenuShow::async (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult)
{
    juce::Component::SafePointer<juce::Component> safe (target);
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safe, onResult] (int result) {
                            if (safe != nullptr)
                                onResult (result);
                        });
}

juce::PopupMenu MacroMenuShow::nameAndMidiMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Rename...");
    menu.addSeparator();
    menu.addItem (2, "Learn MIDI");
    menu.addItem (3, "Clear MIDI");
    menu.addItem (4, "Clear All MIDI");
    return menu;
}

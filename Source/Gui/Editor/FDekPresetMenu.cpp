/*
 * Builds the pop-up menu of presets and turns a choice into a selection, with the current name
 * shown as a label. A left click rescans the presets, builds a menu tree from their folder paths
 * and opens it asynchronously. The chosen id then comes back to the label, which tells the
 * processor first and its own listeners second. Ids count from one while the processor's lists
 * count from zero, so each crossing between them adds or subtracts one.
 */
#include "Gui/Editor/FDekPresetMenu.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Processor/Plugin/PluginProcessor.h"

#include <map>

FDekPresetMenu::FDekPresetMenu (const juce::String& name, FerrocantoOneV2PluginAudioProcessor& p)
    : juce::Label (name), processor (p)
{
    capLeft = HalvexArtwork::get ("tuner_box_left_4x26");
    capMiddle = HalvexArtwork::get ("tuner_box_middle_3x26");
    capRight = HalvexArtwork::get ("tuner_box_right_3x26");
    setJustificationType (juce::Justification::centred);
    // No click starts text editing, which leaves the mouse free to open the menu.
    setEditable (false, false, false);
    setColour (juce::Label::textColourId, HalvexPalette::cream());
    setFont (juce::Font (15.0f, juce::Font::bold));
    setPresetPath (processor.currentPresetPath);
}

juce::PopupMenu FDekPresetMenu::createMenu()
{
    // The rescan comes before the lists and the index are read, so that the ids given out below
    // match the files as they are now.
    processor.rescanPresets();
    const auto& files = processor.getPresetFiles();
    const auto& names = processor.getPresetNames();
    const auto root = processor.getMainPresetFolder();
    const int current = processor.getCurrentPresetIndex();

    // One growable tree of sub-menus keyed by the folder path relative to
    // the root; the scan has already capped depth and skipped link loops.
    struct Node
    {
        // The files directly in this folder; sub-menus are added only in the build step.
        juce::PopupMenu menu;
        std::map<juce::String, std::unique_ptr<Node>, std::less<>> children;
        // The map sorts its keys, so the order in which folders were first met is kept apart here.
        juce::StringArray order;
    };
    Node top;

    for (int i = 0; i < files.size() && i < names.size(); ++i)
    {
        const juce::File file (files[i]);
        auto relative = file.getParentDirectory().getRelativePathFrom (root);
        // A file directly in the root gives ".", which would otherwise turn into a sub-menu of
        // that name.
        if (relative == ".")
            relative = {};
        Node* node = &top;
        // Walks down one node per folder and makes missing ones on the way: a preset in Bass/Slap
        // ends in the node "Slap" below "Bass".
        for (const auto& part : juce::StringArray::fromTokens (relative, juce::File::getSeparatorString(), {}))
        {
            if (part.isEmpty())
                continue;
            auto& child = node->children[part];
            if (child == nullptr)
            {
                child = std::make_unique<Node>();
                node->order.add (part);
            }
            node = child.get();
        }
        // The tick goes to the entry whose id equals the current index; an index of 0 ticks
        // nothing.
        node->menu.addItem (i + 1, names[i], true, i + 1 == current);
    }

    // Sub-menus first, as the scan lists them, then the files.
    std::function<juce::PopupMenu (Node&)> build = [&] (Node& node) {
        juce::PopupMenu menu;
        // Recursion finishes each sub-menu before it is added to its parent.
        for (const auto& name : node.order)
            menu.addSubMenu (name, build (*node.children[name]));
        juce::PopupMenu::MenuItemIterator it (node.menu);
        while (it.next())
            menu.addItem (it.getItem());
        return menu;
    };
    return build (top);
}

void FDekPresetMenu::handleMenuResult (int id)
{
    if (id <= 0 || id >= processor.getPresetCount())
        return;
    processor.selectPresetByIndex (id);
    // Cleared first, so that choosing the preset already shown reloads it.
    setText ({}, juce::dontSendNotification);
    // Id 3 shows names[2]. Listeners run inside this call, so the processor must already hold the
    // new selection.
    setText (processor.getPresetNames()[id - 1], juce::sendNotificationSync);
}

void FDekPresetMenu::setPresetPath (const juce::String& storedPath)
{
    // Cuts at either kind of slash, whatever the platform; a path without one passes through
    // whole.
    auto name = storedPath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    // The extension is six characters with its dot, and only that is cut: "My.Tone.hfdkp" shows
    // "My.Tone".
    if (name.endsWithIgnoreCase (".hfdkp"))
        name = name.dropLastCharacters (6);
    setText (name, juce::dontSendNotification);
}

void FDekPresetMenu::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;
    // The menu outlives this call, and the label may be deleted while it is open; the safe pointer
    // then turns null and the result is dropped.
    juce::Component::SafePointer<FDekPresetMenu> safe (this);
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [safe] (int id) {
                                    if (safe != nullptr)
                                        safe->handleMenuResult (id);
                                });
}

void FDekPresetMenu::paint (juce::Graphics& g)
{
    const int h = getHeight();
    // The pieces add up to the full width: 4 + (width - 7) + 3. If one image is missing, only the
    // text is drawn.
    if (capLeft.isValid() && capMiddle.isValid() && capRight.isValid())
    {
        HalvexArtwork::drawFrame (g, capLeft, capLeft.getBounds(), { 0, 0, 4, h });
        HalvexArtwork::drawFrame (g, capMiddle, capMiddle.getBounds(), { 4, 0, juce::jmax (0, getWidth() - 7), h });
        HalvexArtwork::drawFrame (g, capRight, capRight.getBounds(), { getWidth() - 3, 0, 3, h });
    }
    juce::Label::paint (g);
}

/*
 * Draws a fixed background plate and, for two of its three panels, a centred text over it. The
 * base constructor loads the artwork and takes the panel's size from it; the derived constructors
 * then place their text, adjust the on switch and set the module id. That order matters, because
 * the text is laid out from the size the panel has at that moment.
 */
#include "Gui/Panels/PlatePanels.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"

PlatePanel::PlatePanel (ModuleModel* model, juce::Component* parent, const juce::String& name)
    : ModuleViewController (model, parent, name)
{
    background = HalvexArtwork::get ("panel_plate_100x244");
    if (background.isValid())
        setSize (background.getWidth(), background.getHeight());
}

void PlatePanel::paint (juce::Graphics& g)
{
    // Without the artwork the panel keeps whatever size it had and is filled with flat grey.
    if (background.isValid())
        HalvexArtwork::drawFrame (g, background, background.getBounds(), getLocalBounds());
    else
        g.fillAll (juce::Colour (40, 40, 40));
}

void PlatePanel::showText (const juce::String& componentName, const juce::String& text)
{
    textLabel.setName (componentName);
    addAndMakeVisible (textLabel);
    textLabel.setText (text, juce::dontSendNotification);
    // Clicks and drags on the text reach the panel: it stays draggable and
    // opens its menu there too.
    textLabel.setInterceptsMouseClicks (false, false);
    // Leaves a margin of 2 at the sides and 10 above and below: a plate of 100 by 244 gives a
    // label of 96 by 224.
    textLabel.setBounds (2, 10, getWidth() - 4, getHeight() - 20);
    textLabel.setColour (juce::Label::textColourId, juce::Colour (128, 128, 128));
    textLabel.setJustificationType (juce::Justification::centred);
    // The overlay stays above the text.
    liveSwitchEditor.toFront (false);
}

//==============================================================================
ModuleFxBlankPanelViewController::ModuleFxBlankPanelViewController (ModuleModel* model, juce::Component* parent,
                                                                    const juce::String& name)
    : PlatePanel (model, parent, name)
{
    // A spacer has no power to switch.
    liveSwitchEditor.getOnSwitchButton()->setVisible (false);
    moduleId = 2103;
}

//==============================================================================
juce::String ModuleFxNotAvailableViewController::missingModuleName (ModuleModel* model, const juce::String& fallback)
{
    // A null module or one of another class fails the cast, and a placeholder with an empty name
    // is passed over too; both end at the fallback.
    if (auto* placeholder = dynamic_cast<ModuleFxNotAvailableModel*> (model))
        if (placeholder->getOriginalModuleName().isNotEmpty())
            return placeholder->getOriginalModuleName();
    return fallback;
}

ModuleFxNotAvailableViewController::ModuleFxNotAvailableViewController (ModuleModel* model, juce::Component* parent,
                                                                        const juce::String& name)
    : PlatePanel (model, parent, name)
{
    showText ("notAvailableModuleNameLabel_",
              missingModuleName (model, name)
                  + " is NOT AVAILABLE in this version of Ferrocanto Deck. Please update your Ferrocanto Deck from "
                  + downloadPage);
    liveSwitchEditor.getOnSwitchButton()->setVisible (false);
    // The panel takes the not-available id, not the id that was asked for.
    moduleId = ModuleCatalogue::notAvailableId;
}

//==============================================================================
ModuleStandInViewController::ModuleStandInViewController (ModuleModel* model, juce::Component* parent,
                                                          const juce::String& name, int id)
    : PlatePanel (model, parent, name)
{
    // The text uses the name looked up from the id, not the name handed to the panel.
    showText ("standInModuleNameLabel_", moduleNameForId (id) + "\n\npanel not built yet");
    // Must follow showText, which sets the label to grey.
    textLabel.setColour (juce::Label::textColourId, juce::Colour (253, 237, 162).withAlpha (0.7f));
    moduleId = id;
}

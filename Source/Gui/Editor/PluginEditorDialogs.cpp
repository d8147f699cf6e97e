// The editor's alerts and dialogs: the message alert, the about box and
// the custom-size window.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/EditorLayout.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

//==============================================================================
// Alerts and dialogs.

void FerrocantoOneV2PluginAudioProcessorEditor::showMessageAlert (const juce::String& text)
{
    // Assigning the new window destroys the one left from an earlier call, so a second message
    // replaces the first instead of stacking on it.
    messageAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 4, 0, 0, false);
    messageAlert->setParentIsModal (false);
    messageAlert->addActionListener (this);
    messageAlert->centreAroundComponent (this, 486, 200);
    messageAlert->setMessageText (text);
    messageAlert->show (1, 4, {});
    messageAlert->toFront (true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::showAboutBox()
{
    aboutBox = std::make_unique<HalvexSplashScreen> ("Halvex About Box Window");
    // The dragger gets a raw pointer to the box, so the box is made first and the close handler
    // deletes the dragger first.
    aboutDragger = std::make_unique<HalvexSplashScreenComponentDragger> (aboutBox.get(), viewScaleCopy, "About");
    aboutBox->setVersionText (Processor::deviceVersion);
    juce::Component::SafePointer<FerrocantoOneV2PluginAudioProcessorEditor> safe (this);
    aboutBox->getCloseButton()->onClick = [safe] {
        // Deleting the box from inside its own button's callback: later.
        juce::MessageManager::callAsync ([safe] {
            // The editor may have been deleted between the click and this call; the SafePointer is
            // then null.
            if (safe == nullptr)
                return;
            // The modal state ends before the dragger goes. The null check covers a second queued
            // click, which finds both pointers already reset.
            if (safe->aboutDragger != nullptr && safe->aboutDragger->isCurrentlyModal (false))
                safe->aboutDragger->exitModalState (0);
            safe->aboutDragger.reset();
            safe->aboutBox.reset();
        });
    };
    addAndMakeVisible (*aboutDragger);
    // The box's own size is multiplied by the view scale: a width of 400 at scale 1.5 gives 600.
    aboutDragger->centreWithSize (EditorLayout::nearest (aboutBox->getWidth() * viewScaleCopy),
                                  EditorLayout::nearest (aboutBox->getHeight() * viewScaleCopy));
    aboutDragger->enterModalState (false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::showCustomSizeWindow()
{
    sizeWindow = std::make_unique<CustomSizeComponent> ("Halvex Custom Size Window");
    sizeWindow->setReleaseParentModal (false);
    sizeWindow->addActionListener (this);
    sizeWindow->centreAroundComponent (this, 486, 200);
    // Apply and Close come back through actionListenerCallback, whose handlers write the new
    // values into these same four settings.
    sizeWindow->show ({}, settings.viewSizes[0], settings.viewSizes[1], settings.viewSizes[2], settings.viewSizes[3]);
    sizeWindow->toFront (true);
}

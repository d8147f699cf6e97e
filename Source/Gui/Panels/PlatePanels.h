#pragma once

// The panels drawn on the plain 100 x 244 plate: the blank spacer, the
// placeholder for a module this version does not have, and the stand-in for
// a module that plays but whose own panel is not built yet.
//
// None has controls; the frame's dragging, context menu, drop target and
// live overlay still work, so the module can be moved, replaced or removed.

#include "Gui/Floor/ModuleViewController.h"

// The plate and, optionally, one text on it.
class PlatePanel : public ModuleViewController
{
public:
    PlatePanel (ModuleModel* module, juce::Component* popupParent, const juce::String& name);

    void paint (juce::Graphics& g) override;
    void actionListenerCallback (const juce::String&) override { }

    juce::Label& getTextLabel() noexcept { return textLabel; }

protected:
    void showText (const juce::String& componentName, const juce::String& text);

    juce::Image background;
    juce::Label textLabel;
};

// Module id 2103: a spacer that leaves room in the rack.
class ModuleFxBlankPanelViewController : public PlatePanel
{
public:
    ModuleFxBlankPanelViewController (ModuleModel* module, juce::Component* popupParent, const juce::String& name);
};

// Module id 9999: names the missing module and asks for an update.
class ModuleFxNotAvailableViewController : public PlatePanel
{
public:
    static constexpr const char* downloadPage = "https://halvex.invalid/download";

    ModuleFxNotAvailableViewController (ModuleModel* module, juce::Component* popupParent, const juce::String& name);

    // The name the preset gave the missing module, else the panel's name.
    static juce::String missingModuleName (ModuleModel* module, const juce::String& fallback);
};

// A module that plays, shown until its own panel exists: its display name and
// "panel not built yet". It keeps the module's id and its live on switch.
class ModuleStandInViewController : public PlatePanel
{
public:
    ModuleStandInViewController (ModuleModel* module, juce::Component* popupParent, const juce::String& name,
                                 int moduleId);
};

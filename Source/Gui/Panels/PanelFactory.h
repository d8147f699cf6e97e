#pragma once

// The panel factory: a module of the floor becomes its panel. One panel class
// per module kind, chosen by module id; the model is handed to it cast to the
// kind's model class, and the cast is checked, so a module that does not
// belong to the id never reaches a panel that would misread it.
//
// Until a kind's own panel exists, a module that plays gets the stand-in
// (its name on the plate); a module this build cannot name, and a module
// that does not match the id, gets the not-available panel.

#include "Gui/Floor/ModuleViewController.h"

#include <memory>

std::unique_ptr<ModuleViewController> createViewController (ModuleModel* module, juce::Component* popupParent,
                                                            int moduleId, juce::ActionListener* listener);

std::unique_ptr<ModuleViewController> createViewControllerByName (ModuleModel* module, juce::Component* popupParent,
                                                                  const juce::String& moduleName,
                                                                  juce::ActionListener* listener);

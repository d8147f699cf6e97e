#pragma once

// The panel factory: a module of the floor becomes its panel, chosen by
// module id. A kind with a face (Gui/Faces) gets the face panel over its
// row; the blank panel and the container have panels of their own, handed
// the module cast to their model class. Either way the module is checked to
// be the kind the id names, so it never reaches a panel that would misread it.
//
// Until a kind's face exists, a module that plays gets the stand-in (its
// name on the plate); a module this build cannot name, and a module that
// does not match the id, gets the not-available panel.

#include "Gui/Floor/ModuleViewController.h"

#include <memory>

std::unique_ptr<ModuleViewController> createViewController (ModuleModel* module, juce::Component* popupParent,
                                                            int moduleId, juce::ActionListener* listener);

std::unique_ptr<ModuleViewController> createViewControllerByName (ModuleModel* module, juce::Component* popupParent,
                                                                  const juce::String& moduleName,
                                                                  juce::ActionListener* listener);

#pragma once

// "settings": the drive form's settings gear and the page it opens
// (DistortionModuleSettingComponent, or its wide layout with the option
// "wide"). The gear is named after the row's parameter, the oversampling
// choice; the page's input knob drives the parameter of the option "input",
// its dry/wet knob that of "mix", and its four radio buttons the
// oversampling choice (button k writes k / 3 and composes "PopupMenuNumber
// paramName:<key> oldValue:<old> curValue:<k>"; the lit one does nothing).
// The page's knobs report their gestures themselves ("HalvexKnob").
//
// The gear (on release) shows the page over the whole face, below the live
// overlay and the missing-data warning, and (re)starts a 10 ms timer that
// moves the page's input meter to the module's input level
// (ModuleModel::getInputLevel, an atomic the audio thread writes). The timer
// runs exactly while the page shows: hiding it, by its close switch or
// otherwise, stops it, and so does the control's end with its panel.

#include "Gui/Faces/FaceKind.h"

class DistortionModuleSettingComponent;

extern const FaceKind settingsKind;
inline const FaceKinds::Registration settingsRegistration { settingsKind };

// The page of a control built by settingsKind, for the panel's tests.
namespace SettingsPage
{
    DistortionModuleSettingComponent* of (FaceControl& settings);
    bool isMeterRunning (FaceControl& settings);
    // One tick of the meter timer, as the timer makes it.
    void tick (FaceControl& settings);
}

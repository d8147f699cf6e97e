#pragma once

// "options" and "option": the options form's gear and the items of its menu.
//
// "options" is the gear ("prefButton_", from its "name=" option), opening on
// the press, or on the release with the option "release". Its menu lists the
// face's "option" rows in row order, item i + 1 for the i-th, each ticked
// when its switch parameter is on (above 0.5) as the menu opens.
//
// "option" is one item: a switch parameter with no control of its own and
// its menu text (the row's legend). It puts nothing on the face; its row
// stands where the gear stands. Choosing it writes the opposite of the state
// captured when the menu opened and composes "PopupMenuBool paramName:<key>
// oldValue:<captured> curValue:<opposite>"; a dismissed menu does nothing.
// An item with the option "separated" has a separator line above it.
// The two kinds are one control between them, so they share these files.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind optionsKind;
extern const FaceKind optionKind;
inline const FaceKinds::Registration optionsRegistration { optionsKind };
inline const FaceKinds::Registration optionRegistration { optionKind };

// The options menu and its result, reachable from tests without a pop-up.
namespace OptionsMenu
{
    // What the menu shows when it opens: one entry per item, its state then.
    struct Opened
    {
        juce::PopupMenu menu;
        std::vector<bool> states;
    };

    // For a control built by optionsKind.
    Opened open (FaceControl& options);
    void choose (FaceControl& options, int result, const std::vector<bool>& statesWhenOpened);
}

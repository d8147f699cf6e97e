#pragma once

// "cabinetList": a list of the cabinet library (CabinetLibrary.h) over a
// text parameter, with a previous (up) and a next (down) arrow beside it. A
// row without options lists the cabinets; a row with "cabinet=<key>" lists
// the microphones of the cabinet that text names, and is rebuilt when it
// changes (the microphone's name is kept: when the new cabinet has it, it is
// selected again, otherwise the list shows the name with nothing selected).
// While nothing is selected the list shows the stored name, or its
// placeholder ("Cabinet...", "Mic...") when there is none.
//
// A choice in the pop-up, or an arrow (after the last item comes the first,
// before the first the last; with nothing selected, next gives the first
// and previous the last), stores the chosen name, has the module take it
// (textChanged) and composes "ComboBoxLCCustom paramName:<key> oldText:<old>
// curText:<new>" (escaped texts). Choosing the stored name again changes and
// sends nothing, and so does an arrow on an empty list.
//
// Options: "arrows=x,y" the previous arrow's corner (10 x 8; the next arrow
// lies 8 pixels below), "upPicture=" and "downPicture=" their pictures,
// "cabinet=<key>".

#include "Gui/Faces/FaceKind.h"

class ComboBoxCustom;

extern const FaceKind cabinetListKind;
inline const FaceKinds::Registration cabinetListRegistration { cabinetListKind };

namespace CabinetLists
{
    constexpr const char* word = "ComboBoxLCCustom";
    constexpr const char* cabinetPlaceholder = "Cabinet...";
    constexpr const char* microphonePlaceholder = "Mic...";

    // For tests: the list of a control built by cabinetListKind, and its
    // arrows (step 1 next, 2 previous), or nullptr.
    ComboBoxCustom* listOf (FaceControl& control);
    juce::Button* arrowOf (FaceControl& control, int step);
}

#pragma once

// "irFile": an impulse-response slot's file over its path text: the list of
// the WAV files beside the slot's file, then "dry signal" and "empty"
// (ComboBoxIRQuad), and a browse button ("browse=x,y,w,h", picture
// "browsePicture=") that opens the face's one load browser for this slot
// (tag "wavFileBrowserA_" for the first path text, B_ for the second, ...),
// in the folder of the slot's file or, for "dry signal" and "empty", the
// floor's last impulse-response folder.
//
// A choice in the list or a file from the browser is stored in the stored
// path form, taken up by the module (textChanged) and composed as
// "LoadIRFile paramName:<key> oldText:<old> curText:<new> setLastFolder
// path:<folder>" (escaped): the chosen file's folder, or the last folder
// unchanged for the two pseudo-entries. The list's tooltip names the file's
// own rate.

#include "Gui/Faces/FaceKind.h"

class ComboBoxIRQuad;
class HalvexFileBrowser;

extern const FaceKind irFileKind;
inline const FaceKinds::Registration irFileRegistration { irFileKind };

namespace IrFiles
{
    constexpr const char* word = "LoadIRFile";

    // For tests: a slot's list, its browse button and the face's browser
    // (nullptr until a browse button first opened it).
    ComboBoxIRQuad* listOf (FaceControl& control);
    juce::Button* browseButtonOf (FaceControl& control);
    HalvexFileBrowser* browserOf (FaceControl& control);
    juce::String tagOf (int textIndex);
    // Hands a browser's answer to the face's browser, as the dialog does.
    void answer (FaceControl& control, const juce::String& browserMessage);
}

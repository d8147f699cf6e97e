#pragma once

// "fileLoad": the player's load button over its file text. It opens the
// load browser (audio files: WAV, AIFF, FLAC, Ogg) in the folder of the
// loaded file, or the floor's last audio-file folder; a chosen file that
// exists is loaded (the module stores its path) and composed as
// "LoadWavFile paramName:<key> oldText:<old> curText:<new> setLastFolder
// path:<folder>" (escaped) for the undo history. A chosen file that does not
// exist changes nothing.

#include "Gui/Faces/FaceKind.h"

class HalvexFileBrowser;

extern const FaceKind fileLoadKind;
inline const FaceKinds::Registration fileLoadRegistration { fileLoadKind };

namespace FileLoads
{
    constexpr const char* word = "LoadWavFile";
    constexpr const char* wildcard = "*.wav;*.aiff;*.aif;*.flac;*.ogg;*.wmv;*.wma";

    // For tests: the browser of a control built by fileLoadKind (nullptr
    // until it first opened) and the handler of its answer.
    HalvexFileBrowser* browserOf (FaceControl& control);
    void answer (FaceControl& control, const juce::String& browserMessage);
}

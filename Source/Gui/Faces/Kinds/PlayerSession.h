#pragma once

// What the player's controls share (FaceContext::shared): the recording in
// progress and the save browser that asks where it goes. A recording is
// written first to a temporary file in the maker folder of the user's
// documents ("TemporaryFerrocantoDeckAudioRecording.wav", or the first free
// of "...(2).wav", "...(3).wav", so no file there is ever overwritten); when
// it ends, the save browser opens. Saving copies it beside the chosen file
// and then puts it in that file's place, so a failed copy leaves both the
// chosen file and the recording as they were (the browser comes back with
// its alert, and the player may pick another name or cancel). A save onto
// the temporary file itself keeps it. Cancelling deletes the recording.
//
// Message thread only.

#include "Gui/Faces/FaceKind.h"

class HalvexFileBrowser;
class SpoolixPlayer;

class PlayerSession : public FaceShared
    , private juce::ActionListener
{
public:
    static constexpr const char* recordingStem = "TemporaryFerrocantoDeckAudioRecording";
    static constexpr const char* inUseText = "The file is currently in used please try different name!";

    explicit PlayerSession (FaceContext& context);
    ~PlayerSession() override;

    // The player the face shows, or nullptr for another module.
    SpoolixPlayer* getPlayer() const;

    // The first name of the stem not yet taken in the folder.
    static juce::File temporaryRecording (const juce::File& folder);

    void startRecording();
    // Ends a recording (if one runs) and opens the save browser for it.
    void finishRecording();
    // The save browser's answers.
    void saveTo (const juce::File& target);
    void discardRecording();

    HalvexFileBrowser* getSaveBrowser() const noexcept { return saveBrowser.get(); }
    // The save browser's answer, as the dialog sends it.
    void answer (const juce::String& browserMessage) { actionListenerCallback (browserMessage); }

private:
    void openSaveBrowser (bool withAlert);
    void actionListenerCallback (const juce::String& message) override;

    FaceContext& context;
    std::unique_ptr<HalvexFileBrowser> saveBrowser;
};

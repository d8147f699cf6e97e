#include "Gui/Faces/Kinds/PlayerSession.h"

#include "Dsp/Player/SpoolixPlayer.h"
#include "Gui/Controls/DialogResult.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"

namespace
{
    constexpr int lastAudioFolder = 0;
}

PlayerSession::PlayerSession (FaceContext& c) : context (c) { }

PlayerSession::~PlayerSession() = default;

SpoolixPlayer* PlayerSession::getPlayer() const { return dynamic_cast<SpoolixPlayer*> (&context.getModule()); }

juce::File PlayerSession::temporaryRecording (const juce::File& folder)
{
    auto file = folder.getChildFile (juce::String (recordingStem) + ".wav");
    for (int counter = 2; file.exists(); ++counter)
        file = folder.getChildFile (juce::String (recordingStem) + "(" + juce::String (counter) + ").wav");
    return file;
}

void PlayerSession::startRecording()
{
    if (auto* player = getPlayer())
    {
        const auto folder = Platform::userMakerFolder();
        folder.createDirectory();
        player->startRecording (temporaryRecording (folder));
    }
}

void PlayerSession::finishRecording()
{
    auto* player = getPlayer();
    if (player == nullptr)
        return;
    player->stopRecording();
    if (player->getRecordingTarget().existsAsFile())
        openSaveBrowser (false);
}

void PlayerSession::openSaveBrowser (bool withAlert)
{
    if (saveBrowser == nullptr)
    {
        saveBrowser = std::make_unique<HalvexFileBrowser> ("Halvex Save File Browser", "SAVE AS", Platform::userMakerFolder(),
                                                           "*.wav", 5, 1, 5, 3, 8, false, false, juce::String());
        saveBrowser->setFileExtension (".wav");
        saveBrowser->setParentIsModal (false);
        saveBrowser->addActionListener (this);
    }
    if (auto* parent = context.getPopupParent())
        saveBrowser->centreAroundComponent (parent, 640, 480);
    const auto last = context.getLastFolder (lastAudioFolder);
    saveBrowser->setCurrentFolder (last.isDirectory() ? last : Platform::userMakerFolder());
    saveBrowser->show ({});
    saveBrowser->toFront (true);
    if (withAlert)
        saveBrowser->showAlert (1, 1, {}, inUseText);
}

void PlayerSession::saveTo (const juce::File& target)
{
    auto* player = getPlayer();
    if (player == nullptr)
        return;
    const auto recording = player->getRecordingTarget();
    bool saved = target == recording && recording.existsAsFile();
    if (! saved && recording.existsAsFile())
    {
        // Beside the target first, then into its place: a copy that fails
        // midway touches neither the target nor the recording.
        target.getParentDirectory().createDirectory();
        juce::TemporaryFile beside (target, juce::TemporaryFile::useHiddenFile);
        saved = recording.copyFileTo (beside.getFile()) && beside.overwriteTargetFileWithTemporary();
        if (saved)
            recording.deleteFile();
    }
    if (! saved)
    {
        openSaveBrowser (true);
        return;
    }
    player->setRecordedFile (Platform::toStoredPath (target));
    context.send ("ModuleViewController setLastWavFolder path:"
                  + ActionMessage::escape (Platform::toStoredPath (target.getParentDirectory())));
    context.changed();
}

void PlayerSession::discardRecording()
{
    if (auto* player = getPlayer())
    {
        const auto recording = player->getRecordingTarget();
        if (recording.existsAsFile() && ! player->isRecording())
            recording.deleteFile();
    }
}

void PlayerSession::actionListenerCallback (const juce::String& message)
{
    const auto answer = DialogResult::readBrowser (message);
    if (! answer.valid || answer.kind != "saveFile")
        return;
    if (answer.ok)
        saveTo (juce::File (answer.path));
    else
        discardRecording();
}

/*
 * Lets the user pick an audio file for the player through a browser window that belongs to the
 * button's control. A click prepares and shows the browser; its answer arrives later as a message,
 * which is checked, loaded into the player, announced as a change and reported with the old and
 * new path. FileLoads::answer feeds a message into that same handler.
 */
#include "Gui/Faces/Kinds/FileLoadKind.h"

#include "Dsp/Player/SpoolixPlayer.h"
#include "Gui/Controls/DialogResult.h"
#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"

namespace
{
    // Tells getLastFolder which remembered folder is meant; the impulse-response slots ask for 1.
    constexpr int lastAudioFolder = 0;

    class FileLoadControl : public FaceControl
        , private juce::Button::Listener
        , private juce::ActionListener
    {
    public:
        FileLoadControl (FaceContext& c, const Faces::ControlRow& r, int t) : FaceControl (c, r, t), button (name())
        {
            context.getFace().addAndMakeVisible (button);
            button.setImage (context.getPicture (row), false);
            button.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            button.addListener (this);
        }

        juce::Component* getComponent() noexcept override { return &button; }
        HalvexFileBrowser* getBrowser() const noexcept { return browser.get(); }

        // Public, although the listener base is private, because FileLoads::answer calls it
        // directly.
        void actionListenerCallback (const juce::String& message) override
        {
            const auto answer = DialogResult::readBrowser (message);
            auto* player = dynamic_cast<SpoolixPlayer*> (&context.getModule());
            // A cancelled or unreadable answer, one of another kind, or a module that is no player
            // ends here, before anything has been changed.
            if (! answer.valid || ! answer.ok || answer.kind != "openFile" || player == nullptr)
                return;
            const juce::File file (answer.path);
            if (! file.existsAsFile())
                return;
            // Must be read before the load, which replaces the module's path; afterwards the old
            // text for the report would be lost.
            const auto old = text();
            const auto stored = Platform::toStoredPath (file);
            player->loadAudioFile (stored);
            context.changed();
            // One message carries both the text change and the new last folder, so the two are
            // reported together. The folder is the chosen file's parent, in stored form like the
            // file path itself.
            context.report (FaceTexts::textChange (FileLoads::word, name(), old, stored) + " setLastFolder path:"
                            + ActionMessage::escape (Platform::toStoredPath (file.getParentDirectory())));
        }

    private:
        void buttonClicked (juce::Button*) override
        {
            // Built at the first click and then kept, so the listener is registered once and later
            // clicks only move, refill and show the same window.
            if (browser == nullptr)
            {
                browser = std::make_unique<HalvexFileBrowser> ("Halvex Load File Browser", "LOAD", Platform::userMakerFolder(),
                                                               FileLoads::wildcard, 1, 2, 6, 3, 8, false, false, juce::String());
                browser->setParentIsModal (false);
                browser->addActionListener (this);
            }
            const auto loaded = Platform::fileFromStoredPath (text());
            // The folder is found in three stages: that of the loaded file if it still exists,
            // else the last audio folder, and below, the user folder if the result is not a
            // directory.
            const auto folder = loaded.existsAsFile() ? loaded.getParentDirectory() : context.getLastFolder (lastAudioFolder);
            if (auto* parent = context.getPopupParent())
                browser->centreAroundComponent (parent, 640, 480);
            browser->setCurrentFolder (folder.isDirectory() ? folder : Platform::userMakerFolder());
            // The tag is empty because this browser serves a single control and its answers need
            // no routing.
            browser->show ({});
            browser->toFront (true);
        }

        Halvex2StateKickButton button;
        std::unique_ptr<HalvexFileBrowser> browser;
    };
}

namespace FileLoads
{
    HalvexFileBrowser* browserOf (FaceControl& control)
    {
        return FaceControls::ofKind<FileLoadControl> (control, [] (FileLoadControl& c) { return c.getBrowser(); });
    }

    void answer (FaceControl& control, const juce::String& browserMessage)
    {
        if (auto* c = dynamic_cast<FileLoadControl*> (&control))
            c->actionListenerCallback (browserMessage);
    }
}

const FaceKind fileLoadKind { "fileLoad", FileLoads::word, false,
                              [] (FaceContext& c, const Faces::ControlRow& r, int t) -> std::unique_ptr<FaceControl> {
                                  return std::make_unique<FileLoadControl> (c, r, t);
                              },
                              nullptr, FaceKind::Binds::text };

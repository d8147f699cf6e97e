#pragma once

// The standalone program's shell: the application object, the main window
// with its one-item menu bar, and the device holder that plays the host.
//
// JUCE has its own standalone classes of these names inside its namespace;
// ours live in the global namespace and replace them entirely
// (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP), so the program keeps its
// properties under the platform layer's user data folder and never reads
// JUCE's default settings file.
//
// Message thread only; the audio thread reaches the processor through the
// holder's AudioProcessorPlayer.

#include "Gui/Editor/HalvexDeck_LookAndFeel.h"
#include "Gui/Standalone/InstanceNotice.h"
#include "Gui/Standalone/PendingWindowEvents.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The device holder: creates the processor, opens the devices, restores and
// saves the device and processor state ("audioDeviceState", "filterState").
class StandalonePluginHolder
{
public:
    // settings may be null (no state is read or written). An extra device
    // type (tests) is offered before the platform's own ones are made, and
    // preferredDeviceType is tried when no saved state names one.
    explicit StandalonePluginHolder (juce::PropertySet* settings,
                                     std::unique_ptr<juce::AudioIODeviceType> extraDeviceType = {},
                                     const juce::String& preferredDeviceType = {});
    ~StandalonePluginHolder();

    // Opens the modal "Audio Settings" dialog without a nested loop; the
    // device state is saved when it closes.
    void showAudioSettings();
    void saveDeviceState();
    void saveProcessorState();

    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player { false };

private:
    juce::PropertySet* settings;

    JUCE_DECLARE_NON_COPYABLE (StandalonePluginHolder)
};

// The main window: shows the processor's editor, sizes itself from the view
// settings and follows the editor's size requests.
class StandaloneFilterWindow : public juce::DocumentWindow
    , public juce::MenuBarModel
    , public juce::ApplicationCommandTarget
    , public juce::ActionListener
{
public:
    static constexpr int audioSettingsCommand = 0x30000;

    StandaloneFilterWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings,
                            juce::ApplicationCommandManager* commandManager);
    ~StandaloneFilterWindow() override;

    void resized() override;
    void closeButtonPressed() override;
    // The editor grows or shrinks the window about its centre, on its screen.
    void childBoundsChanged (juce::Component* child) override;

    juce::StringArray getMenuBarNames() override { return { "Preference" }; }
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int, int) override { }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    void actionListenerCallback (const juce::String& message) override;

    StandalonePluginHolder& getHolder() noexcept { return *pluginHolder; }
    // Out of the taskbar and above every other window, its open dialogs
    // above it (another start of the program on the same folders).
    void comeToFront();
    int getFrameExtraWidth() const noexcept { return frameExtraWidth; }
    int getFrameExtraHeight() const noexcept { return frameExtraHeight; }

    // Asks open dialogs to close, then quits (at once, or retried every
    // 500 ms while modal components are still open).
    static void requestQuit();

private:
    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::PropertySet* settings;
    juce::ApplicationCommandManager* commandManager;
    int width = 1080, height = 748, minWidth = 1080, minHeight = 748;
    int moduleListViewType = 1, macroParameterViewType = 4, viewSizeType = 1;
    double scale = 1.0;
    int viewSize[4] { 90, 100, 110, 120 };
    int frameExtraWidth = 0, frameExtraHeight = 0;
    int nativeFrameHeight = 0; // the native frame's part of frameExtraHeight
    double menuBarScale = 1.0;
    int barHeightGiven = 0; // the height the window gave its bar
    // The menu bar takes the editor's view scale: it is drawn scaled, so
    // its text and the menus it drops follow the view size as the editor's
    // own menus do.
    void scaleMenuBar (double viewScale);
    // The wanted bounds moved onto the screen the window is on, its native
    // frame included, as a window manager places a window that would leave
    // the screen (a larger one at the screen's top-left corner, where its
    // menu and title bar stay reachable). A bare X server places nothing.
    juce::Rectangle<int> onItsScreen (juce::Rectangle<int> wanted) const;

    JUCE_DECLARE_NON_COPYABLE (StandaloneFilterWindow)
};

class FerrocantoOneV2Application : public juce::JUCEApplication
{
public:
    FerrocantoOneV2Application();
    ~FerrocantoOneV2Application() override;

    const juce::String getApplicationName() override { return "FerrocantoDeck"; }
    const juce::String getApplicationVersion() override { return "1.1.8"; }
    // One instance per set of data folders, not per machine: a copy started
    // with its own folders (a test, a second setup) shares no file with the
    // player's running program. The instance lock is our own.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    // A second start on the same folders: the running window comes to the front.
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // Where the properties live: the platform's per-user data folder.
    static juce::PropertiesFile::Options propertiesOptions();
    // The name of the lock that the running instance holds.
    static juce::String instanceLockName();

private:
    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<juce::InterProcessLock> instanceLock;
    std::unique_ptr<InstanceNotice> instanceNotice;
    std::unique_ptr<juce::ApplicationProperties> appProperties;
    HalvexDeck_LookAndFeel lookAndFeel;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    // From the end of initialise to shutdown: no X event the window's own
    // set-up read off the connection is left waiting (a close request that
    // came in its first moments on screen among them).
    std::unique_ptr<PendingWindowEvents> pendingWindowEvents;
};

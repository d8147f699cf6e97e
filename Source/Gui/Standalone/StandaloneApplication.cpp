#include "Gui/Standalone/StandaloneApplication.h"

#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/ViewSettings.h"
#include "Gui/Standalone/WindowStacking.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Patch/XmlGuard.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    constexpr int quitRetryMs = 500;
    // How long a second start waits for the running copy to listen (it may
    // have started a moment before).
    constexpr int noticeWaitMs = 3000;

    // Retries a quit while dialogs are still closing; owns itself.
    class AsyncQuitRetrier : private juce::Timer
    {
    public:
        AsyncQuitRetrier() { startTimer (quitRetryMs); }

    private:
        void timerCallback() override
        {
            stopTimer();
            delete this;
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        }
    };
}

//==============================================================================
StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse,
                                                std::unique_ptr<juce::AudioIODeviceType> extraDeviceType,
                                                const juce::String& preferredDeviceType)
    : settings (settingsToUse)
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (::createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->setPlayConfigDetails (2, 2, 44100.0, 512);
    deviceManager.addAudioCallback (&player);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    // The stored device state through the XML guard, as every XML the
    // program reads.
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        const auto text = settings->getValue ("audioDeviceState");
        savedState = XmlGuard::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), XmlGuard::propertiesLimits);
    }

    if (extraDeviceType != nullptr)
        deviceManager.addAudioDeviceType (std::move (extraDeviceType));
    if (preferredDeviceType.isNotEmpty() && savedState == nullptr)
        deviceManager.setCurrentAudioDeviceType (preferredDeviceType, false);
    // Any failure opens the default device; with none the program runs
    // silent and the user can pick one under "Audio Settings".
    const auto error = deviceManager.initialise (2, 2, savedState.get(), true, {}, nullptr);
    juce::ignoreUnused (error);

    if (settings != nullptr)
    {
        juce::MemoryBlock state;
        if (state.fromBase64Encoding (settings->getValue ("filterState")) && state.getSize() > 0)
            processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    player.setProcessor (processor.get());
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    saveProcessorState();
    player.setProcessor (nullptr);
    processor.reset();
    saveDeviceState();
    deviceManager.removeAudioCallback (&player);
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
}

void StandalonePluginHolder::saveProcessorState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    settings->setValue ("filterState", state.toBase64Encoding());
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (settings))
        file->saveIfNeeded();
}

void StandalonePluginHolder::saveDeviceState()
{
    if (settings == nullptr)
        return;
    auto xml = deviceManager.createStateXml();
    settings->setValue ("audioDeviceState", xml.get());
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (settings))
        file->saveIfNeeded();
}

void StandalonePluginHolder::showAudioSettings()
{
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 2, 0, 2, true, false,
                                                                          false, false);
    selector->setSize (550, 550);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (selector.release());
    options.dialogTitle = TRANS ("Audio Settings");
    options.dialogBackgroundColour = juce::Colour (35, 35, 35);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // No nested loop: the dialog runs modally on the normal message loop
    // and the device state is stored when it goes away (also when a quit
    // request dismisses it).
    if (auto* dialog = options.launchAsync())
        juce::ModalComponentManager::getInstance()->attachCallback (
            dialog, juce::ModalCallbackFunction::create ([this] (int) { saveDeviceState(); }));
}

//==============================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour background,
                                                juce::PropertySet* settingsToUse,
                                                juce::ApplicationCommandManager* manager)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::allButtons, false),
      settings (settingsToUse),
      commandManager (manager)
{
    pluginHolder = std::make_unique<StandalonePluginHolder> (settings);

    setUsingNativeTitleBar (true);
    setMenuBar (this);

    if (auto* editor = pluginHolder->processor->createEditorIfNeeded())
    {
        setContentOwned (editor, true);
        if (auto* broadcaster = dynamic_cast<juce::ActionBroadcaster*> (editor))
            broadcaster->addActionListener (this);
    }

    // Size from the view settings (read only; the editor writes the file).
    ViewSettings view;
    view.read (ViewSettings::defaultFile(), true);
    width = view.own.width;
    height = view.own.height;
    moduleListViewType = view.own.moduleListViewType;
    macroParameterViewType = view.own.macroParameterViewType;
    viewSizeType = view.own.viewSizeType;
    for (int i = 0; i < 4; ++i)
        viewSize[i] = view.viewSizes[(size_t) i];
    scale = view.scaleForSelectedSize();

    const int base = EditorLayout::requiredHeight (moduleListViewType, macroParameterViewType);
    height = juce::jmax (height, EditorLayout::nearest (base * scale));

    // The frame the native window adds (0 under a bare X server, and with a
    // window manager until it has framed the window); whether it changed.
    const auto readNativeFrame = [this] {
        const auto before = std::make_pair (frameExtraWidth, nativeFrameHeight);
        if (auto* peer = getPeer())
            if (auto frame = peer->getFrameSizeIfPresent())
            {
                frameExtraWidth = frame->getLeftAndRight();
                nativeFrameHeight = frame->getTopAndBottom();
            }
        return before != std::make_pair (frameExtraWidth, nativeFrameHeight);
    };
    const auto sizeToFrameAndBar = [this, base] {
        scaleMenuBar (scale);
        setResizeLimits (EditorLayout::nearest (EditorLayout::unscaledWidth * scale) + frameExtraWidth,
                         EditorLayout::nearest (base * scale) + frameExtraHeight, ViewSettings::maximumExtent,
                         ViewSettings::maximumExtent);
    };

    // The window is made whole before it is shown. Once on screen it may be
    // moved (by the user, or a window manager placing it) before the program
    // has read that move; growing it then by the menu bar's height would
    // place it again from its old bounds and undo the move. So the native
    // window is made first, unmapped, and takes its bar, limits and saved
    // position there.
    setResizable (true, true);
    centreWithSize (width, height);
    addToDesktop();
    readNativeFrame();
    sizeToFrameAndBar();

    if (settings != nullptr)
    {
        const auto position = settings->getValue ("mainWindowPos");
        if (position.isNotEmpty())
            restoreWindowStateFromString (position);
    }

    setVisible (true);
    if (readNativeFrame())
        sizeToFrameAndBar();

    setWantsKeyboardFocus (true);
    if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    pluginHolder->player.setProcessor (nullptr);
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
    {
        pluginHolder->processor->editorBeingDeleted (editor);
        clearContentComponent();
    }
    pluginHolder.reset();
    setMenuBar (nullptr);
    if (settings != nullptr)
        settings->setValue ("mainWindowPos", getWindowStateAsString());
}

void StandaloneFilterWindow::comeToFront() { WindowStacking::raise (*this); }

void StandaloneFilterWindow::closeButtonPressed()
{
    requestQuit();
}

void StandaloneFilterWindow::requestQuit()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    if (modal->getNumModalComponents() == 0)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }
    modal->cancelAllModalComponents();
    new AsyncQuitRetrier();
}

juce::PopupMenu StandaloneFilterWindow::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    if (index == 0 && commandManager != nullptr)
        menu.addCommandItem (commandManager, audioSettingsCommand);
    return menu;
}

void StandaloneFilterWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (audioSettingsCommand);
}

void StandaloneFilterWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id == audioSettingsCommand)
        info.setInfo ("Audio Settings", {}, "Preference", 0);
}

bool StandaloneFilterWindow::perform (const InvocationInfo& info)
{
    if (info.commandID != audioSettingsCommand)
        return false;
    pluginHolder->showAudioSettings();
    return true;
}

void StandaloneFilterWindow::scaleMenuBar (double viewScale)
{
    menuBarScale = viewScale > 0.0 && std::isfinite (viewScale) ? viewScale : 1.0;
    const int barHeight = EditorLayout::nearest (getLookAndFeel().getDefaultMenuBarHeight() * menuBarScale);
    // The window takes a bar's height only with a new bar.
    if (barHeight != barHeightGiven || getMenuBarComponent() == nullptr)
    {
        setMenuBar (nullptr);
        setMenuBar (this, barHeight);
        barHeightGiven = barHeight;
    }
    frameExtraHeight = nativeFrameHeight + (getMenuBarComponent() != nullptr ? barHeight : 0);
    resized();
}

void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();
    // The bar gets the strip the window gives it, in its own unscaled units
    // under a scale: a menu it drops takes the scale of the bar.
    if (auto* bar = getMenuBarComponent())
    {
        const auto strip = bar->getBounds(); // as the window placed it, unscaled
        const auto s = (float) menuBarScale;
        bar->setTransform (juce::AffineTransform::scale (s));
        bar->setBounds (juce::roundToInt ((float) strip.getX() / s), juce::roundToInt ((float) strip.getY() / s),
                        juce::roundToInt ((float) strip.getWidth() / s), juce::roundToInt ((float) strip.getHeight() / s));
    }
}

void StandaloneFilterWindow::actionListenerCallback (const juce::String& message)
{
    if (! ActionMessage::isCommand (message, "sizeAndResizeLimitsChanged "))
        return;
    const auto values = ActionMessage::readKeys (message, { " width:", " height:", " minWidth:", " minHeight:" });
    const auto viewScale = (double) ActionMessage::toInt (values[2]) / EditorLayout::unscaledWidth;
    if (viewScale > 0.0)
        scaleMenuBar (viewScale);
    const auto clampExtent = [] (int v) { return juce::jlimit (1, ViewSettings::maximumExtent, v); };
    width = clampExtent (ActionMessage::toInt (values[0]));
    height = clampExtent (ActionMessage::toInt (values[1]));
    minWidth = clampExtent (ActionMessage::toInt (values[2]));
    minHeight = clampExtent (ActionMessage::toInt (values[3]));

    // The limits first, so the new size is not clipped by the old ones. They
    // may grow the window from its top-left corner: the new size is placed
    // from the bounds it had before.
    const auto before = getBounds();
    setResizeLimits (minWidth + frameExtraWidth, minHeight + frameExtraHeight, ViewSettings::maximumExtent,
                     ViewSettings::maximumExtent);
    // A report may repeat the size the window has (the view size already
    // chosen, a view type that keeps the height). The window's bounds may
    // not yet hold a move made meanwhile, and placing the window again from
    // them would undo it: an unchanged size on the screen leaves the window
    // where it is. A new view size grows or shrinks it about its centre.
    const int w = width + frameExtraWidth, h = height + frameExtraHeight;
    const auto wanted = before.getWidth() == w && before.getHeight() == h ? before : before.withSizeKeepingCentre (w, h);
    const auto placed = onItsScreen (wanted);
    if (placed != getBounds())
        setBounds (placed);
}

void StandaloneFilterWindow::childBoundsChanged (juce::Component* child)
{
    auto* content = getContentComponent();
    if (child == nullptr || child != content || ! isOnDesktop())
    {
        juce::DocumentWindow::childBoundsChanged (child);
        return;
    }
    // The editor takes a new minimum as its size at once (a view size, a
    // view type), before it reports it: JUCE would grow the window from its
    // top-left corner, off the screen at a large view size.
    const auto border = getContentComponentBorder();
    const int w = content->getWidth() + border.getLeftAndRight(), h = content->getHeight() + border.getTopAndBottom();
    if (w != getWidth() || h != getHeight())
        setBounds (onItsScreen (getBounds().withSizeKeepingCentre (w, h)));
}

juce::Rectangle<int> StandaloneFilterWindow::onItsScreen (juce::Rectangle<int> wanted) const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return wanted;
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const auto area = frame.subtractedFrom (display->userArea);
    return wanted.withPosition (
        juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - wanted.getWidth()), wanted.getX()),
        juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - wanted.getHeight()), wanted.getY()));
}

//==============================================================================
FerrocantoOneV2Application::FerrocantoOneV2Application() = default;

FerrocantoOneV2Application::~FerrocantoOneV2Application()
{
    instanceNotice.reset();
    pendingWindowEvents.reset();
    mainWindow.reset();
    appProperties.reset();
}

juce::PropertiesFile::Options FerrocantoOneV2Application::propertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "FerrocantoDeck";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    // An absolute folder: the platform's per-user data root, not a visible
    // folder in the home directory.
    options.folderName = Platform::userApplicationDataDirectory().getChildFile ("Halvex").getFullPathName();
    return options;
}

juce::String FerrocantoOneV2Application::instanceLockName()
{
    const auto folders = Platform::userApplicationDataDirectory().getFullPathName() + "\n"
                         + Platform::userDocumentsDirectory().getFullPathName();
    return "FerrocantoDeck_" + juce::String::toHexString (folders.hashCode64());
}

void FerrocantoOneV2Application::initialise (const juce::String&)
{
    instanceLock = std::make_unique<juce::InterProcessLock> (instanceLockName());
    if (! instanceLock->enter (0))
    {
        // The same folders are in use by a running instance: it shows its
        // window, this start ends.
        instanceLock.reset();
        InstanceNotice::tell (instanceLockName(), getCommandLineParameters(), noticeWaitMs);
        quit();
        return;
    }
    // Heard from here on; a notice is handled once the loop runs (after the
    // window below exists).
    instanceNotice = std::make_unique<InstanceNotice> (instanceLockName(), [] (const juce::String& commandLine) {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->anotherInstanceStarted (commandLine);
    });

    // JUCE's properties reader parses the file itself, one call deeper per
    // level of nesting: the guard reads it first and sets a file that fails
    // aside. One that fails and cannot be moved is not opened at all: the
    // program then runs with its defaults and stores nothing.
    const auto options = propertiesOptions();
    const bool propertiesReadable = XmlGuard::checkStartFile (options.getDefaultFile(), XmlGuard::propertiesLimits);
    appProperties = std::make_unique<juce::ApplicationProperties>();
    appProperties->setStorageParameters (options);

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    mainWindow = std::make_unique<StandaloneFilterWindow> ("Ferrocanto Deck", juce::Colour (18, 16, 17),
                                                           propertiesReadable ? appProperties->getUserSettings() : nullptr,
                                                           &commandManager);
    commandManager.setFirstCommandTarget (mainWindow.get());
    commandManager.registerAllCommandsForTarget (this);
    commandManager.registerAllCommandsForTarget (mainWindow.get());
    mainWindow->menuItemsChanged();
    pendingWindowEvents = std::make_unique<PendingWindowEvents> (*mainWindow);
}

void FerrocantoOneV2Application::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
        mainWindow->comeToFront();
}

void FerrocantoOneV2Application::shutdown()
{
    instanceNotice.reset();
    pendingWindowEvents.reset();
    mainWindow.reset();
    appProperties.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    instanceLock.reset();
}

void FerrocantoOneV2Application::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        StandaloneFilterWindow::requestQuit();
    else
        quit();
}

// The standalone wrapper's entry point asks for our application object.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    return new FerrocantoOneV2Application();
}

// The editor's construction and lifetime: building and wiring its parts,
// the macro panel's wiring, the view settings and preset folders, the
// 50 ms update and the processor's editor factory. The other concerns
// live beside it in PluginEditor<Concern>.cpp.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/PluginEditorParts.h"
#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/FactoryPresetCopy.h"
#include "Platform/PlatformDisplay.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Patch/XmlGuard.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

using namespace PluginEditorParts;

namespace
{
    constexpr int timerIntervalMs = 50;
    constexpr juce::uint32 tooltipRestMs = 3000;
}

//==============================================================================
// The overlay that blocks parts of the editor while live-edit mode is open.
class FerrocantoOneV2PluginAudioProcessorEditor::DummyDisabler : public juce::Component
{
public:
    explicit DummyDisabler (const juce::String& name) : juce::Component (name) { }
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::black);
        g.setOpacity (0.75f);
        g.fillRect (getLocalBounds());
    }
};

juce::File& FerrocantoOneV2PluginAudioProcessorEditor::settingsFileOverride()
{
    static juce::File file;
    return file;
}

juce::File FerrocantoOneV2PluginAudioProcessorEditor::settingsFile()
{
    return settingsFileOverride() != juce::File() ? settingsFileOverride() : ViewSettings::defaultFile();
}

//==============================================================================
FerrocantoOneV2PluginAudioProcessorEditor::FerrocantoOneV2PluginAudioProcessorEditor (Processor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      standalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      updateTick (*this, timerIntervalMs, [this] { timerCallback(); })
{
    // The tooltip window comes with the pointer's moves over the editor.
    pointerWatch.moved = [this] {
        lastPointerMoveMs = juce::Time::getMillisecondCounter();
        if (tooltipWindow == nullptr)
            tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
    };
    addMouseListener (&pointerWatch, true);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    // paint fills every pixel: nothing behind the editor needs drawing.
    setOpaque (true);

    // The floor.
    auto& controller = *processor.floorController;
    floorParts = EditorFloorSeam::create (controller, *this);
    addAndMakeVisible (*floorParts.floor);
    controller.setAutoScrollZoneA (floorParts.autoScrollZoneA);
    controller.setAutoScrollZoneB (floorParts.autoScrollZoneB);
    controller.setView (floorParts.floorView, &macroNames, nullptr);
    controller.setAddModuleMenu (&addModuleMenu);
    controller.setEditor (this);
    controller.setAlertFactory (HalvexAlertComponent::factory());

    // The top bar.
    topBar = std::make_unique<GlobalComponent> ("", processor);
    addAndMakeVisible (*topBar);
    for (auto* b : std::initializer_list<juce::Button*> {
             &topBar->power, &topBar->fileButton, &topBar->previousPreset, &topBar->nextPreset, &topBar->undoButton,
             &topBar->redoButton, &topBar->tapTempo, &topBar->bpmSync, &topBar->inputChannel, &topBar->limiterOn,
             &topBar->aboutButton, &topBar->tunerButton })
        b->addListener (this);
    for (auto* b : { &topBar->power, &topBar->bpmSync, &topBar->limiterOn })
        b->addActionListener (this);
    for (auto* k : { &topBar->inputVolume, &topBar->outputVolume })
    {
        k->addListener (this);
        k->addActionListener (this);
    }
    topBar->presetMenu.addListener (this);
    topBar->bpmField.addListener (this);

    // The module browser and the trash target.
    addAndMakeVisible (*floorParts.moduleList);
    addChildComponent (*floorParts.trash);

    // The overwrite question (the preset save browser comes with its first
    // use: a file browser watches its folder and the pointer all along).
    questionAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 1, 3, false);
    questionAlert->setParentIsModal (false);
    questionAlert->addActionListener (this);

    // The macro panel.
    macroPanel = std::make_unique<LiveSwitchComponent> ("liveSwitchComponent_");
    addChildComponent (*macroPanel);
    wireMacroPanel();

    // The live-edit overlays.
    const char* overlayNames[] = { "dummyDisablerGlobal_", "dummyDisablerFloor_", "dummyDisablerFxList_" };
    for (size_t i = 0; i < overlays.size(); ++i)
    {
        overlays[i] = std::make_unique<DummyDisabler> (overlayNames[i]);
        addChildComponent (*overlays[i]);
    }

    // Above everything, and never in the way of the mouse.
    popupLayer.setInterceptsMouseClicks (false, false);
    popupLayer.setAlwaysOnTop (true);
    addAndMakeVisible (popupLayer);

    readSettings();
    macroPanel->setRowsSwapped (settings.own.macroParameterRowType != 1);
    macroPanel->getSwapRowButton()->setToggleState (settings.own.macroParameterRowType != 1,
                                                    juce::dontSendNotification);
    copyDefaultPresets();
    if (floorParts.buildModuleLists)
        floorParts.buildModuleLists();

    // Size and limits (the stored size is taken first: every layout
    // overwrites it with the editor's current size).
    const int storedWidth = settings.own.width, storedHeight = settings.own.height;
    const double scale = settings.viewScale;
    const int minW = EditorLayout::nearest (EditorLayout::unscaledWidth * scale);
    const int minH = EditorLayout::nearest (getRequiredHeight() * scale);
    setResizable (true, true);
    setResizeLimits (minW, minH, ViewSettings::maximumExtent, standalone ? ViewSettings::maximumExtent : minH);
    setSize (juce::jlimit (minW, ViewSettings::maximumExtent, storedWidth),
             standalone ? juce::jlimit (minH, ViewSettings::maximumExtent, storedHeight) : minH);

    refreshAllFromProcessor();
    controller.loadView();
    applyViewScale ((float) scale);
    ensureMainPresetFolder();
    lastHostTempo = 0.0f;
    // The scene changes to show are looked for in the update below.
    controller.setLiveSwitchPolledElsewhere (true);
    updateTick.start();
}

FerrocantoOneV2PluginAudioProcessorEditor::~FerrocantoOneV2PluginAudioProcessorEditor()
{
    if (isLiveEditOn())
        actionListenerCallback ("Halvex2StateLiveEditButton closeLiveEditMode");

    updateTick.stop();
    processor.floorController->setLiveSwitchPolledElsewhere (false);
    removeMouseListener (&pointerWatch);
    tooltipWindow.reset();
    writeSettings();

    auto& controller = *processor.floorController;
    controller.setEditor (nullptr);
    controller.setAddModuleMenu (nullptr);
    controller.setAutoScrollZoneA (nullptr);
    controller.setAutoScrollZoneB (nullptr);
    controller.setView (nullptr, nullptr, nullptr);
    controller.setAlertFactory ({});

    topBar.reset();
    floorParts = {};
    presetSaveBrowser.reset();
    questionAlert.reset();
    messageAlert.reset();
    sizeWindow.reset();
    midiBrowser.reset();
    macroPanel.reset();
    for (auto& o : overlays)
        o.reset();
    aboutBox.reset();
    if (aboutDragger != nullptr && aboutDragger->isCurrentlyModal (false))
        aboutDragger->exitModalState (0);
    aboutDragger.reset();

    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void FerrocantoOneV2PluginAudioProcessorEditor::wireMacroPanel()
{
    auto& panel = *macroPanel;
    auto& controller = *processor.floorController;

    for (int i = 0; i < 3; ++i)
    {
        auto* radio = panel.getModeRadioButton (i);
        radio->setName ("MacroSwitchType");
        radio->addActionListener (&controller);
        radio->addListener (this);
    }
    for (int i = 0; i < 8; ++i)
    {
        auto* live = panel.getLiveSwitchButton (i);
        live->setName (Processor::getMidiSlotName (i));
        live->setSlotIndex (i);
        live->addActionListener (&controller);
        live->addListener (this);
        live->getNameLabel()->setName (processor.getTextName (i));
        live->getNameLabel()->addListener (this);

        auto* toggle = panel.getToggleSwitchButton (i);
        toggle->setName ("MacroToggle" + juce::String (i + 1));
        toggle->addActionListener (&controller);
        toggle->addListener (this);
        toggle->setMouseHelper (this);
        toggle->getNameLabel()->setName (processor.getTextName (8 + i));
        toggle->getNameLabel()->addListener (this);
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* knob = panel.getExpressionKnob (i);
        knob->setName ("MacroParameter" + juce::String (i + 1));
        knob->addActionListener (&controller);
        knob->addListener (this);
        knob->setMouseHelper (this);
        panel.getExpressionLabel (i)->setName (processor.getTextName (16 + i));
        panel.getExpressionLabel (i)->addListener (this);
    }
    for (auto* b : std::initializer_list<juce::Button*> { panel.getEditLiveSwitchButton(), panel.getSwapRowButton(),
                                                          panel.getLockMidiAddressButton(),
                                                          panel.getSaveMidiSettingButton(),
                                                          panel.getLoadMidiSettingButton(),
                                                          panel.getClearMidiSettingButton() })
        b->addListener (this);

    auto& grid = *panel.getMidiEditor();
    for (const auto& family : gridRowFamilies)
        for (int row = 0; row < family.rows; ++row)
        {
            const auto slotName = Processor::getMidiSlotName (family.firstSlot + row);
            for (auto getter : { family.type, family.channel, family.number })
                if (auto* box = (grid.*getter) (row))
                {
                    box->setName (slotName);
                    box->addListener (this);
                }
            for (auto getter : { family.learn, family.clear })
                if (auto* b = (grid.*getter) (row))
                {
                    b->setName (slotName);
                    b->addListener (this);
                }
            if (family.firstSlot < 28)
                if (auto* label = (grid.*family.label) (row))
                {
                    label->setName (processor.getTextName (family.firstSlot + row));
                    label->addListener (this);
                }
        }
    for (auto* box : { grid.getInputChannelCombo(), grid.getPcTypeCombo(), grid.getProgramPerBankCombo(),
                       grid.getAutoPresetChangeCombo() })
        box->addListener (this);
    grid.getTotalBankLabel()->addListener (this);
}

//==============================================================================
// Settings, presets folders.

void FerrocantoOneV2PluginAudioProcessorEditor::readSettings()
{
    settings.read (settingsFile(), standalone);
}

void FerrocantoOneV2PluginAudioProcessorEditor::writeSettings()
{
    settings.write (settingsFile(), standalone);
}

void FerrocantoOneV2PluginAudioProcessorEditor::copyDefaultPresets()
{
    const auto factoryRoot = Platform::defaultPresetFolder().getChildFile ("FerrocantoDeck");
    // Each folder's flag reaches the file as soon as the folder is complete.
    FactoryPresetCopy::copyAll (factoryRoot, Platform::presetRootFolder(), settings.presetCopied,
                                [this] (int) { writeSettings(); });
}

void FerrocantoOneV2PluginAudioProcessorEditor::ensureMainPresetFolder()
{
    const auto main = Platform::mainPresetFolder();
    if (! main.isDirectory())
        main.createDirectory();
}

//==============================================================================
void FerrocantoOneV2PluginAudioProcessorEditor::reportLoad (int modulesKeptAside, int entriesSkipped)
{
    // Shown by the timer with the processor's own load report.
    processor.modulesKeptAside.fetch_add (modulesKeptAside);
    processor.entriesSkipped.fetch_add (entriesSkipped);
}

void FerrocantoOneV2PluginAudioProcessorEditor::timerCallback()
{
    auto& bar = *topBar;

    // A tooltip window watches the pointer all the time it lives (two polls
    // of the window system a few times a second): it goes a while after the
    // pointer came to rest with no tip shown, and comes back with a move.
    if (tooltipWindow != nullptr && ! tooltipWindow->isVisible()
        && juce::Time::getMillisecondCounter() - lastPointerMoveMs > tooltipRestMs)
        tooltipWindow.reset();

    // A window above the editor closed (a menu, a drag image) or a drag
    // ended: some window systems send no exposure for what lay under them,
    // so the editor paints itself once.
    const int menus = juce::Desktop::getInstance().getNumComponents();
    const int drags = juce::Desktop::getInstance().getNumDraggingMouseSources();
    if (menus < menusLastSeen || drags < dragsLastSeen)
        repaint();
    menusLastSeen = menus;
    dragsLastSeen = drags;

    if (processor.presetTooNew.exchange (false, std::memory_order_acquire))
        showMessageAlert ("The preset/project cannot be read by this version of Ferrocanto Deck.\nPlease use "
                          "Ferrocanto Deck Ver."
                          + processor.refusedDeviceVersion + " or above.");
    // A settings file that failed the XML guard at start was set aside:
    // said once, by the first editor on screen. (Not isShowing: on X11 it
    // asks the server whether the window is minimised, a round trip every
    // tick of an idle editor.)
    const auto inAShownWindow = [this] {
        for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return getPeer() != nullptr;
    };
    if (inAShownWindow())
        if (const auto notice = XmlGuard::takeSetAsideNotice(); notice.isNotEmpty())
            showMessageAlert (notice);
    {
        juce::StringArray notes;
        if (const int kept = processor.modulesKeptAside.exchange (0))
            notes.add ("The preset/project holds more modules than Ferrocanto Deck loads at once (at most "
                       + juce::String (FloorModel::maxModulesPerLoad) + ").\n" + juce::String (kept)
                       + " of them are kept, silent, as \"Not Available\" modules.");
        if (const int skipped = processor.entriesSkipped.exchange (0))
            notes.add ("The preset/project holds " + juce::String (skipped)
                       + (skipped == 1 ? " entry that names no module. It is" : " entries that name no module. They are")
                       + " left out and not saved again.");
        if (! notes.isEmpty())
            showMessageAlert (notes.joinIntoString ("\n\n"));
    }

    if (processor.tunerChanged.exchange (false))
        if (bar.tunerButton.getToggleState() != processor.isTunerOn())
        {
            bar.tunerButton.setToggleState (processor.isTunerOn(), juce::dontSendNotification);
            bar.showTuner (processor.isTunerOn());
        }

    const auto& mapper = processor.getMidiMapper();
    if (mapper.getTapCounter() < MidiMapper::tapIdleMs && ! bar.bpmField.isBeingEdited())
    {
        const auto text = juce::String (mapper.getLastTappedTempo());
        if (bar.bpmField.getText() != text)
            bar.bpmField.setText (text, juce::dontSendNotification);
    }
    if (processor.tapTempoPairPending.exchange (false))
        actionListenerCallback ("LabelNumber paramName:BPM oldValue:" + juce::String (mapper.getTapTempoBefore())
                                + " curValue:" + juce::String (mapper.getTapTempoAfter()));

    bar.inputMeterL.setFrameFromProportion (processor.inputLevelLeft.load());
    bar.inputMeterR.setFrameFromProportion (processor.inputLevelRight.load());
    bar.outputMeterL.setFrameFromProportion (processor.outputLevelLeft.load());
    bar.outputMeterR.setFrameFromProportion (processor.outputLevelRight.load());

    const float tempo = processor.hostTempo.load();
    if (tempo != lastHostTempo)
    {
        lastHostTempo = tempo;
        bar.hostTempoLabel.setText (tempoText (tempo), juce::dontSendNotification);
    }
    bar.limiterLed.setFrameFromProportion (processor.isLimiterOn() ? 1.0f : 0.0f);

    macroPanel->setEnabled (! mapper.isLearnActive());

    if (processor.parametersChanged.exchange (false))
        refreshAllFromProcessor();
    if (processor.historyChanged.exchange (false))
        updateUndoRedoButtons();
    if (processor.floorController->macroViewsDirty.exchange (false))
        processor.floorController->refreshMacroViews();
    processor.floorController->pollLiveSwitchUi();
}

// The processor's editor is made on the editor's side, so that the processor
// includes nothing of the editor and runs without it.
juce::AudioProcessorEditor* FerrocantoOneV2PluginAudioProcessor::createEditor()
{
    // In a host: the X connection given back while no editor was open is
    // taken again, and a server that goes away no longer ends the host.
    if (isPluginWrapper (wrapperType))
        Platform::openDisplayForEditor();
    return new FerrocantoOneV2PluginAudioProcessorEditor (*this);
}

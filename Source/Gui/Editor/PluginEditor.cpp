/*
 * Builds the editor window and keeps it in step with the processor in both directions. Widget
 * callbacks write parameters, names and MIDI mappings to the processor and describe the gesture in
 * a text message, which actionListenerCallback sorts and the recorders turn into XML history
 * entries. Undo and redo hand such an entry to replay, which restores its old or new side. A
 * periodic tick carries the processor's flags, meter levels and tempo back to the widgets.
 * Children are laid out in unscaled units and enlarged by a transform of their own, so
 * settings.viewScale must be set before any layout that relies on it.
 */
#include "Gui/Editor/PluginEditor.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/DialogResult.h"
#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/FactoryPresetCopy.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Platform/PlatformDisplay.h"
#include "Platform/PlatformOpen.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Edit/FloorHistoryReplay.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Patch/XmlGuard.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

namespace
{
    // At 50 ms the editor polls the processor about 20 times a second, so a flag raised there
    // shows up after one tick at the latest.
    constexpr int timerIntervalMs = 50;
    // Held as juce::uint32 because it is compared with the difference of two millisecond counters:
    // unsigned subtraction still gives the right span when the counter wraps round to zero.
    constexpr juce::uint32 tooltipRestMs = 3000;

    // Every module in floor order: floor 0 first, then the container lines
    // in the floor table's order.
    template <typename Fn>
    void forEachModuleInFloorOrder (FloorModel* model, Fn&& fn)
    {
        // Without a model the callback is not called at all, so a snapshot made through this walk
        // simply holds no modules.
        if (model == nullptr)
            return;
        // History snapshots store one FILTER element for each visited module, without its
        // position. applyFilterChildren pairs them again by walking in this same order, so a
        // change of order here would put stored states into the wrong modules. Null floors and
        // null modules are passed over on both sides.
        for (int f = 0; f < model->getNumFloors(); ++f)
            if (auto* floor = model->getFloor (f))
                for (int c = 0; c < floor->getNumModules(); ++c)
                    if (auto* module = model->getModule (f, c))
                        fn (f, c, *module);
    }

    // Makes one property element, the form in which the history entries keep a single value: for
    // the input channel, a Value element with property "InputChannel", type "number" and text "2".
    // The parent owns the element; the returned pointer is there for callers that want to add to
    // it.
    juce::XmlElement* addProperty (juce::XmlElement& parent, const char* tag, const juce::String& name,
                                   const juce::String& type, const juce::String& text)
    {
        auto* e = parent.createNewChildElement (tag);
        e->setAttribute ("property", name);
        e->setAttribute ("type", type);
        e->addTextElement (text);
        return e;
    }

    // The MIDI settings as a MIDI setting change records them on one side
    // (tag OldProperties or NewProperties): the setting file's path and every
    // MIDI property.
    void addMidiSettings (juce::XmlElement& entry, const char* tag, FerrocantoOneV2PluginAudioProcessor& processor)
    {
        // The path is written before the MIDI properties, so it is the first child of this side,
        // and the first child is where replay starts restoring. The caller must call this once
        // before and once after its change, with the old and the new tag.
        auto* side = entry.createNewChildElement (tag);
        addProperty (*side, "Text", "MidiSettingFilePath", "text", processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath));
        side->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    }

    // Writes a tempo without decimals where two decimals would show nothing but zeros. 120.004 is
    // 0.004 away from 120 and becomes "120", while 119.5 is 0.5 away and becomes "119.50".
    juce::String tempoText (float tempo)
    {
        const float whole = std::round (tempo);
        if (std::abs (tempo - whole) >= 0.005f)
            return juce::String (tempo, 2);
        return juce::String ((int) whole);
    }

    // The grid's row families: their first MIDI slot, row count and controls.
    using ComboGetter = ComboBoxCustom* (MidiEditorComponent::*) (int);
    using ButtonGetter = juce::Button* (MidiEditorComponent::*) (int);
    // One entry describes a block of grid rows through pointers to member functions, so that
    // wiring, change detection and read-back can each be one loop over the table instead of one
    // loop for each kind of row. Each getter takes the row within its family, not the MIDI slot.
    struct RowFamily
    {
        // A row's MIDI slot is firstSlot + row: row 1 of the expression knob family, which starts
        // at 16, is slot 17.
        int firstSlot, rows;
        ComboGetter type, channel, number;
        ButtonGetter learn, clear;
        juce::Label* (MidiEditorComponent::*label) (int);
    };

    using G = MidiEditorComponent;
    // Slots 18 to 27 belong to no row of this table. gridChanged therefore leaves their mappings
    // as they are, and no combo or button of the grid is named after them here.
    const RowFamily gridRowFamilies[] = {
        { 0, 8, &G::getLiveSwitchTypeCombo, &G::getLiveSwitchChannelCombo, &G::getLiveSwitchNumberCombo,
          &G::getLiveSwitchLearnButton, &G::getLiveSwitchClearButton, &G::getLiveSwitchLabel },
        { 8, 8, &G::getToggleSwitchTypeCombo, &G::getToggleSwitchChannelCombo, &G::getToggleSwitchNumberCombo,
          &G::getToggleSwitchLearnButton, &G::getToggleSwitchClearButton, &G::getToggleSwitchLabel },
        { 16, 2, &G::getExpressionKnobTypeCombo, &G::getExpressionKnobChannelCombo, &G::getExpressionKnobNumberCombo,
          &G::getExpressionKnobLearnButton, &G::getExpressionKnobClearButton, &G::getExpressionKnobLabel },
        { 28, 4, &G::getOtherTypeCombo, &G::getOtherChannelCombo, &G::getOtherNumberCombo, &G::getOtherLearnButton,
          &G::getOtherClearButton, &G::getOtherLabel },
    };

    // A slot's number in a NUM. combo: the item of that number, or nothing
    // selected for "none" (above 127).
    void showMappingNumber (ComboBoxCustom& box, int number)
    {
        // The item index is used as the MIDI number, so the combo must hold its 128 numbers in
        // order from 0. Nothing is notified, because comboBoxCustomChanged would take the update
        // for an edit by the user and send a grid change. The value stored for "none" is 128, as
        // gridChanged writes it.
        if (number >= 0 && number <= 127)
            box.setSelectedItemIndex (number, juce::dontSendNotification);
        else
            box.setSelectedId (0, juce::dontSendNotification);
    }

    // Names typed into labels come back through history text: keep them to
    // one line, so the message keys that follow can always be found.
    juce::String oneLine (const juce::String& text)
    {
        // The characters are replaced one for one, which is why the second string has two spaces:
        // a carriage return and a line feed each become one space, and the text keeps its length.
        return text.replaceCharacters ("\r\n", "  ");
    }
}

//==============================================================================
// The overlay that blocks parts of the editor while live-edit mode is open.
class FerrocantoOneV2PluginAudioProcessorEditor::DummyDisabler : public juce::Component
{
public:
    // There is no mouse code here. A visible JUCE component takes the clicks that fall on it by
    // default, and that alone keeps them from the parts underneath; hiding the overlay gives them
    // back.
    explicit DummyDisabler (const juce::String& name) : juce::Component (name) { }
    void paint (juce::Graphics& g) override
    {
        // setOpacity changes the alpha of the current colour, so it has to come after setColour,
        // which would put full opacity back. What lies below shows through at a quarter of its
        // strength.
        g.setColour (juce::Colours::black);
        g.setOpacity (0.75f);
        g.fillRect (getLocalBounds());
    }
};

// The function-local static is one object for the whole process, shared by all its editors, and it
// is returned by reference so that a caller can assign to it. An empty File means that no override
// is set.
juce::File& FerrocantoOneV2PluginAudioProcessorEditor::settingsFileOverride()
{
    static juce::File file;
    return file;
}

// Reading and writing both ask here, so they meet in the same file as long as the override is not
// changed while an editor is open. A change in between would make the editor write to another file
// than the one it read.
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
        // The time stamp is what timerCallback measures the pointer's rest from. The window is
        // made again after the tick has dropped it, and shows a tip after the pointer has stayed
        // over a component for 700 ms.
        lastPointerMoveMs = juce::Time::getMillisecondCounter();
        if (tooltipWindow == nullptr)
            tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
    };
    // The second argument asks for the events of nested children as well. Without it a move over a
    // knob or button would not count as a move, and the tooltip window would not come back there.
    addMouseListener (&pointerWatch, true);
    // Being the default too, the look-and-feel also reaches windows that are not children of the
    // editor, such as menus and tooltips. Both settings hold a plain pointer to a member, so the
    // destructor has to take them back.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    // paint fills every pixel: nothing behind the editor needs drawing.
    setOpaque (true);

    // The floor.
    auto& controller = *processor.floorController;
    // Child order is also stacking order: the floor goes in first and lies lowest, then the top
    // bar, the module list, the trash target, the macro panel and the overlays.
    floorParts = EditorFloorSeam::create (controller, *this);
    addAndMakeVisible (*floorParts.floor);
    controller.setAutoScrollZoneA (floorParts.autoScrollZoneA);
    controller.setAutoScrollZoneB (floorParts.autoScrollZoneB);
    // The controller is given the address of macroNames, not a finished list. updateMacroPanel
    // refills the same array later, and the destructor withdraws the pointer before the array
    // goes.
    controller.setView (floorParts.floorView, &macroNames, nullptr);
    controller.setAddModuleMenu (&addModuleMenu);
    controller.setEditor (this);
    controller.setAlertFactory (HalvexAlertComponent::factory());

    // The top bar.
    topBar = std::make_unique<GlobalComponent> ("", processor);
    addAndMakeVisible (*topBar);
    // These buttons are told apart by their address in buttonClicked, so they need no names. A
    // button missing from this list would react to the mouse but change nothing.
    for (auto* b : std::initializer_list<juce::Button*> {
             &topBar->power, &topBar->fileButton, &topBar->previousPreset, &topBar->nextPreset, &topBar->undoButton,
             &topBar->redoButton, &topBar->tapTempo, &topBar->bpmSync, &topBar->inputChannel, &topBar->limiterOn,
             &topBar->aboutButton, &topBar->tunerButton })
        b->addListener (this);
    // The switches and volume knobs are heard in two ways. buttonClicked and sliderValueChanged
    // write the parameter, while their action messages arrive in actionListenerCallback, which
    // makes the history entry.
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
    // Added without being made visible; showTrashTarget and hideTrashTarget switch it.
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
    // The index is fixed by use: 0 covers the top bar, 1 the floor and 2 the module list, and
    // resized and liveEditMode rely on that. They are added after those parts so that they lie
    // above them once shown.
    for (size_t i = 0; i < overlays.size(); ++i)
    {
        overlays[i] = std::make_unique<DummyDisabler> (overlayNames[i]);
        addChildComponent (*overlays[i]);
    }

    // Above everything, and never in the way of the mouse.
    popupLayer.setInterceptsMouseClicks (false, false);
    // This layer holds the bubbles that childrenChanged moves out of the editor. It covers the
    // whole window, so without the line above it would swallow every click meant for the widgets.
    popupLayer.setAlwaysOnTop (true);
    addAndMakeVisible (popupLayer);

    // Everything below depends on the stored values: the row order, the flags of the preset
    // folders already copied, the view types that decide the required height, and the window size
    // with its scale.
    readSettings();
    // Row type 1 is the normal order and 2 the swapped one, as buttonClicked stores them; any
    // value other than 1 counts as swapped. The button is set without notification, so its click
    // handler does not store the type a second time.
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
    // The limits are in window pixels, so the unscaled measures are multiplied by the scale first:
    // at a scale of 2 the minimum width is twice EditorLayout::unscaledWidth.
    const int minW = EditorLayout::nearest (EditorLayout::unscaledWidth * scale);
    const int minH = EditorLayout::nearest (getRequiredHeight() * scale);
    setResizable (true, true);
    // In a host the maximum height equals the minimum, so the window can be made wider but not
    // taller. The standalone window may grow in both directions, and resized then centres the
    // content.
    setResizeLimits (minW, minH, ViewSettings::maximumExtent, standalone ? ViewSettings::maximumExtent : minH);
    // A stored size outside the limits is pulled back to them, so a first start with width 0 opens
    // at minW. In a host the stored height is not used: the view types and the scale alone decide
    // it.
    setSize (juce::jlimit (minW, ViewSettings::maximumExtent, storedWidth),
             standalone ? juce::jlimit (minH, ViewSettings::maximumExtent, storedHeight) : minH);

    // Comes after setSize, so the widgets already have their bounds, and before loadView, so that
    // macroNames is filled by the time the floor builds its view.
    refreshAllFromProcessor();
    controller.loadView();
    // The layout done by setSize used the stored scale but the children had no transform yet. This
    // gives each of them its transform and lays out once more.
    applyViewScale ((float) scale);
    ensureMainPresetFolder();
    // With 0 as the remembered tempo, the first tick that finds any other host tempo writes it to
    // the label.
    lastHostTempo = 0.0f;
    // The scene changes to show are looked for in the update below.
    controller.setLiveSwitchPolledElsewhere (true);
    // Started last, because timerCallback uses the top bar, the macro panel and the controller
    // without checking that they exist.
    updateTick.start();
}

FerrocantoOneV2PluginAudioProcessorEditor::~FerrocantoOneV2PluginAudioProcessorEditor()
{
    // Live edit is closed through the usual message while all panels still exist. That way the
    // closing history entry is written and the processor leaves the mode, neither of which would
    // happen if the panels were simply deleted.
    if (isLiveEditOn())
        actionListenerCallback ("Halvex2StateLiveEditButton closeLiveEditMode");

    // No tick may arrive from here on: timerCallback uses widgets that are deleted below.
    updateTick.stop();
    processor.floorController->setLiveSwitchPolledElsewhere (false);
    removeMouseListener (&pointerWatch);
    tooltipWindow.reset();
    // Writes the size and view types as the last layout and menu choices left them. The widgets
    // hold nothing the settings need, so this could not gain anything from waiting longer.
    writeSettings();

    auto& controller = *processor.floorController;
    // The controller belongs to the processor and outlives this editor. Each pointer the
    // constructor gave it is taken back before the object behind it is deleted; one left in place
    // would be used by the next floor operation.
    controller.setEditor (nullptr);
    controller.setAddModuleMenu (nullptr);
    controller.setAutoScrollZoneA (nullptr);
    controller.setAutoScrollZoneB (nullptr);
    controller.setView (nullptr, nullptr, nullptr);
    controller.setAlertFactory ({});

    // The components are deleted by hand, ahead of the members' own destruction, so that they are
    // gone when the look-and-feel is withdrawn below.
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
    // The modal state has to be left before the component is deleted. The about box can still be
    // open when the host closes the editor.
    if (aboutDragger != nullptr && aboutDragger->isCurrentlyModal (false))
        aboutDragger->exitModalState (0);
    aboutDragger.reset();

    // A file or input menu may still be on screen. Its callback holds a SafePointer to the editor
    // and does nothing once the editor is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
    // The default is reset only if it is still this editor's. With two editors open, the one
    // opened later has made its own look-and-feel the default, and clearing that would strip it
    // from a window still in use.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Gives the macro panel's widgets their names and listeners. The names are more than labels:
// buttonClicked and labelTextChanged find the MIDI slot or the text by comparing them, and
// messages carry them as paramName. A widget left without its name here would be ignored by those
// lookups.
void FerrocantoOneV2PluginAudioProcessorEditor::wireMacroPanel()
{
    auto& panel = *macroPanel;
    auto& controller = *processor.floorController;

    for (int i = 0; i < 3; ++i)
    {
        // The three mode buttons share one name because they stand for one parameter;
        // buttonClicked tells them apart by address.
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
        // The name label in the panel and the one in the MIDI grid get the same text name. An edit
        // in either one therefore reaches the same processor text in labelTextChanged, and the
        // panel update then shows it in both.
        live->getNameLabel()->addListener (this);

        auto* toggle = panel.getToggleSwitchButton (i);
        toggle->setName ("MacroToggle" + juce::String (i + 1));
        toggle->addActionListener (&controller);
        toggle->addListener (this);
        // As mouse helper the editor gets the start and the end of a gesture in widgetMouseDown
        // and widgetMouseUp. That turns a whole press into one history entry, however many value
        // changes happen on the way.
        toggle->setMouseHelper (this);
        // The texts are numbered 0 to 7 for the scenes, 8 to 15 for the toggles and 16 to 17 for
        // the expression knobs. labelTextChanged and the panel updates count the same way.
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
            // All controls of a row carry the name of its MIDI slot. The combos are later matched
            // by address, but the learn and clear buttons are found again by this name alone.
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
            // The rows from slot 28 up have no name that can be edited, so their labels are
            // neither named nor listened to. For the other families the slot and the text number
            // are the same.
            if (family.firstSlot < 28)
                if (auto* label = (grid.*family.label) (row))
                {
                    label->setName (processor.getTextName (family.firstSlot + row));
                    label->addListener (this);
                }
        }
    // These settings exist once for the whole grid. Their handlers compare addresses, so they get
    // a listener but no name.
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
    // The stored flags in settings.presetCopied must have been read before this runs. The callback
    // writes the whole settings file after a folder, so settings not yet read would be overwritten
    // with their initial values.
    const auto factoryRoot = Platform::defaultPresetFolder().getChildFile ("FerrocantoDeck");
    // Each folder's flag reaches the file as soon as the folder is complete.
    FactoryPresetCopy::copyAll (factoryRoot, Platform::presetRootFolder(), settings.presetCopied,
                                [this] (int) { writeSettings(); });
}

void FerrocantoOneV2PluginAudioProcessorEditor::ensureMainPresetFolder()
{
    // Only makes sure that the folder is there at start. writePresetTo creates the target's folder
    // again, so one deleted while the editor is open comes back with the next save.
    const auto main = Platform::mainPresetFolder();
    if (! main.isDirectory())
        main.createDirectory();
}

//==============================================================================
// Layout.

int FerrocantoOneV2PluginAudioProcessorEditor::getRequiredHeight() const noexcept
{
    // The height follows from where the module list and the macro panel stand, in unscaled units.
    // Callers that deal with window pixels multiply it by the scale themselves or use
    // getMinimumHeight.
    return EditorLayout::requiredHeight (settings.own.moduleListViewType, settings.own.macroParameterViewType);
}

int FerrocantoOneV2PluginAudioProcessorEditor::getMinimumWidth() const noexcept
{
    return EditorLayout::nearest (EditorLayout::unscaledWidth * settings.viewScale);
}

int FerrocantoOneV2PluginAudioProcessorEditor::getMinimumHeight() const noexcept
{
    // Follows the current settings, not the ones the window was laid out with. Code that asks
    // whether the window stood at its minimum has to do so before it changes the scale or a view
    // type.
    return EditorLayout::nearest (getRequiredHeight() * settings.viewScale);
}

void FerrocantoOneV2PluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (HalvexPalette::ink());
}

void FerrocantoOneV2PluginAudioProcessorEditor::resized()
{
    // JUCE can call this while the constructor is still adding parts. Until the top bar exists
    // there is nothing to lay out, and the size is not written to the settings either.
    if (topBar == nullptr)
        return;

    // The scale divides the window size below, so zero or a negative value falls back to 1.
    const double scale = settings.viewScale > 0.0 ? settings.viewScale : 1.0;
    const int H = getRequiredHeight();

    if (standalone)
    {
        // Only the standalone window can ask for more room than the screens have. The area spans
        // all displays without task bars and the like; an empty one means that no display is
        // known, and then nothing is said.
        const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        if (! area.isEmpty()
            && (area.getWidth() < getMinimumWidth() || area.getHeight() < EditorLayout::nearest (H * scale)))
            showMessageAlert ("The screen resolution is not supported for this setting!\nPlease lower the size value "
                              "from:\n\"FILE -> View Size -> Customize...\"");
    }

    // Children are placed in unscaled units and enlarged by their transform, so the window width
    // is divided first. A window 1500 pixels wide at scale 1.5 gives 1000 units, raised to
    // EditorLayout::unscaledWidth if that is more.
    const int W = juce::jmax (EditorLayout::unscaledWidth, EditorLayout::nearest (getWidth() / scale));
    topBar->setVisible (true);
    topBar->setLayoutHeld (false);

    // When the window is taller than the content, as the standalone one may be, all parts move
    // down by this offset so that the content stands in the middle.
    const int y0 = EditorLayout::centringOffset (getHeight(), H, scale);
    const auto b = EditorLayout::compute (settings.own.moduleListViewType, settings.own.macroParameterViewType, W, y0);

    topBar->setBounds (b.topBar);
    auto& list = *floorParts.moduleList;
    list.setVisible (b.moduleListShown);
    // A hidden list keeps its last direction and bounds. For a shown one the direction is set
    // before the bounds, so that the layout caused by setBounds already runs the right way.
    if (b.moduleListShown)
    {
        if (floorParts.setModuleListVertical)
            floorParts.setModuleListVertical (b.moduleListVertical);
        list.setBounds (b.moduleList);
    }
    macroPanel->setVisible (b.macroPanelShown);
    // Set before the bounds for the same reason: the panel lays itself out when it gets them.
    // relayoutMidiEditorIfNeeded also looks at this flag.
    macroPanel->setCompactLayout (b.macroPanelCompact);
    if (b.macroPanelShown)
        macroPanel->setBounds (b.macroPanel);
    floorParts.floor->setBounds (b.floor);
    floorParts.trash->setBounds (b.trash);

    // The overlays take exactly the bounds of the parts they cover, so live edit may be open while
    // the window changes its size.
    overlays[0]->setBounds (b.topBar);
    overlays[1]->setBounds (b.floor);
    overlays[2]->setBounds (b.moduleList);
    // A hidden module list needs no blocker; its overlay would otherwise stay on screen at
    // whatever bounds the layout gave. liveEditMode applies the same rule when it shows the
    // overlays.
    if (! b.moduleListShown)
        overlays[2]->setVisible (false);

    // Rounded up so that the last pixels are covered too: 1001 pixels at scale 2 are 500.5 units,
    // and 501 reach the edge where 500 would leave a strip free.
    popupLayer.setBounds (0, 0, (int) std::ceil (getWidth() / scale), (int) std::ceil (getHeight() / scale));

    // The insert points were placed for the previous layout and would now stand in the wrong
    // spots.
    processor.floorController->hideInsertPoints();

    // Every layout stores the size in window pixels, and writeSettings saves the last one. This is
    // why the constructor copies the stored size before it does anything that causes a layout.
    settings.own.width = getWidth();
    settings.own.height = getHeight();
    settings.own.minWidth = getMinimumWidth();
    settings.own.minHeight = EditorLayout::nearest (H * scale);
}

void FerrocantoOneV2PluginAudioProcessorEditor::applyViewScale (float scale)
{
    // The about box is not among the scaled children below and takes its scale from this copy.
    viewScaleCopy = scale;
    const auto t = juce::AffineTransform::scale (scale);
    // The transform sits on the children and not on the editor, so getWidth and getHeight go on
    // meaning window pixels. Any new top-level child must join this list, or it will be drawn at
    // size 1 among enlarged neighbours.
    for (auto* c : std::initializer_list<juce::Component*> { topBar.get(), floorParts.floor.get(),
                                                             floorParts.moduleList.get(), macroPanel.get(),
                                                             overlays[0].get(), overlays[1].get(), overlays[2].get(),
                                                             floorParts.trash.get(), &popupLayer })
        c->setTransform (t);
    // A child's transform does not make JUCE lay out the parent. resized reads settings.viewScale
    // rather than the argument, so callers must store the new scale there before they come here.
    resized();
    // The size window stays open after an APPLY: it takes the new size too.
    if (sizeWindow != nullptr && sizeWindow->isVisible())
        sizeWindow->setViewScale (HalvexDialogWindow::viewScaleOf (this));
}

void FerrocantoOneV2PluginAudioProcessorEditor::childrenChanged()
{
    // JUCE adds value bubbles straight to the editor, where they would be drawn unscaled and
    // possibly below other parts. Moving them to popupLayer gives them the view scale and a place
    // on top.
    for (auto* child : getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
        {
            // Moving it changes the children again; that call moves the next.
            popupLayer.addChildComponent (bubble);
            return;
        }
}

// Goes from one view scale to another. The caller stores the new scale in the settings beforehand,
// and so has to pass in whether the window stood at its old minimum height: by now
// getMinimumHeight answers for the new scale.
void FerrocantoOneV2PluginAudioProcessorEditor::sendSizeAndResizeLimits (float scale, bool wasAtMinimumHeight)
{
    // A window at its minimum width for the old scale goes to the new one, as
    // its height does: back from 200 % it is not left twice as wide.
    const bool wasAtMinimumWidth = getWidth() == EditorLayout::nearest (EditorLayout::unscaledWidth * (double) getViewScale());
    // Must come after the width test above, which still needs the old scale, and before the
    // minimum sizes below are used with the new layout.
    applyViewScale (scale);
    const int W = getMinimumWidth();
    const int Hs = getMinimumHeight();
    int w = getWidth(), h = getHeight();

    // The standalone window is not sized from here. The editor lays out what it has and sends out
    // the wanted size with its limits; the size is then up to whoever listens to that message.
    if (standalone)
    {
        // A window at its minimum follows the minimum both up and down. A larger one keeps its
        // size unless the new minimum has grown past it.
        if (w < W || wasAtMinimumWidth)
            w = W;
        if (h < Hs || wasAtMinimumHeight)
            h = Hs;
        resized();
        setResizeLimits (W, Hs, ViewSettings::maximumExtent, ViewSettings::maximumExtent);
        sendActionMessage ("sizeAndResizeLimitsChanged width:" + juce::String (w) + " height:" + juce::String (h)
                           + " minWidth:" + juce::String (W) + " minHeight:" + juce::String (Hs));
        return;
    }

    bool changed = false;
    // The last test keeps a width that is right already from counting as a change.
    if ((w < W || wasAtMinimumWidth) && w != W)
    {
        w = W;
        changed = true;
    }
    // In a host the height has no freedom: it becomes the required one, whatever it was.
    if (h != Hs || wasAtMinimumHeight)
    {
        h = Hs;
        changed = true;
    }
    // The limits for the new scale are set before the size, so the size that follows is not held
    // against those of the old scale.
    setResizeLimits (W, Hs, ViewSettings::maximumExtent, Hs);
    if (changed)
        setSize (w, h);
    else
        resized();
}

void FerrocantoOneV2PluginAudioProcessorEditor::showViewType (int moduleList, int macroPanel)
{
    const double scale = settings.viewScale;
    // Has to be read before the view types change, since the minimum height is derived from them.
    const bool wasAtMinimumHeight = getHeight() == getMinimumHeight();
    settings.own.moduleListViewType = moduleList;
    settings.own.macroParameterViewType = macroPanel;
    const int W = getMinimumWidth();
    const int Hs = EditorLayout::nearest (getRequiredHeight() * scale);

    if (standalone)
    {
        const int w = juce::jmax (getWidth(), W);
        // A window at its old minimum follows the new one even downwards. With the minimum going
        // from 600 to 500, a window 600 high shrinks to 500 and one of 700 stays; with the minimum
        // going up to 650, one of 620 grows to 650.
        const int h = (getHeight() < Hs || wasAtMinimumHeight) ? Hs : getHeight();
        resized();
        setResizeLimits (W, Hs, ViewSettings::maximumExtent, ViewSettings::maximumExtent);
        sendActionMessage ("sizeAndResizeLimitsChanged width:" + juce::String (w) + " height:" + juce::String (h)
                           + " minWidth:" + juce::String (W) + " minHeight:" + juce::String (Hs));
        return;
    }

    setResizeLimits (W, Hs, ViewSettings::maximumExtent, Hs);
    // Setting an unchanged size causes no layout in JUCE. When the required height stays the same,
    // as when a part moves from one side to the other, the new arrangement has to be laid out
    // directly.
    if (getHeight() == Hs)
        resized();
    else
        setSize (getWidth(), Hs);
}

//==============================================================================
// Alerts and dialogs.

void FerrocantoOneV2PluginAudioProcessorEditor::showMessageAlert (const juce::String& text)
{
    // There is one message alert at a time: a new text replaces the alert still on screen. Two
    // messages that belong together must therefore be joined first, as timerCallback does with its
    // load notes.
    messageAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 4, 0, 0, false);
    messageAlert->setParentIsModal (false);
    messageAlert->addActionListener (this);
    messageAlert->centreAroundComponent (this, 486, 200);
    messageAlert->setMessageText (text);
    messageAlert->show (1, 4, {});
    messageAlert->toFront (true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::showAboutBox()
{
    // The dragger is given a plain pointer to the box, so the two are made as a pair and deleted
    // as a pair.
    aboutBox = std::make_unique<HalvexSplashScreen> ("Halvex About Box Window");
    aboutDragger = std::make_unique<HalvexSplashScreenComponentDragger> (aboutBox.get(), viewScaleCopy, "About");
    aboutBox->setVersionText (Processor::deviceVersion);
    // The deletion below runs later from the message queue, and the editor may be closed before
    // that. The safe pointer turns null then.
    juce::Component::SafePointer<FerrocantoOneV2PluginAudioProcessorEditor> safe (this);
    aboutBox->getCloseButton()->onClick = [safe] {
        // Deleting the box from inside its own button's callback: later.
        juce::MessageManager::callAsync ([safe] {
            if (safe == nullptr)
                return;
            // The modal state is left first, as the dragger is about to be deleted.
            if (safe->aboutDragger != nullptr && safe->aboutDragger->isCurrentlyModal (false))
                safe->aboutDragger->exitModalState (0);
            safe->aboutDragger.reset();
            safe->aboutBox.reset();
        });
    };
    addAndMakeVisible (*aboutDragger);
    // The dragger is not scaled by applyViewScale, so its size is worked out here: a box 400 wide
    // takes 600 pixels at a scale of 1.5.
    aboutDragger->centreWithSize (EditorLayout::nearest (aboutBox->getWidth() * viewScaleCopy),
                                  EditorLayout::nearest (aboutBox->getHeight() * viewScaleCopy));
    aboutDragger->enterModalState (false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::showCustomSizeWindow()
{
    sizeWindow = std::make_unique<CustomSizeComponent> ("Halvex Custom Size Window");
    sizeWindow->setReleaseParentModal (false);
    sizeWindow->addActionListener (this);
    sizeWindow->centreAroundComponent (this, 486, 200);
    // The four percentages are those behind Small, Medium, Large and X-Large. The window's answers
    // come back as messages to applyCustomSize and closeCustomSize.
    sizeWindow->show ({}, settings.viewSizes[0], settings.viewSizes[1], settings.viewSizes[2], settings.viewSizes[3]);
    sizeWindow->toFront (true);
}

//==============================================================================
// Menus.

juce::PopupMenu FerrocantoOneV2PluginAudioProcessorEditor::createFileMenu() const
{
    // Each id given here is taken apart in handleMenuResult: below 10 for single commands, 21 to
    // 25 for the module list, 31 to 35 for the macro view and 41 to 45 for the size. An item added
    // here does nothing until it is handled there.
    juce::PopupMenu menu;
    menu.addItem (1, "Save Preset");
    menu.addItem (2, "Save Preset As...");
    menu.addSeparator();
    menu.addItem (3, "Clear Current Preset");
    menu.addSeparator();
    menu.addItem (4, "Go to Preset Folder...");
    menu.addSeparator();
    menu.addItem (6, "Lock Input Channel", true, processor.lockInputChannel.load());
    menu.addItem (7, "Lock Midi Address", true, processor.lockMidiAddress.load());
    menu.addSeparator();

    // Stored positions are 0 for hidden and 1 to 4 for Top, Left, Right and Bottom, while the menu
    // puts Hide last. "Left" of the module list is thus id 22 with stored value 2, and "Hide" is
    // id 25 with stored value 0.
    auto positions = [] (int firstId, int current) {
        juce::PopupMenu sub;
        const char* names[] = { "Top", "Left", "Right", "Bottom" };
        for (int i = 0; i < 4; ++i)
            sub.addItem (firstId + i, names[i], true, current == i + 1);
        sub.addSeparator();
        sub.addItem (firstId + 4, "Hide", true, current == 0);
        return sub;
    };
    menu.addSubMenu ("Module List View", positions (21, settings.own.moduleListViewType));
    menu.addSubMenu ("Macro Parameter View", positions (31, settings.own.macroParameterViewType));

    juce::PopupMenu sizes;
    const char* sizeNames[] = { "Small", "Medium", "Large", "X-Large" };
    // The size type counts from 0, unlike the positions above: "Medium" is id 42 and is ticked
    // when viewSizeType is 1.
    for (int i = 0; i < 4; ++i)
        sizes.addItem (41 + i, sizeNames[i], true, settings.own.viewSizeType == i);
    sizes.addSeparator();
    sizes.addItem (45, "Customize...");
    menu.addSubMenu ("View Size", sizes);
    menu.addSeparator();
    menu.addItem (9, "User Manual");
    return menu;
}

void FerrocantoOneV2PluginAudioProcessorEditor::showFileMenu()
{
    // The menu answers after this method has returned, and the host may have closed the editor by
    // then.
    juce::Component::SafePointer<FerrocantoOneV2PluginAudioProcessorEditor> safe (this);
    createFileMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&topBar->fileButton),
                                    [safe] (int id) {
                                        if (safe != nullptr)
                                            safe->handleMenuResult (id);
                                    });
}

void FerrocantoOneV2PluginAudioProcessorEditor::handleMenuResult (int id)
{
    // Menu position ids to stored positions: Top, Left, Right, Bottom, Hide.
    static constexpr int positionOf[] = { 1, 2, 3, 4, 0 };

    // Ids that match no case and no range below are ignored. This includes 0, which JUCE passes
    // when the menu is closed without a choice.
    switch (id)
    {
        case 1:
        {
            // Overwrite only a preset file that really lies in the Main
            // folder; the Init patch and any other path go to Save As.
            const auto target = processor.getPresetFileInsideFolder (processor.currentPresetPath);
            if (processor.currentPresetPath != Processor::initPresetPath && target != juce::File()
                && target.hasFileExtension (".hfdkp"))
            {
                questionAlert->centreAroundComponent (this, 486, 200);
                questionAlert->setMessageText ("Are you sure you want to overwrite this preset?\n\n\""
                                               + target.getRelativePathFrom (Platform::mainPresetFolder()) + "\"");
                // The tag comes back with the answer, and the dispatcher calls overwritePreset
                // when it sees it. No path travels along, so the target is worked out anew at that
                // point.
                questionAlert->show (2, 1, "overwriteComponent_");
                questionAlert->toFront (true);
                return;
            }
            [[fallthrough]];
        }
        case 2:
            // Made on the first use and kept. Position and folder are set again on each call, so
            // the browser opens in the preset folder whatever was shown before.
            if (presetSaveBrowser == nullptr)
            {
                presetSaveBrowser = std::make_unique<HalvexFileBrowser> ("Halvex Save File Browser", "Save Preset As",
                                                                         Platform::mainPresetFolder(), "*.hfdkp", 5, 1,
                                                                         5, 3, 8, false, false, juce::String());
                presetSaveBrowser->setSaveRootPath (Platform::mainPresetFolder().getFullPathName());
                presetSaveBrowser->setFileExtension (".hfdkp");
                presetSaveBrowser->setParentIsModal (false);
                presetSaveBrowser->addActionListener (this);
            }
            presetSaveBrowser->centreAroundComponent (this, 640, 480);
            presetSaveBrowser->setCurrentFolder (Platform::mainPresetFolder());
            presetSaveBrowser->show ({});
            presetSaveBrowser->toFront (true);
            return;
        case 3:
        {
            // The entry holds the whole patch before and after, each with its preset path as an
            // attribute, which is where replayMainPreset looks for it. The old side must be
            // complete before anything is cleared.
            auto entry = std::make_unique<juce::XmlElement> ("MainPresetCleared");
            auto before = processor.createPatchXml (true);
            before->setAttribute ("presetPath", processor.currentPresetPath);
            entry->createNewChildElement ("OldMainPreset")->addChildElement (before.release());
            processor.floorController->clearMasterPreset();
            processor.resetToInitPatch();
            processor.currentPresetPath = Processor::initPresetPath;
            // The view is rebuilt from the reset model before the widgets are refreshed, and the
            // new side of the entry is taken last, when the processor is in its final state.
            processor.floorController->loadView();
            refreshAllFromProcessor();
            auto after = processor.createPatchXml (true);
            after->setAttribute ("presetPath", processor.currentPresetPath);
            entry->createNewChildElement ("NewMainPreset")->addChildElement (after.release());
            addHistory (std::move (entry), true);
            return;
        }
        case 4:
        {
            // The folder may have been removed since the start; it is created again so that there
            // is something to open.
            const auto folder = Platform::mainPresetFolder();
            folder.createDirectory();
            if (! Platform::openInDesktop (folder))
                showMessageAlert ("No program to show folders is installed.\nThe presets are in:\n\""
                                  + folder.getFullPathName() + "\"");
            return;
        }
        case 6:
            processor.lockInputChannel.store (! processor.lockInputChannel.load());
            return;
        case 7:
            processor.lockMidiAddress.store (! processor.lockMidiAddress.load());
            // The macro panel has a button for this lock as well, which has to follow the menu. No
            // notification is sent, since its click handler would only store the same value again.
            macroPanel->getLockMidiAddressButton()->setToggleState (processor.lockMidiAddress.load(),
                                                                    juce::dontSendNotification);
            return;
        case 9:
        {
            const auto manual = Platform::commonMakerFolder().getChildFile ("User Manuals").getChildFile ("FerrocantoDeck Manual.pdf");
            if (! manual.existsAsFile())
                showMessageAlert ("User manual on: \"" + manual.getFullPathName() + "\" is not available.");
            else if (! Platform::openInDesktop (manual))
                showMessageAlert ("No program to show the manual is installed.\nThe manual is in:\n\""
                                  + manual.getFullPathName() + "\"");
            return;
        }
        default:
            break;
    }

    // The offset in the range is the index into positionOf. Id 23 gives index 2 and so position 3,
    // Right; id 25 gives index 4 and so 0, hidden. The view type that was not chosen is passed on
    // unchanged.
    if (id >= 21 && id <= 25)
        showViewType (positionOf[id - 21], settings.own.macroParameterViewType);
    else if (id >= 31 && id <= 35)
        showViewType (settings.own.moduleListViewType, positionOf[id - 31]);
    else if (id >= 41 && id <= 44)
    {
        // Taken while settings.viewScale is still the old one, because the minimum height depends
        // on it.
        const bool wasAtMinimumHeight = getHeight() == getMinimumHeight();
        settings.own.viewSizeType = id - 41;
        settings.viewScale = settings.scaleForSelectedSize();
        sendSizeAndResizeLimits ((float) settings.viewScale, wasAtMinimumHeight);
    }
    else if (id == 45)
        showCustomSizeWindow();
}

juce::PopupMenu FerrocantoOneV2PluginAudioProcessorEditor::createInputChannelMenu() const
{
    // The parameter holds the four modes in thirds between 0 and 1: a value near 0.667 times 3
    // rounds to 2, "Sum L+R". A menu id is the mode plus 1, as id 0 means that nothing was chosen.
    const int mode = EditorLayout::nearest (processor.getParameterValue (Processor::inputChannelIndex) * 3.0);
    juce::PopupMenu menu;
    const char* names[] = { "Input L", "Input R", "Sum L+R", "Stereo" };
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, names[i], true, i == mode);
    return menu;
}

void FerrocantoOneV2PluginAudioProcessorEditor::handleInputChannelMenuResult (int id, int oldMode)
{
    // A closed menu gives 0, and choosing the current mode again changes nothing. Neither may
    // leave an entry in the history.
    if (id <= 0 || id > 4 || id - 1 == oldMode)
        return;
    const char* texts[] = { "INPUT L", "INPUT R", "SUM L+R", "STEREO" };
    topBar->inputChannel.getLabel()->setText (texts[id - 1], juce::dontSendNotification);
    topBar->inputChannel.repaint();
    setHostParameter (Processor::inputChannelIndex, (float) (id - 1) / 3.0f);
    // The message goes straight to the dispatcher, which records it as a main parameter. It
    // carries the modes, not the parameter values: from "Input L" to "Sum L+R" it says 0 and 2
    // while the parameter goes from 0 to two thirds.
    actionListenerCallback ("PopupMenuNumber paramName:InputChannel oldValue:" + juce::String (oldMode)
                            + " curValue:" + juce::String (id - 1));
}

//==============================================================================
// Listeners.

void FerrocantoOneV2PluginAudioProcessorEditor::setHostParameter (int index, float value)
{
    processor.setParameterValue (index, value);
}

int FerrocantoOneV2PluginAudioProcessorEditor::currentScene() const
{
    // The eight scenes lie in steps of one seventh: scene 3 is stored as about 0.4286, and times 7
    // that rounds back to 3. The limit keeps the result usable as an index even for a value
    // outside 0 to 1.
    return juce::jlimit (0, 7, EditorLayout::nearest (processor.getParameterValue (Processor::liveSwitchControllerIndex) * 7.0));
}

int FerrocantoOneV2PluginAudioProcessorEditor::macroSwitchType() const
{
    // The three modes are stored as 0, 0.5 and 1, and doubling gives 0, 1 and 2.
    return juce::jlimit (0, 2, EditorLayout::nearest (processor.getParameterValue (Processor::macroSwitchTypeIndex) * 2.0));
}

bool FerrocantoOneV2PluginAudioProcessorEditor::isLiveEditOn()
{
    // The button's toggle state is this class's record of the mode. A click has changed it before
    // buttonClicked runs, whereas a call from code, like the one in the destructor, sees the old
    // state until liveEditMode sets the button at its end.
    return macroPanel != nullptr && macroPanel->getEditLiveSwitchButton()->getToggleState();
}

void FerrocantoOneV2PluginAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& bar = *topBar;
    // By the time this handler runs, JUCE has switched a toggling button already, so this is the
    // new state.
    auto on = [button] { return button->getToggleState() ? 1.0f : 0.0f; };

    if (button == &bar.power)
        setHostParameter (Processor::onBypassIndex, on());
    else if (button == &bar.fileButton)
        showFileMenu();
    else if (button == &bar.inputChannel)
    {
        // The mode is read before the menu opens and travels with the callback, so that the
        // history gets the value the user started from.
        const int oldMode = EditorLayout::nearest (processor.getParameterValue (Processor::inputChannelIndex) * 3.0);
        juce::Component::SafePointer<FerrocantoOneV2PluginAudioProcessorEditor> safe (this);
        createInputChannelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                                [safe, oldMode] (int id) {
                                                    if (safe != nullptr)
                                                        safe->handleInputChannelMenuResult (id, oldMode);
                                                });
    }
    else if (button == &bar.limiterOn)
        setHostParameter (Processor::limiterOnIndex, on());
    else if (button == &bar.bpmSync)
    {
        // The parameter write and the change of the tempo display belong together: the display is
        // switched here and does not wait for the next full refresh.
        setHostParameter (Processor::bpmSyncOnIndex, on());
        bar.showTempoSyncState (button->getToggleState());
    }
    else if (button == &bar.tapTempo)
        processor.tapTempo();
    else if (button == &bar.previousPreset)
        processor.changePreset (1);
    else if (button == &bar.nextPreset)
        processor.changePreset (2);
    else if (button == &bar.undoButton)
        undo();
    else if (button == &bar.redoButton)
        redo();
    else if (button == &bar.tunerButton)
    {
        bar.showTuner (button->getToggleState());
        processor.setTunerOn (button->getToggleState());
        // The editor made this change and has shown it. Clearing the flag keeps the next tick from
        // treating it as one that came from elsewhere.
        processor.tunerChanged.store (false);
    }
    else if (button == &bar.aboutButton)
        showAboutBox();
    else if (macroPanel != nullptr)
    {
        auto& panel = *macroPanel;
        for (int i = 0; i < 3; ++i)
            if (button == panel.getModeRadioButton (i))
            {
                // The old mode is read before the parameter is written, since it is derived from
                // that parameter. A click on the active mode, or one that leaves the button off,
                // changes nothing and records nothing.
                const int old = macroSwitchType();
                if (i != old && button->getToggleState())
                {
                    setHostParameter (Processor::macroSwitchTypeIndex, (float) i * 0.5f);
                    panel.setSwitchMode (i);
                    actionListenerCallback ("HalvexMacroSwitchRadio paramChanged paramName:MacroSwitchType oldValue:"
                                            + juce::String (old) + " curValue:" + juce::String (i));
                }
                return;
            }
        for (int i = 0; i < 8; ++i)
        {
            if (button == panel.getLiveSwitchButton (i))
            {
                // The pressed button is not passed on: liveSwitchPressed asks which of the eight
                // is now switched on.
                liveSwitchPressed();
                return;
            }
            if (button == panel.getToggleSwitchButton (i))
            {
                // Writes the parameter without recording anything. The history entry, with the
                // module values the toggle moves, comes from widgetMouseUp.
                setHostParameter (Processor::firstMacroToggleIndex + i, on());
                return;
            }
        }
        if (button == panel.getEditLiveSwitchButton())
            actionListenerCallback (button->getToggleState() ? "Halvex2StateLiveEditButton openLiveEditMode"
                                                             : "Halvex2StateLiveEditButton closeLiveEditMode");
        else if (button == panel.getSwapRowButton())
        {
            // Stored as 2 for swapped and 1 for normal, the form the constructor reads back.
            settings.own.macroParameterRowType = button->getToggleState() ? 2 : 1;
            panel.setRowsSwapped (button->getToggleState());
            panel.resized();
        }
        else if (button == panel.getLockMidiAddressButton())
            processor.lockMidiAddress.store (button->getToggleState());
        else if (button == panel.getClearMidiSettingButton())
            actionListenerCallback ("Halvex2StateKickDeleteButton clearMidiSetting");
        else if (button == panel.getSaveMidiSettingButton() || button == panel.getLoadMidiSettingButton())
        {
            const bool save = button == panel.getSaveMidiSettingButton();
            // Made anew each time, because one member serves both loading and saving and the two
            // need different titles, buttons and modes. A browser still open from an earlier click
            // is replaced.
            midiBrowser = std::make_unique<HalvexFileBrowser> (
                save ? "Halvex Save File Browser" : "Halvex Load File Browser",
                save ? "Save MIDI Setting File" : "Load MIDI Setting File", Platform::userMakerFolder(),
                "*.fdekmidisetting", save ? 5 : 1, save ? 1 : 2, save ? 5 : 6, 3, 8, false, false, juce::String());
            if (save)
            {
                midiBrowser->setSaveRootPath (Platform::userMakerFolder().getFullPathName());
                midiBrowser->setFileExtension (".fdekmidisetting");
            }
            midiBrowser->setParentIsModal (false);
            midiBrowser->addActionListener (this);
            midiBrowser->centreAroundComponent (this, 640, 480);
            // Starts beside the setting file in use. If there is none, or it no longer exists, the
            // browser starts in the user folder.
            const juce::File current (Platform::fileFromStoredPath (processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath)));
            midiBrowser->setCurrentFolder (current.existsAsFile() ? current.getParentDirectory()
                                                                  : Platform::userMakerFolder());
            // The tag comes back in the answer and tells the dispatcher whether to write the
            // chosen file or to load it.
            midiBrowser->show (save ? "saveMidiSettingFile" : "loadMidiSettingFile");
            midiBrowser->toFront (! save);
        }
        else
        {
            // Learn and clear buttons of the grid rows carry their slot name.
            const auto name = button->getName();
            // Anything not matched by address so far is looked up by name. A button whose name is
            // no slot name ends here without effect.
            for (int slot = 0; slot < MidiMapper::numSlots; ++slot)
                if (name == Processor::getMidiSlotName (slot))
                {
                    // The first word must be one midiLearnOrClear accepts for the slot. A learn
                    // button of slot 9 sends "Halvex2StateMacroToggleButton midiLearn" with its
                    // name, and the receiver then searches slots 8 to 15 for it.
                    const char* family = slot < 8    ? "Halvex2StateLiveButton"
                                         : slot < 16 ? "Halvex2StateMacroToggleButton"
                                         : slot < 24 ? "HalvexMacroParameterKnob"
                                                     : "Halvex2StateOtherMidiButton";
                    // Learn and clear buttons of a row share one name, so the class is what tells
                    // them apart.
                    const bool isLearn = dynamic_cast<Halvex2StateKickLearnButton*> (button) != nullptr;
                    actionListenerCallback (juce::String (family) + (isLearn ? " midiLearn" : " midiClear")
                                            + " paramName:" + name);
                    return;
                }
        }
    }
}

void FerrocantoOneV2PluginAudioProcessorEditor::liveSwitchPressed()
{
    auto& panel = *macroPanel;
    int scene = -1;
    // Stops at the first button that is on. If none is, a click has switched the last one off and
    // there is no scene to go to.
    for (int i = 0; i < 8 && scene < 0; ++i)
        if (panel.getLiveSwitchButton (i)->getToggleState())
            scene = i;
    if (scene < 0)
        return;
    const int old = currentScene();

    // In live edit a press only selects which scene's states the floor shows and edits. Nothing is
    // recorded for it, because the entry written on closing the mode holds the final scene.
    if (isLiveEditOn())
    {
        setHostParameter (Processor::liveSwitchControllerIndex, (float) scene / 7.0f);
        processor.floorController->showLiveSwitchEditors (scene);
        return;
    }

    // Collects, for each module with parameters, whether it is on now and whether it will be on in
    // the new scene. This has to happen before the scene parameter is written, since changing the
    // scene may switch the modules and the old states would be lost.
    juce::String records;
    int count = 0;
    forEachModuleInFloorOrder (processor.floorModel.get(), [&] (int f, int c, ModuleModel& module) {
        if (module.getNumParameters() <= 0)
            return;
        records << " oldFloorId:" << f << " oldColumnId:" << c << " paramName:" << module.getParameterName (0)
                << " oldValue:" << (module.getParameter (0) > 0.5f ? "true" : "false")
                << " curValue:" << (module.getLiveSwitch (scene) ? "true" : "false");
        ++count;
    });
    // A change from scene 2 to scene 5 with three modules sends oldValue 2, curValue 5, paramNum 3
    // and then three records. recordMacroChange reads the head and recordParamHistory the records;
    // the blank at the end closes the last value.
    setHostParameter (Processor::liveSwitchControllerIndex, (float) scene / 7.0f);
    actionListenerCallback ("Halvex2StateLiveButtonRadio paramChanged paramName:LiveSwitchController oldValue:"
                            + juce::String (old) + " curValue:" + juce::String (scene) + " paramNum:"
                            + juce::String (count) + records + " ");
}

// Writes parameters for as long as a knob moves. No history is made here, or a single drag would
// fill it: for the expression knobs widgetMouseUp records one entry at the end.
void FerrocantoOneV2PluginAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &topBar->inputVolume)
        setHostParameter (Processor::inputVolumeIndex, (float) slider->getValue());
    else if (slider == &topBar->outputVolume)
        setHostParameter (Processor::outputVolumeIndex, (float) slider->getValue());
    else if (slider == macroPanel->getExpressionKnob (0))
        setHostParameter (Processor::firstMacroParameterIndex, (float) slider->getValue());
    else if (slider == macroPanel->getExpressionKnob (1))
        setHostParameter (Processor::firstMacroParameterIndex + 1, (float) slider->getValue());
}

void FerrocantoOneV2PluginAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    if (label == &topBar->presetMenu)
    {
        // Refreshed at once rather than on the next tick, so the widgets do not go on showing the
        // previous preset.
        processor.changePreset (0);
        refreshAllFromProcessor();
        return;
    }
    if (label == &topBar->bpmField)
    {
        // Text that does not start with a number reads as 0 and ends up at the lower limit of 20;
        // 600 ends up at 480.
        const float typed = label->getText().getFloatValue();
        // The parameter spreads 20 to 480 BPM over 0 to 1. 120 BPM is stored as 100 / 460, about
        // 0.217, and 0.217 * 460 + 20 leads back to it. The old value must be read before the new
        // one is written.
        const float old = processor.getParameterValue (Processor::bpmIndex) * 460.0f + 20.0f;
        if (std::isnan (typed))
        {
            // "nan" reads as a number but carries no tempo: the field shows the one in use.
            label->setText (tempoText (old), juce::dontSendNotification);
            return;
        }
        const float tempo = juce::jlimit (20.0f, 480.0f, typed);
        // The field shows the tempo as it was accepted, not as it was typed. No notification is
        // sent, so this method is not entered again.
        label->setText (tempoText (tempo), juce::dontSendNotification);
        setHostParameter (Processor::bpmIndex, (tempo - 20.0f) / 460.0f);
        actionListenerCallback ("LabelNumber paramName:BPM oldValue:" + juce::String (old)
                                + " curValue:" + juce::String (tempo));
        return;
    }

    auto& grid = *macroPanel->getMidiEditor();
    if (label == grid.getTotalBankLabel())
    {
        // Only says that something in the grid has changed; gridChanged then reads this label
        // together with all the other controls. The comparison keeps an edit that ends at the
        // stored value out of the history.
        if (label->getText().getIntValue() != processor.withMidiMapper (&MidiMapper::getTotalBank))
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }

    // Name labels: live switch k (0-7), toggle 8 + k, expression knob 16 + k.
    const auto name = label->getName();
    // The label may stand in the panel or in the grid. Both bear the same name, so finding the
    // text number by name covers either.
    for (int k = 0; k < 18; ++k)
    {
        if (name != processor.getTextName (k))
            continue;
        const auto oldText = processor.getText (k);
        const auto newText = oneLine (label->getText());
        // The text is stored before the panels are updated, as those read it back from the
        // processor and copy it to every place that shows it.
        processor.setText (k, newText);
        if (k < 8)
            updateLiveSwitchPanel();
        else
            updateMacroPanel();
        const bool quietInLiveEdit = k < 8 || k >= 16;
        if (newText != oldText && ! (quietInLiveEdit && isLiveEditOn()))
            actionListenerCallback ("HalvexMacroName paramChanged paramName:" + name + " oldValue:" + oldText
                                    + " curValue:" + newText);
        return;
    }
}

// The combos do not write their value themselves. They compare it with the stored one and, if it
// differs, send a message without details that makes gridChanged read the entire grid. Setting a
// combo to what is stored therefore records nothing.
void FerrocantoOneV2PluginAudioProcessorEditor::comboBoxCustomChanged (ComboBoxCustom* box)
{
    auto& grid = *macroPanel->getMidiEditor();
    const bool liveEdit = isLiveEditOn();

    if (box == grid.getInputChannelCombo())
    {
        if (box->getSelectedItemIndex() != processor.withMidiMapper (&MidiMapper::getMidiInputChannel))
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }
    if (box == grid.getPcTypeCombo())
    {
        if (box->getSelectedItemIndex() != processor.withMidiMapper (&MidiMapper::getProgramChangeType))
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        // The address controls follow the selection even when it matches what is stored, and the
        // rows may need another height afterwards.
        grid.setAddressControlsDisabled (processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        relayoutMidiEditorIfNeeded();
        return;
    }
    if (box == grid.getProgramPerBankCombo())
    {
        // The index counts from 0 and the number of programs from 1. Index 4 means 5 programs per
        // bank and gives 128 / 5 = 25 banks, the remainder being dropped; with nothing selected,
        // index -1 is raised to 0 and gives 128.
        const int index = juce::jlimit (0, 127, box->getSelectedItemIndex());
        // The label must be set before the message is sent, because gridChanged takes the number
        // of banks from its text.
        grid.getTotalBankLabel()->setText (juce::String (128 / (index + 1)), juce::dontSendNotification);
        if (processor.withMidiMapper (&MidiMapper::getProgramPerBank) != index + 1)
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }
    if (box == grid.getAutoPresetChangeCombo())
    {
        grid.setAddressControlsDisabled (processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        if ((processor.withMidiMapper (&MidiMapper::getAutoPresetChange) ? 1 : 0) != box->getSelectedItemIndex())
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }

    // A grid row's TYPE, CH. or NUM. combo.
    for (const auto& family : gridRowFamilies)
        for (int row = 0; row < family.rows; ++row)
        {
            // The matching combo is found by address, and the row then gives the slot whose stored
            // value it is compared with.
            const int slot = family.firstSlot + row;
            if (box == (grid.*family.type) (row))
            {
                // In live edit a changed type is not reported, so it stays in the combo without
                // reaching the processor at this point.
                if (! liveEdit && box->getSelectedItemIndex() != processor.withMidiMapper (&MidiMapper::getMidiMappingType, slot))
                    actionListenerCallback ("HalvexMacroMidi paramChanged ");
                return;
            }
            if (box == (grid.*family.channel) (row))
            {
                notifyMacroMidiChange (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, slot), box->getText(), liveEdit);
                return;
            }
            if (box == (grid.*family.number) (row))
            {
                // This combo's text is read as a number, with empty text standing for -1, which
                // puts it among the values refused below.
                const int number = ::ActionMessage::toInt (box->getText().isEmpty() ? juce::String ("-1") : box->getText());
                if (number < 0 || number > 127)
                {
                    // Out of range: back to the stored number, nothing sent.
                    showMappingNumber (*box, processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, slot));
                    // The whole family is shown again from the stored values, which also puts
                    // right any other control of the row. Slots 0 to 7 belong to the scenes, 8 to
                    // 17 to toggles and expression knobs, and the rest to the other MIDI rows.
                    if (slot < 8)
                        updateLiveSwitchPanel();
                    else if (slot < 18)
                        updateMacroPanel();
                    else
                        updateOtherMidiPanel();
                    return;
                }
                if (! liveEdit && number != processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, slot))
                    actionListenerCallback ("HalvexMacroMidi paramChanged ");
                return;
            }
        }
}

bool FerrocantoOneV2PluginAudioProcessorEditor::notifyMacroMidiChange (int currentValue, const juce::String& newText,
                                                                       bool suppress)
{
    // Empty text counts as -1, which differs from any stored channel from 0 up. The result tells
    // the caller whether a change was reported.
    const int value = ::ActionMessage::toInt (newText.isEmpty() ? juce::String ("-1") : newText);
    if (suppress || value == currentValue)
        return false;
    actionListenerCallback ("HalvexMacroMidi paramChanged ");
    return true;
}

void FerrocantoOneV2PluginAudioProcessorEditor::relayoutMidiEditorIfNeeded()
{
    if (macroPanel == nullptr || ! macroPanel->isCompactLayout())
        return;
    // Only the compact layout fits the grid to its rows. The panel is laid out again only when the
    // grid's height differs from what it needs, so the frequent call from updateOtherMidiPanel
    // costs little.
    auto& grid = *macroPanel->getMidiEditor();
    if (grid.getHeight() < 550)
        return;
    if (grid.getHeight() != grid.getRequiredHeight())
        macroPanel->resized();
}

//==============================================================================
// Macro gestures.

juce::String FerrocantoOneV2PluginAudioProcessorEditor::gestureRecords (int macroIndex, bool asBoolean, int& count) const
{
    // Describes every module parameter assigned to the given macro, with its value at the start of
    // the gesture. Macros 1 to 8 are the toggles and 9 and 10 the expression knobs. The end value
    // is not known yet, so "curValue::" with a second colon holds its place until widgetMouseUp
    // fills it in.
    juce::String records;
    count = 0;
    forEachModuleInFloorOrder (processor.floorModel.get(), [&] (int f, int c, ModuleModel& module) {
        for (int k = 0; k < module.getNumParameters(); ++k)
            if (module.getMacroIndex (k) == macroIndex)
            {
                ++count;
                records << " oldFloorId:" << f << " oldColumnId:" << c << " paramName:" << module.getParameterName (k)
                        << " oldValue:"
                        << (asBoolean ? juce::String (module.getParameter (k) > 0.5f ? "true" : "false")
                                      : ControlMessage::number (module.getParameter (k)))
                        << " curValue::";
            }
    });
    return records;
}

void FerrocantoOneV2PluginAudioProcessorEditor::widgetMouseDown (juce::Component* widget, juce::String& text)
{
    // The text built here is handed back through the parameter and arrives again in widgetMouseUp
    // as the tail of the message. For a widget that is neither a toggle nor an expression knob it
    // is left as it was.
    for (int i = 0; i < 8; ++i)
        if (widget == macroPanel->getToggleSwitchButton (i))
        {
            // Keeps the state from before the press, against which the release is compared.
            macroPanel->getToggleSwitchButton (i)->rememberState();
            int count = 0;
            // Must be read now: as soon as the toggle moves, the assigned parameters may change
            // and their old values can no longer be had.
            const auto records = gestureRecords (i + 1, true, count);
            text = " paramNum:" + juce::String (count) + records + " ";
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (widget == macroPanel->getExpressionKnob (i))
        {
            macroPanel->getExpressionKnob (i)->rememberValue();
            int count = 0;
            const auto records = gestureRecords (9 + i, false, count);
            text = " paramNum:" + juce::String (count) + records + " ";
            return;
        }
}

void FerrocantoOneV2PluginAudioProcessorEditor::widgetMouseUp (juce::Component* widget, juce::String& text)
{
    // Completes the message that widgetMouseDown began, and sends it only if the gesture changed
    // something. A press that ends in the state it began with leaves no entry.
    for (int i = 0; i < 8; ++i)
        if (auto* toggle = macroPanel->getToggleSwitchButton (i); widget == toggle)
        {
            const bool oldState = toggle->getLastState(), newState = toggle->getToggleState();
            if (oldState == newState)
                return;
            const juce::String now (newState ? "true" : "false");
            auto message = "Halvex2StateMacroToggleButton paramChanged paramName:" + toggle->getName()
                           + " oldValue:" + (oldState ? "true" : "false") + " curValue:" + now + text;
            // All records get the toggle's own end state, so "curValue::" becomes "curValue:true"
            // in each of them. The toggle's own value near the start has a single colon and is not
            // touched.
            message = message.replace (" curValue::", " curValue:" + now);
            // From now on this is the state the next gesture starts from.
            toggle->setLastState (newState);
            actionListenerCallback (message);
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (auto* knob = macroPanel->getExpressionKnob (i); widget == knob)
        {
            const float oldValue = knob->getLastValue(), newValue = (float) knob->getValue();
            if (oldValue == newValue)
                return;
            // Old and new value go through the same formatting, and so do the values in the
            // records, so the history holds them all in one notation.
            const auto now = ControlMessage::number (newValue);
            auto message = "HalvexMacroParameterKnob paramChanged paramName:" + knob->getName() + " oldValue:"
                           + ControlMessage::number (oldValue) + " curValue:" + now + text;
            // As with the toggles, the place left open in each record takes the knob's end value:
            // at 0.5, each "curValue::" becomes "curValue:0.5".
            message = message.replace (" curValue::", " curValue:" + now);
            knob->setLastValue (newValue);
            actionListenerCallback (message);
            return;
        }
}

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessorEditor::recordParamHistory (const juce::String& text,
                                                                                                 const juce::String& type)
{
    // The macro's own name and values come before " paramNum:" and use the same keys as the
    // records. Cutting them off first keeps them from being taken for the first record.
    auto rest = text.fromFirstOccurrenceOf (" paramNum:", false, true);
    // The count stands between " paramNum:" and the first record. It comes from text, so it is
    // held between 0 and 4096 before it controls the loop.
    const int count = juce::jlimit (0, 4096, ::ActionMessage::toInt (rest.upToFirstOccurrenceOf (" oldFloorId:", false, false)));
    auto element = std::make_unique<juce::XmlElement> ("ParamNum");
    element->setAttribute ("paramNum", count);

    for (int i = 0; i < count; ++i)
    {
        // The keys are read from the front of what is left, so they belong to the first record
        // that has not been used.
        const auto values = ::ActionMessage::readKeys (rest, { " oldFloorId:", " oldColumnId:", " paramName:", " oldValue:",
                                                               " curValue:" });
        // The last key's value runs on into the records that follow, so it is cut at the first
        // blank. From "0.5 oldFloorId:1" this leaves "0.5".
        const auto newValue = values[4].upToFirstOccurrenceOf (" ", false, false);
        auto* change = element->createNewChildElement ("ParamChanged");
        change->setAttribute ("oldFloorId", ::ActionMessage::toInt (values[0]));
        change->setAttribute ("oldColumnId", ::ActionMessage::toInt (values[1]));
        change->setAttribute ("needArrangeView", "false");
        // Both sides name the same parameter with the same type and differ in the value alone;
        // replay picks one of them.
        addProperty (*change->createNewChildElement ("OldMODULESTATE"), "Value", values[2], type, values[3]);
        addProperty (*change->createNewChildElement ("NewMODULESTATE"), "Value", values[2], type, newValue);

        // On to the next record: past this record's " curValue:" key.
        const int at = rest.indexOf (" curValue:");
        if (at < 0)
            break;
        // 10 is the length of " curValue:" with its leading blank and its colon. The search for
        // the next record starts behind it, so the same key is not found twice.
        rest = rest.substring (at + 10);
        const int next = rest.indexOf (" oldFloorId:");
        rest = next < 0 ? juce::String() : rest.substring (next);
    }
    return element;
}

//==============================================================================
// The dispatcher.

void FerrocantoOneV2PluginAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    using ::ActionMessage::isCommand;

    if (isCommand (message, "CustomSizeComponent applyButtonClicked "))
        applyCustomSize (message);
    else if (isCommand (message, "CustomSizeComponent closeButtonClicked "))
        closeCustomSize (message);
    else if (message.startsWith ("HalvexFileBrowser okButtonClicked "))
    {
        // An answer that cannot be read, or one from a cancelled browser, ends here without any
        // change.
        const auto answer = DialogResult::readBrowser (message);
        if (! answer.valid || ! answer.ok)
            return;
        // The preset browser is shown with an empty tag, and the two MIDI browsers with a tag of
        // their own. Tag and kind must both fit before a path is used.
        if (answer.tag.isEmpty() && answer.kind == "saveFile")
            savePresetAs (answer.path);
        else if (answer.tag == "saveMidiSettingFile" && answer.kind == "saveFile")
        {
            // The path becomes the current setting file only after the file has been written. On
            // failure the earlier path stays in force.
            const juce::File file (answer.path);
            if (! processor.writeMidiSettingFile (file))
                showMessageAlert ("The MIDI setting file could not be saved.");
            else
                processor.withMidiMapper (&MidiMapper::setMidiSettingFilePath, file.getFullPathName());
        }
        else if (answer.tag == "loadMidiSettingFile" && answer.kind == "openFile")
        {
            // The old settings have to be noted before the file is loaded. If loading is refused,
            // the entry is dropped with its pointer and the history stays as it was.
            auto entry = std::make_unique<juce::XmlElement> ("MidiSettingChanged");
            addMidiSettings (*entry, "OldProperties", processor);
            const auto result = processor.loadMidiSettingFile (juce::File (answer.path));
            if (result != MidiProperties::LoadResult::footswitchMap && result != MidiProperties::LoadResult::midiProperties)
            {
                // Nothing was applied: no entry to undo.
                showMessageAlert (result == MidiProperties::LoadResult::refusedNewerVersion
                                      ? "The MIDI setting file cannot be read by this version of Ferrocanto Deck."
                                      : "The file is not a MIDI setting file.");
                return;
            }
            addMidiSettings (*entry, "NewProperties", processor);
            addHistory (std::move (entry), true);
            updateMidiPanels();
        }
    }
    else if (DialogResult::isAlertAnswer (message, true, "overwriteComponent_"))
        overwritePreset();
    else if (isCommand (message, "Halvex2StateKickDeleteButton clearMidiSetting"))
    {
        // The old side is written before the resets and the new side after them, so undo can bring
        // back every mapping together with the path of the setting file.
        auto entry = std::make_unique<juce::XmlElement> ("MidiSettingChanged");
        addMidiSettings (*entry, "OldProperties", processor);
        processor.withMidiMapper ([] (MidiMapper& midi) {
            midi.resetMidiMappings();
            midi.resetCustomMidiProperties();
            midi.resetMidiProgramSettings();
            midi.setMidiSettingFilePath ({});
        });
        addMidiSettings (*entry, "NewProperties", processor);
        addHistory (std::move (entry), true);
        updateMidiPanels();
    }
    else if (isCommand (message, "Halvex2StateLiveButton copyLiveSetting")
             || isCommand (message, "Halvex2StateLiveButton swapLiveSetting")
             || isCommand (message, "Halvex2StateLiveButton saveCurrentLiveSetting"))
    {
        auto entry = std::make_unique<juce::XmlElement> ("LiveSettingChanged");
        // Called once before and once after the command. It stores the scene names and, for each
        // module in floor order, its on/off states for the scenes; applyFilterChildren later reads
        // them in the same order.
        auto snapshot = [this, &entry] (const char* propertiesTag, const char* filterTag) {
            processor.appendLiveSwitchNamesXml (*entry->createNewChildElement (propertiesTag));
            auto* filters = entry->createNewChildElement (filterTag);
            forEachModuleInFloorOrder (processor.floorModel.get(), [filters] (int, int, ModuleModel& module) {
                filters->createNewChildElement ("FILTER")->addChildElement (module.createModuleLiveSwitchXml().release());
            });
        };
        snapshot ("OldProperties", "OldFILTER");
        auto& controller = *processor.floorController;
        if (isCommand (message, "Halvex2StateLiveButton copyLiveSetting"))
            controller.copyLiveSettingMessage (message);
        else if (isCommand (message, "Halvex2StateLiveButton swapLiveSetting"))
            controller.swapLiveSettingMessage (message);
        else
            controller.saveCurrentLiveSettingMessage (message);
        // In live edit the command takes effect but its entry is dropped. The entries for opening
        // and closing the mode cover all that happened in between.
        snapshot ("NewProperties", "NewFILTER");
        if (! isLiveEditOn())
            addHistory (std::move (entry), true);
    }
    else if (isCommand (message, "PluginProcessor midiLearnt "))
        midiLearnFinished();
    else if (isCommand (message, "HalvexMacroMidi paramChanged "))
        gridChanged();
    else if (isCommand (message, "Halvex2StateLiveButton midiLearn ") || isCommand (message, "Halvex2StateLiveButton midiClear ")
             || isCommand (message, "Halvex2StateLiveButton allMidiClear ")
             || isCommand (message, "Halvex2StateMacroToggleButton midiLearn ")
             || isCommand (message, "Halvex2StateMacroToggleButton midiClear ")
             || isCommand (message, "Halvex2StateMacroToggleButton allMidiClear ")
             || isCommand (message, "HalvexMacroParameterKnob midiLearn ")
             || isCommand (message, "HalvexMacroParameterKnob midiClear ")
             || isCommand (message, "HalvexMacroParameterKnob allMidiClear ")
             || isCommand (message, "Halvex2StateOtherMidiButton midiLearn ")
             || isCommand (message, "Halvex2StateOtherMidiButton midiClear "))
        midiLearnOrClear (message);
    else if (isCommand (message, "Halvex2StateLiveButtonRadio paramChanged ")
             || isCommand (message, "HalvexMacroParameterKnob paramChanged ")
             || isCommand (message, "Halvex2StateMacroToggleButton paramChanged "))
        recordMacroChange (message);
    else if (isCommand (message, "HalvexMacroSwitchRadio paramChanged ") || isCommand (message, "HalvexMacroName paramChanged "))
        recordSwitchOrName (message);
    else if (isCommand (message, "HalvexKnob ") || isCommand (message, "Halvex2StateButton ")
             || isCommand (message, "PopupMenuNumber ") || isCommand (message, "LabelNumber "))
        recordMainParam (message);
    else if (isCommand (message, "Halvex2StateLiveEditButton openLiveEditMode"))
        liveEditMode (true);
    else if (isCommand (message, "Halvex2StateLiveEditButton closeLiveEditMode"))
        liveEditMode (false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::applyCustomSize (const juce::String& message)
{
    // Read before the scale changes; afterwards the minimum height would already be the new one.
    const bool wasAtMinimumHeight = getHeight() == getMinimumHeight();
    int value = 100;
    // The key that is present tells which of the four sizes was edited, and the first one found is
    // used. " newViewSize3:150" selects size type 2 and stores 150 for it.
    for (int k = 1; k <= 4; ++k)
    {
        const juce::String key = " newViewSize" + juce::String (k) + ":";
        const int at = message.indexOf (key);
        if (at < 0)
            continue;
        value = ::ActionMessage::toInt (message.substring (at + key.length()));
        settings.own.viewSizeType = k - 1;
        settings.viewSizes[(size_t) (k - 1)] = ViewSettings::clampViewSize (value);
        break;
    }
    // The percentage becomes a factor between 0.5 and 4: 150 gives 1.5, 30 gives 0.5 and 900 gives
    // 4. A message without any of the keys leaves the value at 100 and so the scale at 1.
    settings.viewScale = value < 50 ? 0.5 : (value > 400 ? 4.0 : value * 0.01);
    sendSizeAndResizeLimits ((float) settings.viewScale, wasAtMinimumHeight);
}

void FerrocantoOneV2PluginAudioProcessorEditor::closeCustomSize (const juce::String& message)
{
    // Takes over all four percentages, clamped, and saves them at once. The current scale is left
    // alone; that is applyCustomSize's part.
    const auto values = ::ActionMessage::readKeys (message, { " newViewSize1:", " newViewSize2:", " newViewSize3:",
                                                              " newViewSize4:" });
    for (int k = 0; k < 4; ++k)
        settings.viewSizes[(size_t) k] = ViewSettings::clampViewSize (::ActionMessage::toInt (values[k]));
    writeSettings();
}

void FerrocantoOneV2PluginAudioProcessorEditor::writePresetTo (const juce::File& file, const juce::String& presetPath,
                                                               bool changePath)
{
    // The old side, with the path in force before saving, is taken first. It enters the history
    // only if the file has been written.
    auto entry = std::make_unique<juce::XmlElement> ("MainPresetChanged");
    auto before = processor.createPatchXml (true);
    before->setAttribute ("presetPath", processor.currentPresetPath);
    entry->createNewChildElement ("OldMainPreset")->addChildElement (before.release());

    // The file holds the floor exactly as it is: storing the modules' on/off
    // states into a scene is the live-switch panel's own "save" command.
    juce::XmlElement::TextFormat format;
    // The line ends are set explicitly, so the file comes out the same on each platform.
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    file.getParentDirectory().createDirectory();
    if (! processor.createPatchXml (true)->writeTo (file, format))
    {
        // Nothing was saved: say so, and leave the preset path and history.
        showMessageAlert ("The preset could not be saved:\n" + file.getFullPathName());
        return;
    }

    if (changePath)
    {
        // The processor's path, its selected preset and the menu's display must name the same
        // file, so they are changed together. Overwriting leaves the path as it is and skips this.
        processor.currentPresetPath = presetPath;
        processor.selectPreset (presetPath);
        topBar->presetMenu.setPresetPath (presetPath);
    }
    // The floor has not changed since the old side was taken. For Save As it is the path attribute
    // that tells the sides apart, and undo brings back the former path.
    auto after = processor.createPatchXml (true);
    after->setAttribute ("presetPath", processor.currentPresetPath);
    entry->createNewChildElement ("NewMainPreset")->addChildElement (after.release());
    addHistory (std::move (entry), true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::savePresetAs (const juce::String& path)
{
    const juce::File file (path);
    const auto main = Platform::mainPresetFolder();
    // Only a file inside the Main folder gets a path the preset menu and a
    // reload can find again.
    if (! file.isAChildOf (main))
    {
        showMessageAlert ("Presets can only be saved inside the preset folder.");
        return;
    }
    // The browser gives an absolute path, whereas currentPresetPath keeps the stored form. The
    // file is written to the one and remembered under the other.
    writePresetTo (file, Platform::toStoredPath (file, main), true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::overwritePreset()
{
    // The target is worked out again instead of being kept from the question. Another preset may
    // be current by the time the answer comes, and the Init patch or a foreign path must not be
    // written to.
    const auto target = processor.getPresetFileInsideFolder (processor.currentPresetPath);
    if (target == juce::File() || ! target.hasFileExtension (".hfdkp"))
        return;
    writePresetTo (target, processor.currentPresetPath, false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::recordMainParam (const juce::String& message)
{
    // The whole first word has to match one of the four widget kinds; a longer word with the same
    // beginning is turned away.
    const auto first = message.upToFirstOccurrenceOf (" ", false, false);
    if (first != "HalvexKnob" && first != "Halvex2StateButton" && first != "PopupMenuNumber" && first != "LabelNumber")
        return;
    // From "PopupMenuNumber paramName:InputChannel oldValue:0 curValue:2" the entry gets property
    // InputChannel with 0 on the old side and 2 on the new one. The parameter itself was set by
    // the widget's handler, so nothing is applied here.
    const auto values = ::ActionMessage::readKeys (message, { " paramName:", " oldValue:", " curValue:" });
    const juce::String type = first == "Halvex2StateButton" ? "boolean" : "number";
    auto entry = std::make_unique<juce::XmlElement> ("MainParamChanged");
    addProperty (*entry->createNewChildElement ("OldProperties"), "Value", values[0], type, values[1]);
    addProperty (*entry->createNewChildElement ("NewProperties"), "Value", values[0], type, values[2]);
    addHistory (std::move (entry), false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::recordSwitchOrName (const juce::String& message)
{
    const bool isName = ::ActionMessage::isCommand (message, "HalvexMacroName paramChanged ");
    // While live edit is open, renaming is not recorded step by step. The entry written on closing
    // holds the scene names as they are then.
    if (isName && isLiveEditOn())
        return;
    const auto values = ::ActionMessage::readKeys (message, { " paramName:", " oldValue:", " curValue:" });
    auto entry = std::make_unique<juce::XmlElement> (isName ? "MacroNameChanged" : "LiveSwitchChanged");
    const char* tag = isName ? "Text" : "Value";
    const juce::String type = isName ? "text" : "boolean";
    addProperty (*entry->createNewChildElement ("OldProperties"), tag, values[0], type, values[1]);
    addProperty (*entry->createNewChildElement ("NewProperties"), tag, values[0], type, values[2]);
    addHistory (std::move (entry), isName);
}

void FerrocantoOneV2PluginAudioProcessorEditor::recordMacroChange (const juce::String& message)
{
    const bool isScene = ::ActionMessage::isCommand (message, "Halvex2StateLiveButtonRadio");
    // Scene presses in live edit make no entry of their own. Macro toggles and knobs do not stop
    // here and are recorded in that mode too.
    if (isScene && isLiveEditOn())
        return;
    const juce::String type = ::ActionMessage::isCommand (message, "Halvex2StateMacroToggleButton") ? "boolean" : "number";
    // The keys are listed in the order in which they stand in the message. " paramNum:" is among
    // them so that the macro's own curValue ends there instead of running on into the records.
    const auto values = ::ActionMessage::readKeys (message, { " paramName:", " oldValue:", " curValue:", " paramNum:" });
    auto entry = std::make_unique<juce::XmlElement> ("MacroParamChanged");
    addProperty (*entry->createNewChildElement ("OldProperties"), "Value", values[0], type, values[1]);
    addProperty (*entry->createNewChildElement ("NewProperties"), "Value", values[0], type, values[2]);
    // For a scene change the macro value is a number but the records hold modules switched on or
    // off, so their type is "boolean". For a toggle or a knob the records have the macro's own
    // type.
    entry->addChildElement (recordParamHistory (message, isScene ? "boolean" : type).release());
    addHistory (std::move (entry), false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::liveEditMode (bool open)
{
    // The state at opening is stored as an old side and the state at closing as a new side. replay
    // uses the two as a pair: undo goes back to the first, redo forward to the second.
    auto entry = std::make_unique<juce::XmlElement> (open ? "LiveEditModeOpened" : "LiveEditModeClosed");
    auto* properties = entry->createNewChildElement (open ? "OldProperties" : "NewProperties");
    addProperty (*properties, "Value", "LiveSwitchController", "number", juce::String (currentScene()));
    processor.appendLiveSwitchNamesXml (*properties);
    forEachModuleInFloorOrder (processor.floorModel.get(), [&entry] (int, int, ModuleModel& module) {
        auto* filter = entry->createNewChildElement ("FILTER");
        filter->addChildElement (module.createModuleLiveSwitchXml().release());
        // Parameter 0 is a module's on/off switch. It is stored besides the scene states because a
        // module's current state may differ from what the current scene holds.
        if (module.getNumParameters() > 0)
            addProperty (*filter->createNewChildElement ("MODULESTATE"), "Value", module.getParameterName (0), "boolean",
                         module.getParameter (0) > 0.5f ? "true" : "false");
    });
    addHistory (std::move (entry), true);

    // Comes after the snapshot, so the entry shows the floor before the mode change touches it.
    processor.setLiveEditMode (open);
    for (auto& o : overlays)
        o->setVisible (open);
    // The loop above has shown all overlays, including the one for the module list, which is wrong
    // while the list is hidden.
    if (! floorParts.moduleList->isVisible())
        overlays[2]->setVisible (false);
    // The floor stays usable above its blocker: its panels edit the scenes.
    if (open)
        floorParts.floor->toFront (true);
    if (open)
        processor.floorController->showLiveSwitchEditors (currentScene());
    else
        processor.floorController->hideLiveSwitchEditors();
    // When the call came from code instead of a click, the button is still in its old state. It is
    // set without notification, since its handler would send the same message again.
    macroPanel->getEditLiveSwitchButton()->setToggleState (open, juce::dontSendNotification);
}

void FerrocantoOneV2PluginAudioProcessorEditor::midiLearnOrClear (const juce::String& message)
{
    // Each widget family learns and clears only its own slots, so a name
    // from another family (or a clear-all from one) touches nothing else.
    struct Family
    {
        // The blank at the end of each prefix makes it match a whole word, and its length is also
        // where the verb begins in the message.
        const char* prefix;
        int first, last;
    };
    static constexpr Family families[] = { { "Halvex2StateLiveButton ", 0, 7 },
                                           { "Halvex2StateMacroToggleButton ", 8, 15 },
                                           { "HalvexMacroParameterKnob ", 16, 23 },
                                           { "Halvex2StateOtherMidiButton ", 28, 31 } };
    const Family* family = nullptr;
    for (const auto& f : families)
        if (message.startsWith (f.prefix))
            family = &f;
    if (family == nullptr)
        return;

    // The name is searched within the family's range only. The name of toggle slot 8 in a message
    // from a live switch finds nothing and leaves slot at -1.
    const auto name = ::ActionMessage::readKeys (message, { " paramName:" })[0];
    int slot = -1;
    for (int s = family->first; s <= family->last && slot < 0; ++s)
        if (name == Processor::getMidiSlotName (s))
            slot = s;
    // From "Halvex2StateLiveButton midiLearn paramName:" and a name, this leaves "midiLearn".
    const auto verb = message.substring (juce::String (family->prefix).length())
                          .upToFirstOccurrenceOf (" ", false, false);
    const bool clearAll = verb == "allMidiClear";
    // Learning and clearing one address need a slot. Clearing all works on the family and goes on
    // without one.
    if (slot < 0 && ! clearAll)
        return;

    if (verb == "midiLearn")
    {
        // This only arms the learning. The address arrives later with a MIDI message, and
        // midiLearnFinished makes the entry then.
        processor.withMidiMapper (&MidiMapper::setMidiLearn, true, slot);
        return;
    }
    auto entry = std::make_unique<juce::XmlElement> ("MacroMidiChanged");
    entry->createNewChildElement ("OldProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    // One loop serves both cases: a single clear runs from slot to slot, and a clear-all over the
    // family, such as 16 to 23 for the parameter knobs.
    for (int s = clearAll ? family->first : slot; s <= (clearAll ? family->last : slot); ++s)
        processor.withMidiMapper (&MidiMapper::clearMidiMapping, s);
    entry->createNewChildElement ("NewProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    addHistory (std::move (entry), true);
    updateMidiPanels();
}

void FerrocantoOneV2PluginAudioProcessorEditor::midiLearnFinished()
{
    // The learn's own snapshots, taken when it was armed and when it ended:
    // the grid may not show the learnt address yet, so it is not read here.
    if (isLiveEditOn())
        return;
    auto entry = std::make_unique<juce::XmlElement> ("MacroMidiChanged");
    entry->createNewChildElement ("OldProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiLearnOldXml).release());
    // An address just learnt is locked in place. The lock goes on before the new side is added to
    // the entry.
    lockMidiAddress();
    entry->createNewChildElement ("NewProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiLearnNewXml).release());
    addHistory (std::move (entry), true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::lockMidiAddress()
{
    // The processor's flag and the button that shows it are set together. The menu reads the flag
    // whenever it is built and needs no update.
    processor.lockMidiAddress.store (true);
    if (macroPanel != nullptr)
        macroPanel->getLockMidiAddressButton()->setToggleState (true, juce::dontSendNotification);
}

void FerrocantoOneV2PluginAudioProcessorEditor::gridChanged()
{
    // The whole grid is read back into the processor, with one entry.
    auto& grid = *macroPanel->getMidiEditor();
    // The old side is taken from the processor, which still holds the former values: the combos
    // have changed on screen only.
    auto entry = std::make_unique<juce::XmlElement> ("MacroMidiChanged");
    entry->createNewChildElement ("OldProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());

    // A combo with nothing selected reports index -1, which the limit turns into 0. The same holds
    // for the program change type below.
    processor.withMidiMapper (&MidiMapper::setMidiInputChannel, juce::jlimit (0, 16, grid.getInputChannelCombo()->getSelectedItemIndex()));
    processor.withMidiMapper (&MidiMapper::setProgramChangeType, juce::jlimit (0, 1, grid.getPcTypeCombo()->getSelectedItemIndex()));
    // Counted from 1 in the processor but from 0 in the combo: index 4 is stored as 5 programs per
    // bank.
    processor.withMidiMapper (&MidiMapper::setProgramPerBank, juce::jlimit (1, 128, grid.getProgramPerBankCombo()->getSelectedItemIndex() + 1));
    processor.withMidiMapper (&MidiMapper::setTotalBank, juce::jlimit (1, 128, grid.getTotalBankLabel()->getText().getIntValue()));
    processor.withMidiMapper (&MidiMapper::setAutoPresetChange, grid.getAutoPresetChangeCombo()->getSelectedItemIndex() == 1);
    // Each row's address, range-checked: an empty or foreign selection is
    // "none" (number 128, channel 0), never an index past the tables.
    for (const auto& family : gridRowFamilies)
        for (int row = 0; row < family.rows; ++row)
        {
            const int slot = family.firstSlot + row;
            // Type and number are taken by item index, but the channel by item id, where 0 means
            // that nothing is selected and so serves as "none".
            const int type = (grid.*family.type) (row)->getSelectedItemIndex();
            const int channel = (grid.*family.channel) (row)->getSelectedId();
            const int number = (grid.*family.number) (row)->getSelectedItemIndex();
            // There is no "none" for the type. With nothing selected, the stored type stays.
            if (type >= 0 && type <= 3)
                processor.withMidiMapper (&MidiMapper::setMidiMappingType, slot, type);
            processor.withMidiMapper (&MidiMapper::setMidiMappingChannel, slot, juce::jlimit (0, 16, channel));
            processor.withMidiMapper (&MidiMapper::setMidiMappingNumber, slot, number >= 0 && number <= 127 ? number : 128);
        }

    // An address set by hand is locked just like a learnt one.
    lockMidiAddress();
    // The new side is read back from the processor and not from the grid, so the history holds the
    // values as they were accepted. In live edit the settings apply but the entry is dropped.
    entry->createNewChildElement ("NewProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    if (! isLiveEditOn())
        addHistory (std::move (entry), true);
}

//==============================================================================
// History.

void FerrocantoOneV2PluginAudioProcessorEditor::addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify)
{
    // The buttons are updated at once, because a new entry makes undo possible and may change what
    // can be redone.
    processor.addHistory (std::move (entry), notify);
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateUndoRedoButtons()
{
    if (topBar == nullptr)
        return;
    topBar->undoButton.setEnabled (processor.canUndo());
    topBar->redoButton.setEnabled (processor.canRedo());
}

void FerrocantoOneV2PluginAudioProcessorEditor::undo()
{
    // The processor steps back in its history and returns the entry to reverse, or null at the
    // beginning. The entry still belongs to the processor; replay only reads it.
    if (auto* entry = processor.undo())
        replay (*entry, true);
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::redo()
{
    // The same in the other direction: the entry is applied with its new side.
    if (auto* entry = processor.redo())
        replay (*entry, false);
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::applyFilterChildren (const juce::XmlElement* parent)
{
    if (parent == nullptr)
        return;
    // Modules and FILTER elements are paired by position alone. If there are fewer elements than
    // modules, the remaining modules keep their state.
    auto* element = parent->getChildByName ("FILTER");
    forEachModuleInFloorOrder (processor.floorModel.get(), [&element] (int, int, ModuleModel& module) {
        if (element == nullptr)
            return;
        // Read without notification, then tell the engine: a switched module
        // must reach its engine, not only its panel.
        module.readFilterXml (*element, nullptr);
        if (module.getNumParameters() > 0)
            module.parameterChanged (0);
        // Moves on once for each module visited, which keeps the two sequences in step.
        element = element->getNextElementWithTagName ("FILTER");
    });
}

void FerrocantoOneV2PluginAudioProcessorEditor::replayMainPreset (const juce::XmlElement& entry, bool undoSide)
{
    // The patch is the only child of its holder. If either is absent, the method returns before
    // anything has been cleared.
    auto* holder = entry.getChildByName (undoSide ? "OldMainPreset" : "NewMainPreset");
    auto* patch = holder != nullptr ? holder->getFirstChildElement() : nullptr;
    if (patch == nullptr)
        return;
    processor.currentPresetPath = patch->getStringAttribute ("presetPath");
    auto& controller = *processor.floorController;
    // The floor is emptied before the stored patch is loaded, and the view is rebuilt after it, so
    // the view does not refer to modules that have gone.
    controller.clearModules();
    processor.loadPatchXml (patch, true);
    controller.loadView();
    controller.hideInsertPoints();
    topBar->presetMenu.setPresetPath (processor.currentPresetPath);
    refreshAllFromProcessor();
}

void FerrocantoOneV2PluginAudioProcessorEditor::replay (const juce::XmlElement& entry, bool undoSide)
{
    // Changes to the floor itself are tried first. If the entry was one of those, it is done by
    // now and the branches below, which deal with the editor's own entries, are skipped.
    FloorHistoryReplay floorReplay (*processor.floorController);
    if (undoSide ? floorReplay.undo (entry) : floorReplay.redo (entry))
        return;

    const auto tag = entry.getTagName();
    const char* propertiesTag = undoSide ? "OldProperties" : "NewProperties";
    // Gives the first stored property of the wanted side, or null if the entry has no such side;
    // restore then does nothing.
    auto firstProperty = [&entry, propertiesTag]() -> const juce::XmlElement* {
        auto* p = entry.getChildByName (propertiesTag);
        return p != nullptr ? p->getFirstChildElement() : nullptr;
    };
    auto restore = [this] (const juce::XmlElement* first) {
        if (first != nullptr)
            processor.restorePatchXml (first, true);
    };

    if (tag == "MainPresetChanged" || tag == "MainPresetCleared")
        replayMainPreset (entry, undoSide);
    else if (tag == "MainParamChanged" || tag == "LiveSwitchChanged")
        restore (firstProperty());
    else if (tag == "MacroParamChanged")
    {
        // The macro goes first and the recorded module values after it, so these have the last
        // word even where the macro would set the parameters itself.
        restore (firstProperty());
        if (auto* records = entry.getChildByName ("ParamNum"))
            for (auto* change : records->getChildWithTagNameIterator ("ParamChanged"))
                floorReplay.replayParamChanged (*change, undoSide);
    }
    else if (tag == "MacroNameChanged")
    {
        restore (firstProperty());
        updateMidiPanels();
    }
    else if (tag == "LiveSettingChanged")
    {
        // The names come from the properties and the modules' scene states from the FILTER
        // elements. Both were stored by the same snapshot, so the side must be the same for both.
        restore (firstProperty());
        applyFilterChildren (entry.getChildByName (undoSide ? "OldFILTER" : "NewFILTER"));
        updateLiveSwitchPanel();
    }
    else if (tag == "MacroMidiChanged" || tag == "MidiSettingChanged")
    {
        // A replay restores the mappings even while the address is locked.
        const bool lockedInput = processor.lockInputChannel.load(), lockedMidi = processor.lockMidiAddress.load();
        // Both locks are lifted just for the restore and then set to what they were, so undoing a
        // grid change leaves the user's lock choice alone.
        processor.lockMidiAddress.store (false);
        processor.lockInputChannel.store (false);
        restore (firstProperty());
        processor.lockMidiAddress.store (lockedMidi);
        processor.lockInputChannel.store (lockedInput);
        updateMidiPanels();
    }
    else if (tag == "LiveEditModeClosed" && undoSide)
    {
        // A whole live-edit session counts as one step. Undo takes the closing entry and then
        // steps once more to the opening one, whose stored state is the one to return to.
        if (auto* opened = processor.undo(); opened != nullptr && opened->hasTagName ("LiveEditModeOpened"))
        {
            if (auto* p = opened->getChildByName ("OldProperties"))
                restore (p->getFirstChildElement());
            applyFilterChildren (opened);
        }
    }
    else if (tag == "LiveEditModeOpened" && ! undoSide)
    {
        // The counterpart for redo: from the opening entry it steps on to the closing one and
        // applies the state in which the session ended.
        if (auto* closed = processor.redo(); closed != nullptr && closed->hasTagName ("LiveEditModeClosed"))
        {
            if (auto* p = closed->getChildByName ("NewProperties"))
                restore (p->getFirstChildElement());
            applyFilterChildren (closed);
        }
    }
    // Restoring writes to the processor without touching the widgets, so they are all read anew
    // here, whatever kind of entry it was.
    refreshAllFromProcessor();
}

//==============================================================================
// Panels from the processor.

void FerrocantoOneV2PluginAudioProcessorEditor::copyLiveSwitchName (int source, int destination)
{
    // Scene names are the texts 0 to 7. A larger index would reach the names of the macros, so it
    // is refused.
    if (source < 0 || source > 7 || destination < 0 || destination > 7)
        return;
    processor.setText (destination, processor.getText (source));
    updateLiveSwitchPanel();
}

void FerrocantoOneV2PluginAudioProcessorEditor::swapLiveSwitchNames (int a, int b)
{
    if (a < 0 || a > 7 || b < 0 || b > 7)
        return;
    // The first name is kept aside, as the next line overwrites it. Both texts are in place before
    // the panel is refreshed.
    const auto first = processor.getText (a);
    processor.setText (a, processor.getText (b));
    processor.setText (b, first);
    updateLiveSwitchPanel();
}

void FerrocantoOneV2PluginAudioProcessorEditor::refreshLiveSwitchName (int scene)
{
    // One changed name concerns all eight buttons, since each of them holds the full list of
    // names. Refreshing a single scene would leave the other lists out of date.
    juce::ignoreUnused (scene);
    updateLiveSwitchPanel();
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateLiveSwitchPanel()
{
    if (macroPanel == nullptr)
        return;
    auto& panel = *macroPanel;
    auto& grid = *panel.getMidiEditor();
    // All names are collected first because each button is given the complete list, not just its
    // own name.
    juce::StringArray names;
    for (int i = 0; i < 8; ++i)
        names.add (processor.getText (i));
    const int scene = currentScene();
    for (int i = 0; i < 8; ++i)
    {
        auto* live = panel.getLiveSwitchButton (i);
        live->getNameLabel()->setText (names[i], juce::dontSendNotification);
        live->setLiveSettingNames (names);
        // Sent without notification: buttonClicked would take it for a press and start a scene
        // change.
        live->setToggleState (i == scene, juce::dontSendNotification);
        grid.getLiveSwitchLabel (i)->setText (names[i], juce::dontSendNotification);
        grid.getLiveSwitchTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, i), juce::dontSendNotification);
        grid.getLiveSwitchChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, i), juce::dontSendNotification);
        showMappingNumber (*grid.getLiveSwitchNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, i));
    }
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateMacroPanel()
{
    if (macroPanel == nullptr)
        return;
    auto& panel = *macroPanel;
    auto& grid = *panel.getMidiEditor();
    // The same array is refilled because the floor view holds its address. Text 8 becomes entry 0,
    // so the name of macro 1 stands at index 0 and that of macro 9, the first expression knob, at
    // index 8.
    macroNames.clear();
    for (int k = 8; k < Processor::numProcessorTexts; ++k)
        macroNames.add (processor.getText (k));
    for (int i = 0; i < 8; ++i)
    {
        auto* toggle = panel.getToggleSwitchButton (i);
        toggle->getNameLabel()->setText (processor.getText (8 + i), juce::dontSendNotification);
        const bool on = processor.getParameterValue (Processor::firstMacroToggleIndex + i) > 0.5f;
        toggle->setToggleState (on, juce::dontSendNotification);
        // The remembered state moves along with the shown one. Otherwise the next release would be
        // compared with a state from before this update and record a wrong old value.
        toggle->setLastState (on);
        grid.getToggleSwitchLabel (i)->setText (processor.getText (8 + i), juce::dontSendNotification);
        grid.getToggleSwitchTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, 8 + i), juce::dontSendNotification);
        grid.getToggleSwitchChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, 8 + i), juce::dontSendNotification);
        showMappingNumber (*grid.getToggleSwitchNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 8 + i));
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* knob = panel.getExpressionKnob (i);
        const float value = processor.getParameterValue (Processor::firstMacroParameterIndex + i);
        knob->setValue (value, juce::dontSendNotification);
        // Same rule as for the toggles: the start value of the next gesture is the value now
        // shown.
        knob->setLastValue (value);
        panel.getExpressionLabel (i)->setText (processor.getText (16 + i), juce::dontSendNotification);
        grid.getExpressionKnobLabel (i)->setText (processor.getText (16 + i), juce::dontSendNotification);
        grid.getExpressionKnobTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, 16 + i), juce::dontSendNotification);
        grid.getExpressionKnobChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, 16 + i), juce::dontSendNotification);
        showMappingNumber (*grid.getExpressionKnobNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 16 + i));
    }
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateOtherMidiPanel()
{
    if (macroPanel == nullptr)
        return;
    auto& grid = *macroPanel->getMidiEditor();
    for (int i = 0; i < 4; ++i)
    {
        // The other MIDI rows start at slot 28, so row 0 shows slot 28 and row 3 slot 31.
        grid.getOtherTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, 28 + i), juce::dontSendNotification);
        grid.getOtherChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, 28 + i), juce::dontSendNotification);
        showMappingNumber (*grid.getOtherNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 28 + i));
    }
    grid.getInputChannelCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiInputChannel), juce::dontSendNotification);
    grid.getPcTypeCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getProgramChangeType), juce::dontSendNotification);
    // The processor counts programs from 1 and the combo from 0; gridChanged adds the 1 again.
    grid.getProgramPerBankCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getProgramPerBank) - 1, juce::dontSendNotification);
    grid.getTotalBankLabel()->setText (juce::String (processor.withMidiMapper (&MidiMapper::getTotalBank)), juce::dontSendNotification);
    grid.getAutoPresetChangeCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getAutoPresetChange) ? 1 : 0, juce::dontSendNotification);
    macroPanel->getSaveMidiSettingButton()->setEnabled (! processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
    const auto settingFile = Platform::fileFromStoredPath (processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath));
    // Shows the name of the setting file without folder and extension. The stored path is tested
    // first, so that no path gives an empty label.
    macroPanel->getLockMidiAddressLabel()->setText (processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath).isEmpty()
                                                        ? juce::String()
                                                        : settingFile.getFileNameWithoutExtension(),
                                                    juce::dontSendNotification);
    grid.setAddressControlsDisabled (processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
    // Last, since disabling the address controls may change the height the grid needs.
    relayoutMidiEditorIfNeeded();
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateMidiPanels()
{
    // The row families are brought up to date first; updateOtherMidiPanel follows because it ends
    // with the relayout of the grid.
    updateLiveSwitchPanel();
    updateMacroPanel();
    updateOtherMidiPanel();
}

// Shows the processor's state in every widget of the top bar and the macro panel. Nothing is
// notified, or each update would be written back and recorded as an edit. Where a widget remembers
// a last state, that is set too, so the next gesture starts from the right old value.
void FerrocantoOneV2PluginAudioProcessorEditor::refreshAllFromProcessor()
{
    auto& bar = *topBar;
    auto value = [this] (int index) { return processor.getParameterValue (index); };

    bar.power.setToggleState (value (Processor::onBypassIndex) > 0.5f, juce::dontSendNotification);
    bar.power.setLastState (bar.power.getToggleState());
    bar.limiterOn.setToggleState (value (Processor::limiterOnIndex) > 0.5f, juce::dontSendNotification);
    bar.limiterOn.setLastState (bar.limiterOn.getToggleState());
    const bool sync = value (Processor::bpmSyncOnIndex) > 0.5f;
    bar.bpmSync.setToggleState (sync, juce::dontSendNotification);
    bar.bpmSync.setLastState (sync);
    bar.showTempoSyncState (sync);
    // Turns the stored 0 to 1 into BPM, the reverse of what labelTextChanged writes: 0 gives 20, 1
    // gives 480, and about 0.217 gives 120.
    bar.bpmField.setText (tempoText (value (Processor::bpmIndex) * 460.0f + 20.0f), juce::dontSendNotification);
    const char* channelTexts[] = { "INPUT L", "INPUT R", "SUM L+R", "STEREO" };
    bar.inputChannel.getLabel()->setText (
        channelTexts[juce::jlimit (0, 3, EditorLayout::nearest (value (Processor::inputChannelIndex) * 3.0))],
        juce::dontSendNotification);
    for (auto [knob, index] : { std::pair<HalvexKnob*, int> { &bar.inputVolume, Processor::inputVolumeIndex },
                                std::pair<HalvexKnob*, int> { &bar.outputVolume, Processor::outputVolumeIndex } })
    {
        knob->setValue (value (index), juce::dontSendNotification);
        knob->setLastValue (value (index));
    }
    bar.presetMenu.setPresetPath (processor.currentPresetPath);
    bar.tunerButton.setToggleState (processor.isTunerOn(), juce::dontSendNotification);

    const int type = macroSwitchType();
    macroPanel->setSwitchMode (type);
    for (int i = 0; i < 3; ++i)
        macroPanel->getModeRadioButton (i)->setToggleState (i == type, juce::dontSendNotification);
    macroPanel->getLockMidiAddressButton()->setToggleState (processor.lockMidiAddress.load(), juce::dontSendNotification);
    updateMidiPanels();
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::showTrashTarget()
{
    floorParts.trash->setVisible (true);
    // Raised above the floor and the panels that were added after it. The false keeps the keyboard
    // focus where it is.
    floorParts.trash->toFront (false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::hideTrashTarget()
{
    floorParts.trash->setVisible (false);
}

//==============================================================================
void FerrocantoOneV2PluginAudioProcessorEditor::reportLoad (int modulesKeptAside, int entriesSkipped)
{
    // Shown by the timer with the processor's own load report.
    processor.modulesKeptAside.fetch_add (modulesKeptAside);
    // The counts are added, not set: loads of 3 and 2 before the next tick are reported together
    // as 5. The tick takes the sum and resets it to 0.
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
    // Both counts are compared with those of the previous tick. A fall from 3 to 2 means that
    // something closed and causes one repaint; a rise causes none.
    const int drags = juce::Desktop::getInstance().getNumDraggingMouseSources();
    if (menus < menusLastSeen || drags < dragsLastSeen)
        repaint();
    menusLastSeen = menus;
    dragsLastSeen = drags;

    // exchange reads and clears the flag in one step, so each refusal is reported once. The
    // acquire order makes sure that the version text written before the flag was raised is visible
    // when it is read below.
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
    // The notice is removed by taking it. It is therefore asked for only when this editor can show
    // it; a hidden one would use it up unseen.
    if (inAShownWindow())
        if (const auto notice = XmlGuard::takeSetAsideNotice(); notice.isNotEmpty())
            showMessageAlert (notice);
    {
        // Both reports go into one alert, because a second call of showMessageAlert would replace
        // the first before it could be read.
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

    // The flag says that the tuner state was set somewhere; the comparison then avoids touching a
    // button that already shows it.
    if (processor.tunerChanged.exchange (false))
        if (bar.tunerButton.getToggleState() != processor.isTunerOn())
        {
            bar.tunerButton.setToggleState (processor.isTunerOn(), juce::dontSendNotification);
            bar.showTuner (processor.isTunerOn());
        }

    const auto& mapper = processor.getMidiMapper();
    // A tapped tempo is shown for as long as tapping is recent, and not while the user is typing
    // in the field, whose text it would overwrite.
    if (mapper.getTapCounter() < MidiMapper::tapIdleMs && ! bar.bpmField.isBeingEdited())
    {
        const auto text = juce::String (mapper.getLastTappedTempo());
        if (bar.bpmField.getText() != text)
            bar.bpmField.setText (text, juce::dontSendNotification);
    }
    // Tapping ends outside the editor, so its history entry is made here, from the tempo before
    // and after. It goes through the same message as a typed tempo and looks the same in the
    // history.
    if (processor.tapTempoPairPending.exchange (false))
        actionListenerCallback ("LabelNumber paramName:BPM oldValue:" + juce::String (mapper.getTapTempoBefore())
                                + " curValue:" + juce::String (mapper.getTapTempoAfter()));

    bar.inputMeterL.setFrameFromProportion (processor.inputLevelLeft.load());
    bar.inputMeterR.setFrameFromProportion (processor.inputLevelRight.load());
    bar.outputMeterL.setFrameFromProportion (processor.outputLevelLeft.load());
    bar.outputMeterR.setFrameFromProportion (processor.outputLevelRight.load());

    const float tempo = processor.hostTempo.load();
    // Compared for exact equality on purpose: the value is only copied, not computed, and the
    // label needs writing whenever it is not the same one.
    if (tempo != lastHostTempo)
    {
        lastHostTempo = tempo;
        bar.hostTempoLabel.setText (tempoText (tempo), juce::dontSendNotification);
    }
    bar.limiterLed.setFrameFromProportion (processor.isLimiterOn() ? 1.0f : 0.0f);

    // While an address is being learnt, the whole panel is locked, so no other control can change
    // a mapping until the learning has ended.
    macroPanel->setEnabled (! mapper.isLearnActive());

    // The flag is cleared before the refresh and not after it. A change that comes in during the
    // refresh raises it again and is picked up by the next tick.
    if (processor.parametersChanged.exchange (false))
        refreshAllFromProcessor();
    if (processor.historyChanged.exchange (false))
        updateUndoRedoButtons();
    // The same order as above: first the flag is cleared, then the views are brought up to date.
    if (processor.floorController->macroViewsDirty.exchange (false))
        processor.floorController->refreshMacroViews();
    // Done on each tick, since the constructor told the controller that the scene changes are
    // polled from elsewhere; the destructor takes that back.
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
    // JUCE passes the returned editor to the host wrapper, which owns it and deletes it when the
    // window closes.
    return new FerrocantoOneV2PluginAudioProcessorEditor (*this);
}

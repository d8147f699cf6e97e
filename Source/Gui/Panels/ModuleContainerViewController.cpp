/*
 * Connects the container module's panel to its model: a header with power switch, preset menu and
 * type button, two inner lines, and optional side bars with knobs and sliders. User changes run
 * through sliderValueChanged, buttonClicked and typeMenuResult into the container's parameters,
 * while updateAllFromModel and refreshParameter bring values back silently, so the two directions
 * do not feed each other. Text messages from controls and dialogs meet in actionListenerCallback,
 * which saves presets, passes on parameter history or handles macro assignment. Loading and
 * clearing a preset are requested by action message. The container pointer may be null, so
 * parameter reads and writes check it first.
 */
#include "Gui/Panels/ModuleContainerViewController.h"

#include "Platform/PlatformOpen.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Floor/DragDescription.h"
#include "Gui/Panels/ContainerPresets.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Floor/ModuleContainerModel.h"

namespace
{
    using CM = ModuleContainerModel;

    // Gives a parameter's name even without a model, because the constructor names its controls in
    // the initialiser list, where the model may be null. The fallback table is indexed by
    // parameter number, so its order must match the model's numbering and the number must lie
    // within 0 to 6.
    juce::String keyOf (ModuleContainerModel* model, int parameter)
    {
        static const char* const fallback[] = { "OnBypass", "Type", "InputVolume", "CrossoverFrequency", "OutputVolume",
                                                "ParallelMix", "ShowSideBarOn" };
        return model != nullptr ? juce::String (model->getParameterName (parameter)) : juce::String (fallback[parameter]);
    }

    // Indexed by the container type as currentType returns it: 0 serial, 1 parallel, 2 crossover.
    const char* const typeStrips[3] = { "container_type_serial_18x54", "container_type_parallel_18x54",
                                        "container_type_crossover_18x54" };
}

ModuleContainerViewController::ModuleContainerViewController (ModuleContainerModel* model, juce::Component* parent,
                                                              const juce::String& name)
    : ModuleViewController (model, parent, name),
      container (model),
      powerSwitch (keyOf (model, CM::onBypassParam)),
      inputKnob (keyOf (model, CM::inputVolumeParam)),
      outputKnob (keyOf (model, CM::outputVolumeParam)),
      balanceSlider (keyOf (model, CM::parallelMixParam)),
      crossoverSlider (keyOf (model, CM::crossoverFrequencyParam))
{
    // Parallel and crossover end in the same picture on the right; serial has an exit of its own.
    const auto mixOut = HalvexArtwork::get ("container_side_mix_out_50x488");
    sides[0] = { HalvexArtwork::get ("container_side_serial_in_50x488"), HalvexArtwork::get ("container_side_serial_out_50x488") };
    sides[1] = { HalvexArtwork::get ("container_side_parallel_in_50x488"), mixOut };
    sides[2] = { HalvexArtwork::get ("container_side_crossover_in_50x488"), mixOut };
    for (auto& line : lines)
    {
        addAndMakeVisible (line);
        line.setPopupParent (parent);
        line.setSize (ContainerFloorView::minimumLineWidth, FloorView::panelHeight);
    }
    addAndMakeVisible (powerSwitch);
    powerSwitch.setImage (HalvexArtwork::get ("container_power_18x90"), false);
    // The button flips its own state before buttonClicked runs, so the handler reads the new state
    // and not the old one.
    powerSwitch.setClickingTogglesState (true);
    powerSwitch.setBounds (5, 5, 18, 18);
    powerSwitch.addListener (this);
    powerSwitch.addActionListener (this);

    // The folder has to exist before updateAllFromModel, at the end of the constructor, makes the
    // menu scan it.
    ContainerPresets::ensureFolder();
    addAndMakeVisible (presetMenu);
    presetMenu.setRootFolder (ContainerPresets::folder());
    presetMenu.setWildcard (ContainerPresets::wildcard);
    presetMenu.setFont (juce::Font (HalvexArtwork::getTypeface (false)).withHeight (12.0f));
    presetMenu.setColour (juce::Label::textColourId, juce::Colour (253, 237, 162).withAlpha (0.45f));
    presetMenu.setJustificationType (juce::Justification::centredLeft);
    presetMenu.addListener (this);
    for (auto* arrow : { &previousArrow, &nextArrow })
    {
        addAndMakeVisible (*arrow);
        arrow->setImage (HalvexArtwork::get (arrow == &previousArrow ? "tuner_up_6x8" : "tuner_down_6x8"), false);
        arrow->addListener (this);
    }

    addAndMakeVisible (typeButton);
    // The menu opens on the press itself. The button does not toggle, since its image follows the
    // model's type and not a state of its own.
    typeButton.setTriggeredOnMouseDown (true);
    typeButton.setClickingTogglesState (false);
    typeButton.addListener (this);

    const auto knobStrip = HalvexArtwork::get ("knob_exp_40");
    const auto thumb = HalvexArtwork::get ("container_thumb_34x22");
    for (auto* knob : { &inputKnob, &outputKnob })
    {
        // Side bar controls are added hidden; showSideBarControls decides from the type and the
        // side bar parameter which of them appear.
        addChildComponent (*knob);
        knob->setImage (knobStrip, 101);
    }
    addChildComponent (balanceSlider);
    balanceSlider.setImage (thumb);
    addChildComponent (flipButton);
    flipButton.setImage (HalvexArtwork::get ("container_flip_20x40"), false);
    flipButton.addListener (this);
    addChildComponent (crossoverSlider);
    crossoverSlider.setImage (thumb);
    // The controls are of different classes, so each is cast to the shared base to go through one
    // loop.
    for (juce::Slider* slider : { static_cast<juce::Slider*> (&inputKnob), static_cast<juce::Slider*> (&outputKnob),
                                  static_cast<juce::Slider*> (&balanceSlider), static_cast<juce::Slider*> (&crossoverSlider) })
    {
        slider->setScrollWheelEnabled (false);
        slider->setPopupDisplayEnabled (true, true, parent, 2000);
        // A double click or an alt-click returns the control to 0.5. For the balance slider, whose
        // value is the inverse of its parameter, 0.5 means the same on both sides.
        slider->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
        slider->addListener (this);
    }
    for (juce::ActionBroadcaster* b : { static_cast<juce::ActionBroadcaster*> (&inputKnob),
                                        static_cast<juce::ActionBroadcaster*> (&outputKnob),
                                        static_cast<juce::ActionBroadcaster*> (&balanceSlider),
                                        static_cast<juce::ActionBroadcaster*> (&crossoverSlider) })
        b->addActionListener (this);
    // Children added later lie in front, so the live switch overlay is raised above the controls
    // added so far.
    liveSwitchEditor.toFront (false);

    dragTypeWord = DragDescription::containerPanelWord;
    moduleId = 2201;
    setSize (100, FloorView::floorHeight);
    // The width of 100 set above is provisional: this call reads the model and ends in resized,
    // which replaces it with the width the lines need.
    updateAllFromModel();
}

ModuleContainerViewController::~ModuleContainerViewController()
{
    // The lower line's panels go before the upper line's.
    lines[1].clearFloor (lines[1].getFloorId());
    lines[0].clearFloor (lines[0].getFloorId());
}

ContainerFloorView* ModuleContainerViewController::getLineView (int index)
{
    // Any index other than 0 or 1 gives null, so callers can probe without knowing the number of
    // lines.
    return index == 0 || index == 1 ? &lines[index] : nullptr;
}

void ModuleContainerViewController::setSharedFolderState (const SharedFolderState* folders)
{
    // A null pointer leaves the lines with the state they already have.
    if (folders != nullptr)
        for (auto& line : lines)
            line.setSharedFolderState (*folders);
}

void ModuleContainerViewController::setAddModuleMenu (AddModuleMenuInterface* menu)
{
    ModuleViewController::setAddModuleMenu (menu);
    for (auto& line : lines)
        line.setAddModuleMenu (menu);
}

void ModuleContainerViewController::setMacroNames (const juce::StringArray* names)
{
    for (auto& line : lines)
    {
        line.setMacroNames (names);
        // Panels already standing in the line are given the names one by one as well.
        for (int i = 0; i < line.getNumModuleViews(); ++i)
            line.getModuleView (i)->setMacroNames (names);
    }
}

bool ModuleContainerViewController::sideBarsShown() const
{
    // The count is checked first because index 6 is read directly. The value must exceed 0.5, so
    // exactly 0.5 still counts as hidden.
    return container != nullptr && container->getNumParameters() > 6 && container->getParameter (6) > 0.5f;
}

void ModuleContainerViewController::showLiveSwitchEditor (int index, bool on)
{
    // The base class goes first; raising the lines afterwards puts them above the container's own
    // overlay, so the panels inside stay reachable in live-edit mode.
    ModuleViewController::showLiveSwitchEditor (index, on);
    for (auto& line : lines)
        line.toFront (false);
    repaint();
}

void ModuleContainerViewController::resized()
{
    // The setBounds call below changes this component's own size and so calls resized again. The
    // flag makes that inner call return at once, and the outer one finishes the layout with the
    // final width.
    if (inResized)
        return;
    const juce::ScopedValueSetter<bool> guard (inResized, true);
    // Both totals must be up to date before the preferred widths are compared.
    for (auto& line : lines)
        line.computeTotalWidth();
    // Both lines get the width of the wider one. With lines of 300 and 200 and the side bars
    // shown, the panel becomes 300 + 2 * 50 = 400 wide and both lines start at x = 50; without
    // side bars it is 300 wide and they start at 0.
    const int lineWidth = juce::jmax (lines[0].getPreferredWidth(), lines[1].getPreferredWidth());
    const int side = sideBarsShown() ? sideBarWidth : 0;
    setBounds (getX(), getY(), lineWidth + 2 * side, getHeight());
    for (int i = 0; i < 2; ++i)
    {
        lines[i].setBounds (side, lineTop[i], lineWidth, FloorView::panelHeight);
        lines[i].computeLayout();
        lines[i].animateToLayout();
        lines[i].hideInsertViews();
    }
    const int w = getWidth();
    // The menu ends where the arrows begin: at a width of 400 it runs from 27 to 27 + 336 = 363,
    // which is w - 37. The minimum of 10 keeps its width positive on a very narrow panel.
    presetMenu.setBounds (27, 2, juce::jmax (10, w - 64), 24);
    previousArrow.setBounds (w - 37, 2, 10, 12);
    nextArrow.setBounds (w - 37, 14, 10, 12);
    balanceSlider.setBounds (w - 42, 176, 35, 190);
    inputKnob.setBounds (5, 55, 40, 40);
    flipButton.setBounds (w - 35, 46, 20, 20);
    crossoverSlider.setBounds (7, 176, 35, 190);
    crossoverSlider.toFront (false);
    outputKnob.setBounds (w - 45, 445, 40, 40);
    typeButton.setBounds (w - 23, 5, 18, 18);
    // A visible overlay has to follow the new width, or it would cover just part of the panel.
    if (liveSwitchEditor.isVisible())
        liveSwitchEditor.setBounds (getLocalBounds());
}

void ModuleContainerViewController::paint (juce::Graphics& g)
{
    // The header and footer bands, then the side bars; the lines paint their own.
    const int w = getWidth();
    const juce::Colour light (46, 46, 46), band (27, 28, 29), dark (20, 20, 20);
    g.setColour (light);
    g.fillRect (1, 2, w - 2, 2);
    g.fillRect (1, 516, w - 2, 2);
    g.setColour (band);
    g.fillRect (1, 4, w - 2, 20);
    g.fillRect (1, 518, w - 2, 20);
    g.setColour (dark);
    g.fillRect (1, 24, w - 2, 2);
    g.fillRect (1, 538, w - 2, 2);
    if (! sideBarsShown())
        return;
    // Each bar is 48 wide inside a 50 pixel margin. Its two blocks start at y = 28 and y = 272,
    // one pixel below the tops of the two lines, so a change to lineTop has to be repeated here.
    for (int x : { 1, w - 49 })
    {
        g.setColour (light);
        g.fillRect (x, 28, 48, 2);
        g.fillRect (x, 272, 48, 2);
        g.setColour (band);
        g.fillRect (x, 30, 48, 238);
        g.fillRect (x, 274, 48, 238);
        g.setColour (dark);
        g.fillRect (x, 268, 48, 2);
        g.fillRect (x, 512, 48, 2);
    }
    // The routing through the lines, left and right, whole at their own size.
    const int t = currentType();
    // In parallel mode a disc in the band colour covers the edge lines where the two left blocks
    // meet, from y = 264 to 276. It is drawn before the pictures so that it lies beneath them.
    if (t == 1)
    {
        g.setColour (band);
        g.fillEllipse (6.0f, 264.0f, 12.0f, 12.0f);
    }
    const auto& pictures = sidePictures (t);
    for (const auto* picture : { &pictures.left, &pictures.right })
        if (picture->isValid())
        {
            // The address tells the two pictures apart: the left one sits at x = 0, the right one
            // flush with the right edge, for example at 350 for a 50 pixel picture on a panel 400
            // wide.
            const int x = picture == &pictures.left ? 0 : w - picture->getWidth();
            HalvexArtwork::drawFrame (g, *picture, picture->getBounds(), picture->getBounds().withPosition (x, 27));
        }
}

std::pair<juce::Image, juce::Image> ModuleContainerViewController::getSidePictures() const
{
    if (! sideBarsShown())
        return {};
    const auto& pictures = sidePictures (currentType());
    return { pictures.left, pictures.right };
}

bool ModuleContainerViewController::isInterestedInDragSource (const SourceDetails& details)
{
    // Module icons are accepted anywhere on the panel. Container icons are accepted just when this
    // container sits on floor 0 and the pointer is outside both lines; over a line they fall
    // through to the refusal below.
    const auto kind = DragDescription::kindOf (details.description);
    if (kind == DragDescription::Kind::moduleIcon)
        return true;
    if (kind == DragDescription::Kind::containerIcon && floorId == 0)
    {
        // A container icon replaces the container only over its frame.
        const auto at = details.localPosition.toInt();
        if (! lines[0].getBounds().contains (at) && ! lines[1].getBounds().contains (at))
            return true;
    }
    // A refused drag also takes back a highlight left from an earlier position, for instance when
    // a container icon moves from the frame onto a line.
    if (highlighted)
    {
        highlighted = false;
        repaint();
    }
    return false;
}

//==============================================================================
juce::String ModuleContainerViewController::getPresetPath() const
{
    if (container == nullptr)
        return ContainerPresets::initPreset;
    // Text slot 0 of the container holds the preset path. Resolving it to a file and converting it
    // back gives the menu, the history and the load message one and the same spelling.
    const auto stored = container->getText (0);
    const auto file = ContainerPresets::resolveStoredPath (stored);
    return ContainerPresets::storedPathOf (file);
}

void ModuleContainerViewController::setPresetPath (const juce::String& storedPath)
{
    if (container != nullptr)
        container->setText (0, storedPath);
}

int ModuleContainerViewController::currentType() const
{
    // The type is stored as 0, 0.5 or 1, so doubling gives 0, 1 or 2. Clamping keeps the result
    // usable as an index for the strips and side pictures, and a missing model counts as serial.
    return container != nullptr ? juce::jlimit (0, 2, ModuleXml::roundHalfEven (container->getParameter (CM::typeParam) * 2.0))
                                : 0;
}

void ModuleContainerViewController::setTypeButtonImage (int type)
{
    // A type outside 0 to 2 keeps the image shown before, as the strip table has just three
    // entries.
    if (type >= 0 && type <= 2)
        typeButton.setImage (HalvexArtwork::get (typeStrips[type]), false);
    typeButton.repaint();
}

void ModuleContainerViewController::showSideBarControls()
{
    // With the side bars shown, serial has the two volume knobs, parallel adds the balance slider
    // and the flip button, and crossover adds the frequency slider as well. With them hidden, none
    // of these is visible. Call this after each change of type or side bar state.
    const bool shown = sideBarsShown();
    const int t = currentType();
    inputKnob.setVisible (shown);
    outputKnob.setVisible (shown);
    balanceSlider.setVisible (shown && t > 0);
    flipButton.setVisible (shown && t > 0);
    crossoverSlider.setVisible (shown && t == 2);
    if (t == 1 || t == 2)
        balanceSlider.setCrossoverText (t == 2);
}

void ModuleContainerViewController::refreshParameter (int parameter, bool withMacroIndex)
{
    if (container == nullptr)
        return;
    // Copies one parameter into its control. The values are set without notification, because a
    // notified change would come back through sliderValueChanged or buttonClicked and be written
    // to the model again. The remember calls come after the new value is in place.
    const float value = container->getParameter (parameter);
    const int macro = container->getMacroIndex (parameter);
    switch (parameter)
    {
        case CM::onBypassParam:
            powerSwitch.setToggleState (value > 0.5f, juce::dontSendNotification);
            powerSwitch.rememberState();
            if (withMacroIndex)
                powerSwitch.macroIndex = macro;
            break;
        case CM::inputVolumeParam:
        case CM::outputVolumeParam:
        {
            auto& knob = parameter == CM::inputVolumeParam ? inputKnob : outputKnob;
            knob.setValue (value, juce::dontSendNotification);
            knob.rememberValue();
            if (withMacroIndex)
                knob.macroIndex = macro;
            break;
        }
        case CM::parallelMixParam:
            // The slider runs opposite to the parameter: a mix of 0.2 is shown at 0.8.
            // sliderValueChanged applies the same inversion on the way back, so the two must be
            // changed together.
            balanceSlider.setValue (1.0 - value, juce::dontSendNotification);
            balanceSlider.rememberValue();
            if (withMacroIndex)
                balanceSlider.macroIndex = macro;
            break;
        case CM::crossoverFrequencyParam:
            crossoverSlider.setValue (value, juce::dontSendNotification);
            crossoverSlider.rememberValue();
            if (withMacroIndex)
                crossoverSlider.macroIndex = macro;
            break;
        // The type and the side bar switch have no control with a value here; the type button's
        // image and showSideBarControls reflect them.
        default:
            break;
    }
}

void ModuleContainerViewController::updateAllFromModel()
{
    // This makes the menu walk the preset folder again, so a full update costs a directory scan.
    presetMenu.setCurrentFile (getPresetPath());
    for (int parameter : { 0, 2, 4, 5, 3 })
        refreshParameter (parameter, true);
    setTypeButtonImage (currentType());
    showSideBarControls();
    // The side bar parameter may have changed with the model, and the panel's width depends on it.
    resized();
    repaint();
}

void ModuleContainerViewController::updateMacroControlledFromModel (int, float)
{
    if (container == nullptr)
        return;
    // Both arguments are ignored: each control assigned to some macro is read again, whichever
    // macro moved. An index of 0 or below counts as unassigned. The assignment itself is left
    // alone here, hence the false.
    for (int parameter : { 0, 2, 4, 5, 3 })
        if (container->getMacroIndex (parameter) > 0)
            refreshParameter (parameter, false);
}

void ModuleContainerViewController::showPowerState (bool on)
{
    // Changes the display alone; without a notification nothing is written to the model.
    powerSwitch.setToggleState (on, juce::dontSendNotification);
    powerSwitch.rememberState();
}

void ModuleContainerViewController::sliderValueChanged (juce::Slider* slider)
{
    if (container == nullptr)
        return;
    // Stays at -1 for a slider that is not one of the four, and such a change is dropped below.
    int parameter = -1;
    float value = (float) slider->getValue();
    if (slider == &inputKnob)
        parameter = CM::inputVolumeParam;
    else if (slider == &outputKnob)
        parameter = CM::outputVolumeParam;
    else if (slider == &crossoverSlider)
        parameter = CM::crossoverFrequencyParam;
    else if (slider == &balanceSlider)
    {
        parameter = CM::parallelMixParam;
        value = 1.0f - value;
    }
    if (parameter < 0)
        return;
    container->writeParameter (parameter, value);
}

juce::PopupMenu ModuleContainerViewController::buildTypeMenu() const
{
    const int t = currentType();
    juce::PopupMenu menu;
    // Item ids 1 to 3 are the type plus one, because 0 is what a menu returns when it is
    // dismissed. typeMenuResult relies on this numbering.
    menu.addItem (1, "Serial", true, t == 0);
    menu.addItem (2, "Parallel", true, t == 1);
    menu.addItem (3, "Crossover", true, t == 2);
    menu.addSeparator();
    menu.addItem (4, "Show Container Settings", true, sideBarsShown());
    return menu;
}

void ModuleContainerViewController::typeMenuResult (int r, int t0)
{
    if (container == nullptr)
        return;
    // t0 is the type from when the menu was opened. Choosing crossover from serial gives r = 3, t
    // = 2 and a stored value of 1.0, which currentType reads back as 2. Choosing the type already
    // active, or dismissing the menu, changes nothing and records no history.
    if (r >= 1 && r <= 3 && r - 1 != t0)
    {
        const int t = r - 1;
        container->writeParameter (CM::typeParam, (float) t * 0.5f);
        setTypeButtonImage (t);
        showSideBarControls();
        repaint();
        // The message takes the same route as those from the controls: actionListenerCallback
        // recognises its first word and sends it on as parameter history. No layout is needed,
        // since the type does not affect the width.
        actionListenerCallback ("PopupMenuNumber paramName:" + keyOf (container, CM::typeParam) + " oldValue:"
                                + juce::String (t0) + " curValue:" + juce::String (t));
        return;
    }
    if (r == 4)
    {
        // Read before the write, since both the new value and the history entry are derived from
        // the old state.
        const bool before = sideBarsShown();
        container->writeParameter (CM::showSideBarParam, before ? 0.0f : 1.0f);
        showSideBarControls();
        // Showing or hiding the bars changes the width by 100 pixels and shifts both lines.
        resized();
        actionListenerCallback ("HalvexTrueFalseArrangeView paramName:" + keyOf (container, CM::showSideBarParam)
                                + " oldValue:" + (before ? "true" : "false") + " curValue:" + (before ? "false" : "true"));
    }
}

bool ModuleContainerViewController::saveTo (const juce::File& file, bool excludeMacroSettings, bool adoptPath)
{
    if (container == nullptr)
        return false;
    // A save-as writes the file's own path into it; a failed one keeps the old.
    const auto oldText = container->getText (0);
    if (adoptPath)
        setPresetPath (ContainerPresets::storedPathOf (file));
    if (! ContainerPresets::save (*container, file, excludeMacroSettings))
    {
        // Puts the old text back. When the path was not adopted this rewrites the same text, so no
        // separate case is needed.
        setPresetPath (oldText);
        // This alert gets no action listener, unlike the overwrite alert: its ok would otherwise
        // arrive in actionListenerCallback as a confirmed overwrite and start another save.
        saveFailedAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 0, 0, false);
        saveFailedAlert->setMessageText ("The container preset could not be saved at:\n\n\"" + file.getFullPathName()
                                         + "\"");
        if (popupParent != nullptr)
            saveFailedAlert->centreAroundComponent (popupParent, 486, 200);
        saveFailedAlert->show (1, 1, {});
        return false;
    }
    // Rebuilds the menu too, so that a newly written file is listed and ticked.
    if (adoptPath)
        presetMenu.setCurrentFile (getPresetPath());
    return true;
}

void ModuleContainerViewController::choosePreset (const juce::String& storedPath)
{
    // Taken before the next lines overwrite it, because the load message carries the old path
    // along with the new one.
    const auto oldPath = getPresetPath();
    const auto file = ContainerPresets::resolveStoredPath (storedPath);
    setPresetPath (ContainerPresets::storedPathOf (file));
    // The path is stored in either case, but the load is requested just when the file exists. The
    // message names both inner floors as well as the container's own place.
    if (file.existsAsFile())
        sendActionMessage (ContainerPresets::loadMessage (lines[0].getFloorId(), lines[1].getFloorId(), floorId, columnId,
                                                          oldPath, ContainerPresets::storedPathOf (file), file));
}

void ModuleContainerViewController::stepContainerPreset (int direction)
{
    // Stepping changes the menu's selection without telling its listeners, so labelTextChanged
    // does not run and the preset has to be chosen explicitly below.
    if (direction == 1)
        presetMenu.selectPrevious();
    else
        presetMenu.selectNext();
    choosePreset (presetMenu.getCurrentFile());
}

void ModuleContainerViewController::labelTextChanged (juce::Label* label)
{
    if (label != &presetMenu)
        return;
    // Commands and preset files arrive through this one callback. An id that matches no command
    // falls to the default case, where the menu's current file is already the newly picked one.
    switch (presetMenu.getSelectedId())
    {
        case FdV2PresetMenuAndSave::saveContainer:
        {
            // Nothing is written yet: the alert merely asks, and its ok message makes
            // actionListenerCallback resolve the path again and save. The tick box starts with the
            // last choice made.
            const auto file = ContainerPresets::resolveStoredPath (getPresetPath());
            overwriteAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 0, 0, true,
                                                                     excludeMacroSettings, excludeMacroSettingsText);
            overwriteAlert->setMessageText ("Are you sure you want to overwrite this preset?\n\n\""
                                            + file.getRelativePathFrom (ContainerPresets::folder()) + "\"");
            overwriteAlert->addActionListener (this);
            if (popupParent != nullptr)
                overwriteAlert->centreAroundComponent (popupParent, 486, 200);
            overwriteAlert->show (2, 1, {});
            overwriteAlert->bringToFront();
            break;
        }
        case FdV2PresetMenuAndSave::saveContainerAs:
        {
            // Built on first use and kept for later saves, so the listener is added once.
            if (saveBrowser == nullptr)
            {
                // Unticked at first: a preset saved without its live switches
                // is off in every scene wherever it is loaded.
                saveBrowser = std::make_unique<HalvexFileBrowser> ("Halvex Save File Browser", "Save Container As",
                                                                   ContainerPresets::folder(), ContainerPresets::wildcard,
                                                                   5, 1, 5, 3, 8, true, excludeMacroSettings,
                                                                   excludeMacroSettingsText);
                saveBrowser->setSaveRootPath (ContainerPresets::folder().getFullPathName());
                saveBrowser->setFileExtension (ContainerPresets::extension);
                saveBrowser->addActionListener (this);
            }
            if (popupParent != nullptr)
                saveBrowser->centreAroundComponent (popupParent, 640, 480);
            saveBrowser->show ({});
            saveBrowser->toFront (true);
            break;
        }
        case FdV2PresetMenuAndSave::clearCurrentContainer:
        {
            // The old path travels with the request; the stored path is not touched here.
            const auto oldPath = getPresetPath();
            sendActionMessage (ContainerPresets::clearMessage (lines[0].getFloorId(), lines[1].getFloorId(), floorId,
                                                               columnId, oldPath));
            break;
        }
        case FdV2PresetMenuAndSave::goToContainerFolder:
            Platform::openInDesktop (ContainerPresets::folder());
            break;
        default:
            choosePreset (presetMenu.getCurrentFile());
            break;
    }
}

void ModuleContainerViewController::buttonClicked (juce::Button* button)
{
    if (button == &powerSwitch && container != nullptr)
    {
        container->writeParameter (CM::onBypassParam, powerSwitch.getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == &typeButton)
    {
        // The menu answers later, when the model may already hold another type, so the type at
        // opening is kept for the comparison and the history. The panel may also be deleted while
        // the menu is open; the safe pointer then turns null and the result is dropped.
        const int t0 = currentType();
        juce::Component::SafePointer<ModuleContainerViewController> safeThis (this);
        buildTypeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&typeButton),
                                       [safeThis, t0] (int result) {
                                           if (safeThis != nullptr)
                                               safeThis->typeMenuResult (result, t0);
                                       });
    }
    else if (button == &flipButton)
    {
        // Jumps to the far end: from 0.3 to 1.0, from 0.7 to 0.0, and from exactly 0.5 to 1.0. The
        // synchronous notification makes sliderValueChanged write the parameter before the history
        // entry is sent. That entry is in parameter terms, so 0.3 to 1.0 is reported as 0.7 to 0.
        const double c = balanceSlider.getValue();
        const double target = c <= 0.5 ? 1.0 : 0.0;
        balanceSlider.setValue (target, juce::sendNotificationSync);
        balanceSlider.rememberValue();
        actionListenerCallback ("HalvexVerticalSlider paramName:" + balanceSlider.getName() + " oldValue:"
                                + ModuleXml::formatContinuous ((float) (1.0 - c)) + " curValue:"
                                + ModuleXml::formatContinuous ((float) (1.0 - target)));
    }
    else if (button == &previousArrow)
        stepContainerPreset (1);
    else if (button == &nextArrow)
        stepContainerPreset (2);
}

void ModuleContainerViewController::actionListenerCallback (const juce::String& message)
{
    // The dialogs report their tick box inside the message text. The choice is stored before
    // saving, so the next overwrite alert opens with it.
    const bool exclude = message.contains (" conditionStateTrue");
    if (::ActionMessage::isCommand (message, "HalvexFileBrowser okButtonClicked "))
    {
        if (! message.contains ("saveFile"))
            return;
        // Everything after the marker up to the end of the message is the path, so spaces in
        // folder or file names survive.
        const auto path = message.fromFirstOccurrenceOf (" path:", false, true);
        excludeMacroSettings = exclude;
        saveTo (juce::File (path), exclude, true);
        return;
    }
    if (::ActionMessage::isCommand (message, "HalvexAlertComponent okButtonClicked"))
    {
        excludeMacroSettings = exclude;
        // An overwrite goes to the file the container already names, so there is no new path to
        // adopt.
        saveTo (ContainerPresets::resolveStoredPath (getPresetPath()), exclude, false);
        return;
    }
    // The first word names the kind of control that changed. A control that reports under a new
    // word must be added here, or its changes will not reach the history.
    for (const char* word : { "HalvexKnob", "HalvexVerticalSlider", "Halvex2StateButton", "PopupMenuNumber",
                              "HalvexTrueFalseArrangeView" })
        if (::ActionMessage::isCommand (message, word))
        {
            sendParamHistory (message);
            return;
        }
    if (::ActionMessage::isCommand (message, "MacroParameterIndexMenu"))
        handleMacroIndexMessage (message);
}

/*
 * Builds an amp's face from one layout row and ties its controls to the module's normalised
 * parameters. A click or knob move writes the parameter first and then calls parameterChanged; the
 * history message takes a second path through actionListenerCallback, which the panel also calls
 * itself for lamps and the menu. Refreshes run the other way through refreshParameter without
 * notifications, so they cannot loop back into a write. Parameter 0 is the power switch and the
 * last parameter is the oversampling.
 */
#include "Gui/Panels/AmpPanelViewController.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Module/ModuleModel.h"

namespace
{
    // JUCE applies a radio group only among children of one parent, so every amp panel can use the
    // same id.
    constexpr int channelRadioGroup = 123;
    constexpr int hoverPopupMs = 2000;

    using R = juce::Rectangle<int>;

    // The channel-stage layout the Lattora faces share.
    AmpPanelLayout lattora (int id, const char* background, const char* lamp, const char* knob, const char* cog)
    {
        // The values are positional and must follow the field order of AmpPanelLayout. Only five
        // of the eight knob slots are filled; numKnobs keeps the loops off the empty ones.
        return { id,
                 background,
                 "amp_power_40x124",
                 R (338, 157, 40, 62),
                 lamp,
                 3,
                 { R (65, 121, 20, 20), R (116, 121, 20, 20), R (167, 121, 20, 20) },
                 knob,
                 5,
                 { { { 2, R (26, 154, 60, 72) },
                     { 3, R (86, 154, 60, 72) },
                     { 4, R (146, 154, 60, 72) },
                     { 5, R (206, 154, 60, 72) },
                     { 6, R (266, 154, 60, 72) } } },
                 cog,
                 R (364, 123, 17, 17) };
    }
}

namespace AmpPanelLayouts
{
    const std::vector<AmpPanelLayout>& all()
    {
        // Each panel keeps a reference to its row, so the table is built once and never changes or
        // moves afterwards.
        static const std::vector<AmpPanelLayout> rows {
            lattora (100, "amp_lattora_1_400x244", "amp_lamp_light_20x40", "knob_amp_cream_60", "amp_cog_white_17x51"),
            lattora (101, "amp_lattora_2_400x244", "amp_lamp_dark_20x40", "knob_amp_black_60", "amp_cog_dark_17x51"),
            lattora (102, "amp_lattora_3_400x244", "amp_lamp_light_20x40", "knob_amp_black_60", "amp_cog_white_17x51"),
        };
        return rows;
    }

    const AmpPanelLayout* find (int moduleId)
    {
        for (const auto& row : all())
            if (row.moduleId == moduleId)
                return &row;
        return nullptr;
    }
}

//==============================================================================
AmpPanelViewController::AmpPanelViewController (ModuleModel* model, juce::Component* parent, const juce::String& name,
                                                const AmpPanelLayout& panelLayout)
    : ModuleViewController (model, parent, name), layout (panelLayout)
{
    jassert (model != nullptr);
    background = HalvexArtwork::get (layout.background);
    // The picture sets the panel's size; without it the size is left alone and paint falls back to
    // the base class.
    if (background.isValid())
        setSize (background.getWidth(), background.getHeight());

    powerSwitch = std::make_unique<Halvex2StateButtonMI> (module->getParameterName (0));
    addAndMakeVisible (*powerSwitch);
    powerSwitch->setImage (HalvexArtwork::get (layout.powerStrip), false);
    powerSwitch->setBounds (layout.power);
    powerSwitch->setClickingTogglesState (true);
    // Two registrations with two jobs: the button listener writes the parameter, the action
    // listener receives the control's own messages. Lamps and cog get only the first, so the panel
    // composes their history messages itself.
    powerSwitch->addListener (this);
    powerSwitch->addActionListener (this);

    const auto lamp = HalvexArtwork::get (layout.lampStrip);
    for (int k = 0; k < layout.numChannels; ++k)
    {
        auto button = std::make_unique<Halvex2StateButton> (module->getParameterName (channelParameter));
        addAndMakeVisible (*button);
        button->setImage (lamp, false);
        button->setBounds (layout.lamps[(size_t) k]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (channelRadioGroup, juce::sendNotification);
        button->addListener (this);
        channelButtons.push_back (std::move (button));
    }

    const auto strip = HalvexArtwork::get (layout.knobStrip);
    for (int k = 0; k < layout.numKnobs; ++k)
    {
        const int parameter = layout.knobs[(size_t) k].parameter;
        auto knob = std::make_unique<HalvexKnob10MI> (module->getParameterName (parameter));
        addAndMakeVisible (*knob);
        knob->setImage (strip, 101);
        knob->setBounds (layout.knobs[(size_t) k].bounds);
        knob->setScrollWheelEnabled (false);
        // In JUCE the modifier adds a second way to reset: a single click with alt held does the
        // same as a double click.
        knob->setDoubleClickReturnValue (true, module->getDefaultValue (parameter), juce::ModifierKeys::altModifier);
        knob->setPopupDisplayEnabled (true, true, popupParent, hoverPopupMs);
        knob->addListener (this);
        knob->addActionListener (this);
        knobs.push_back (std::move (knob));
    }

    oversamplingButton = std::make_unique<Halvex3StateButton> (module->getParameterName (oversamplingParameter()));
    addAndMakeVisible (*oversamplingButton);
    oversamplingButton->setImage (HalvexArtwork::get (layout.cogStrip), false);
    oversamplingButton->setBounds (layout.cog);
    // The cog only opens a menu, so it acts on the press and keeps no toggle state.
    oversamplingButton->setTriggeredOnMouseDown (true);
    oversamplingButton->setClickingTogglesState (false);
    oversamplingButton->addListener (this);

    // The live overlay stays above the controls.
    liveSwitchEditor.toFront (false);
    // Must follow the creation of the controls, because the refresh dereferences the power switch
    // and walks both vectors.
    updateAllFromModel();
    moduleId = layout.moduleId;
}

// Removes the controls in reverse order of creation while the panel they report to is still whole.
AmpPanelViewController::~AmpPanelViewController()
{
    oversamplingButton.reset();
    while (! knobs.empty())
        knobs.pop_back();
    while (! channelButtons.empty())
        channelButtons.pop_back();
    powerSwitch.reset();
}

int AmpPanelViewController::oversamplingParameter() const { return module->getNumParameters() - 1; }

Halvex2StateButton* AmpPanelViewController::getChannelButton (int k) const
{
    return k >= 0 && k < (int) channelButtons.size() ? channelButtons[(size_t) k].get() : nullptr;
}

// k is the knob's place in the row, not its parameter: on the Lattora faces knob 0 drives
// parameter 2. Out of range gives null.
HalvexKnob10MI* AmpPanelViewController::getKnob (int k) const
{
    return k >= 0 && k < (int) knobs.size() ? knobs[(size_t) k].get() : nullptr;
}

int AmpPanelViewController::currentChannel() const
{
    // With no lamps parameter 1 may belong to a knob, so it must not be read as a channel.
    if (layout.numChannels < 2)
        return 0;
    // With three channels 0.5 gives 1, while 0.75 gives 1.5 and rounds to the even 2.
    return ModuleXml::roundHalfEven (module->getParameter (channelParameter) * (layout.numChannels - 1));
}

int AmpPanelViewController::currentOversampling() const
{
    // Yields the menu entry counted from 0: 0.5 becomes 1.5 and rounds to 2, the 4x entry. The
    // limit keeps an out-of-range value within the four entries.
    return juce::jlimit (0, 3, ModuleXml::roundHalfEven (module->getParameter (oversamplingParameter()) * 3.0));
}

//==============================================================================
void AmpPanelViewController::paint (juce::Graphics& g)
{
    if (background.isValid())
        HalvexArtwork::drawFrame (g, background, background.getBounds(), background.getBounds());
    else
        ModuleViewController::paint (g);
}

void AmpPanelViewController::refreshParameter (int parameter, bool withMacroIndex)
{
    if (parameter == 0)
    {
        powerSwitch->setToggleState (module->getParameter (0) > 0.5f, juce::dontSendNotification);
        powerSwitch->rememberState();
        if (withMacroIndex)
            powerSwitch->macroIndex = module->getMacroIndex (0);
        return;
    }
    // Without lamps this falls through to the knobs, since parameter 1 can then be one of them.
    if (parameter == channelParameter && ! channelButtons.empty())
    {
        const int channel = currentChannel();
        for (int k = 0; k < (int) channelButtons.size(); ++k)
            channelButtons[(size_t) k]->setToggleState (k == channel, juce::dontSendNotification);
        return;
    }
    // The search does not stop at a match, so several knobs on one parameter would all follow it.
    for (int k = 0; k < (int) knobs.size(); ++k)
    {
        if (layout.knobs[(size_t) k].parameter != parameter)
            continue;
        knobs[(size_t) k]->setValue (module->getParameter (parameter), juce::dontSendNotification);
        knobs[(size_t) k]->rememberValue();
        if (withMacroIndex)
            knobs[(size_t) k]->macroIndex = module->getMacroIndex (parameter);
    }
}

void AmpPanelViewController::updateAllFromModel()
{
    // Stops short of the oversampling parameter: the cog shows no value, and its menu reads the
    // model when it opens.
    for (int parameter = 0; parameter < oversamplingParameter(); ++parameter)
        refreshParameter (parameter, true);
}

void AmpPanelViewController::updateMacroControlledFromModel (int, float)
{
    // Ignores which macro moved and refreshes every parameter with an index above 0. The
    // assignments themselves are unchanged, so the indices are not read again.
    for (int parameter = 0; parameter < oversamplingParameter(); ++parameter)
        if (module->getMacroIndex (parameter) > 0)
            refreshParameter (parameter, false);
}

void AmpPanelViewController::setMacroNames (const juce::StringArray* names)
{
    powerSwitch->macroNames = names;
    for (auto& knob : knobs)
        knob->macroNames = names;
}

void AmpPanelViewController::showPowerState (bool on)
{
    // Shows the state without a notification, so buttonClicked does not run and write the
    // parameter again.
    powerSwitch->setToggleState (on, juce::dontSendNotification);
    powerSwitch->rememberState();
}

//==============================================================================
void AmpPanelViewController::sliderValueChanged (juce::Slider* slider)
{
    for (int k = 0; k < (int) knobs.size(); ++k)
    {
        if (knobs[(size_t) k].get() != slider)
            continue;
        // Runs for each value change during a drag, so the sound follows at once; no history is
        // sent from here.
        const int parameter = layout.knobs[(size_t) k].parameter;
        module->setParameter (parameter, (float) slider->getValue());
        module->parameterChanged (parameter);
        return;
    }
}

void AmpPanelViewController::buttonClicked (juce::Button* button)
{
    if (button == powerSwitch.get())
    {
        // JUCE flips the toggle before calling listeners, so this is already the new state.
        module->setParameter (0, powerSwitch->getToggleState() ? 1.0f : 0.0f);
        module->parameterChanged (0);
        return;
    }

    for (int k = 0; k < (int) channelButtons.size(); ++k)
    {
        if (channelButtons[(size_t) k].get() != button)
            continue;
        // Read before the write below, or the old channel would be lost to the history message.
        const int old = currentChannel();
        // Also stops the lamp that is going out: JUCE switches it off first and reports that as a
        // click, while the parameter still holds its channel. With a single channel it returns
        // before the division by zero below.
        if (k == old)
            return;
        module->setParameter (channelParameter, (float) k / (float) (layout.numChannels - 1));
        module->parameterChanged (channelParameter);
        // Carries lamp numbers, not normalised values: going from the first lamp to the third
        // sends oldValue:0 curValue:2.
        actionListenerCallback ("RadioButtons paramName:" + button->getName() + " oldValue:" + juce::String (old)
                                + " curValue:" + juce::String (k));
        return;
    }

    if (button == oversamplingButton.get())
    {
        const int current = currentOversampling();
        // The menu answers later, when the panel may already be deleted; the safe pointer is null
        // by then.
        juce::Component::SafePointer<AmpPanelViewController> safeThis (this);
        buildOversamplingMenu().showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (oversamplingButton.get()), [safeThis, current] (int result) {
                if (safeThis != nullptr)
                    safeThis->oversamplingMenuResult (result, current);
            });
    }
}

juce::PopupMenu AmpPanelViewController::buildOversamplingMenu() const
{
    const int current = currentOversampling();
    const char* items[] = { "No Oversampling", "2x Oversampling", "4x Oversampling", "8x Oversampling" };
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE returns 0 for a menu closed without a choice.
    for (int k = 0; k < 4; ++k)
        menu.addItem (k + 1, items[k], true, k == current);
    return menu;
}

void AmpPanelViewController::oversamplingMenuResult (int result, int choiceWhenOpened)
{
    // A dismissed menu or the entry that was already ticked writes nothing and leaves no history
    // step.
    if (result < 1 || result > 4 || result - 1 == choiceWhenOpened)
        return;
    const int parameter = oversamplingParameter();
    // Result 3 writes 2/3, which currentOversampling reads back as 2, the 4x entry.
    module->setParameter (parameter, (float) (result - 1) / 3.0f);
    module->parameterChanged (parameter);
    actionListenerCallback ("PopupMenuNumber paramName:" + oversamplingButton->getName() + " oldValue:"
                            + juce::String (choiceWhenOpened) + " curValue:" + juce::String (result - 1));
}

void AmpPanelViewController::actionListenerCallback (const juce::String& message)
{
    // These four commands are finished changes and go up as history; a macro-menu message is
    // applied to the module instead, and other messages are dropped.
    for (const char* word : { "Halvex2StateButton", "RadioButtons", "HalvexKnob", "PopupMenuNumber" })
        if (::ActionMessage::isCommand (message, word))
        {
            sendParamHistory (message);
            return;
        }
    if (::ActionMessage::isCommand (message, "MacroParameterIndexMenu"))
        handleMacroIndexMessage (message);
}

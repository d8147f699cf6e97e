#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// The button family.
//
// Every image button draws one frame of a strip chosen from its toggle,
// hover and pressed state; HalvexStripButton is the frame of the family and
// each class only states its frame count, its frame rule, whether it reports
// its changes and how it looks disabled. The reporting buttons record their
// state at the press and, when the release has changed it, broadcast one
// control-change message for the undo history ("Halvex2StateButton" with
// "true"/"false", or "Halvex2StateIntButton" with "1"/"0").
//
// Also here: the label that sits inside a button and hands its clicks on,
// the LED text button, the live-scene and macro switches with their
// right-click menus, and the four drawn icon buttons.
//
// Message thread only.

#include "Gui/Controls/HalvexKnob.h"

class HalvexStripButton : public juce::Button
    , public juce::ActionBroadcaster
    , public LiveObjectCount<HalvexStripButton>
{
public:
    // Two-state buttons and their relatives report through these; the
    // editor uses the last three for the macro toggle switches.
    virtual int getFrameHeight() { return strip.image.isValid() ? strip.frameHeight : 0; }
    virtual int getFrameWidth() { return strip.image.isValid() ? strip.frameWidth : 0; }
    virtual void setIntMode (bool shouldUseIntegers) { intMode = shouldUseIntegers; }
    virtual void rememberState() { lastState = getToggleState(); }
    virtual void setLastState (bool state) { lastState = state; }
    virtual bool getLastState() { return lastState; }

    // Stores the strip and the invert flag; an empty image keeps the frame
    // sizes it had.
    void setImage (const juce::Image& image, bool invert = false);
    bool getInvertFrames() const noexcept { return invertFrames; }
    int getFrameCount() const noexcept { return frameCount; }

    // The frame paintButton draws for the given hover and pressed flags.
    virtual int chooseFrame (bool over, bool down) const = 0;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    enum class Reporting
    {
        changes,
        none
    };

    HalvexStripButton (const juce::String& name, int frames, Reporting reporting, float disabledOpacity);

    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void drawFrame (juce::Graphics& g, int index, juce::Rectangle<int> destination) const;
    void recordPress() { lastState = getToggleState(); }
    void reportChange();

    FilmStrip strip;
    bool invertFrames = false;
    bool lastState = false;
    bool intMode = false;

private:
    const int frameCount;
    const Reporting reporting;
    const float disabledOpacity;
};

class Halvex2StateButton : public HalvexStripButton
{
public:
    explicit Halvex2StateButton (const juce::String& name);
    int chooseFrame (bool over, bool down) const override;
};

class Halvex2StateButtonMI : public MacroMenuControl<Halvex2StateButton, MacroIndexMenu::Offer::toggleSwitches>
{
public:
    using MacroMenuControl::MacroMenuControl;
};

// A label inside a button: clicks and double-clicks go to the button, so it
// never opens its editor by itself (only through showEditor).
class HalvexLabelForButton : public juce::Label
{
public:
    HalvexLabelForButton (const juce::String& name, const juce::String& text);
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
};

class Halvex2StateTextButton : public Halvex2StateButton
{
public:
    explicit Halvex2StateTextButton (const juce::String& name);

    HalvexLabelForButton* getLabel() noexcept { return &label; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

protected:
    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    HalvexLabelForButton label;
};

// The live-scene and macro switches: a name over a small LED.
class HalvexNamedLedButton : public Halvex2StateButton
{
public:
    HalvexLabelForButton* getNameLabel() noexcept { return &nameLabel; }
    void resized() override;

protected:
    explicit HalvexNamedLedButton (const juce::String& name);
    void paintButton (juce::Graphics& g, bool over, bool down) override;

    HalvexLabelForButton nameLabel;
};

class Halvex2StateLiveButton : public HalvexNamedLedButton
{
public:
    explicit Halvex2StateLiveButton (const juce::String& name);

    void setLiveSettingNames (const juce::StringArray& names) { liveSettingNames = names; }
    // Until the editor sets it the button stands for scene A.
    void setSlotIndex (int index) noexcept { slotIndex = index; }
    int getSlotIndex() const noexcept { return slotIndex; }
    void setMidiItemsEnabled (bool enabled) noexcept { midiItemsEnabled = enabled; }
    bool areMidiItemsEnabled() const noexcept { return midiItemsEnabled; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::PopupMenu createMenu() const;
    void handleMenuResult (int result);

private:
    juce::StringArray liveSettingNames;
    int slotIndex = 0;
    bool midiItemsEnabled = true;
};

// A button of the editor's macro strip: the mouse helper shows its value
// while it is pressed, and a right click opens the class's menu
// (createMenu), whose choice handleMenuResult takes.
template <class Base>
class HalvexMacroButton : public Base
{
public:
    using Base::Base;

    void setMouseHelper (HalvexMouseHelper* helper) noexcept { mouseHelper = helper; }
    const juce::String& getValueText() const noexcept { return valueText; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    virtual juce::PopupMenu createMenu() const = 0;
    virtual void handleMenuResult (int result) = 0;

private:
    HalvexMouseHelper* mouseHelper = nullptr;
    juce::String valueText;
};

// A macro parameter's button: renamed and MIDI-learnt from its menu.
class Halvex2StateMacroParamButton : public HalvexMacroButton<HalvexNamedLedButton>
{
public:
    explicit Halvex2StateMacroParamButton (const juce::String& name);

    juce::PopupMenu createMenu() const override;
    void handleMenuResult (int result) override;
};

// A macro toggle's button: MIDI-learnt from its menu.
class Halvex2StateMacroToggleButton : public HalvexMacroButton<Halvex2StateButton>
{
public:
    explicit Halvex2StateMacroToggleButton (const juce::String& name);

    juce::PopupMenu createMenu() const override;
    void handleMenuResult (int result) override;
};

//==============================================================================
class Halvex6StateButton : public HalvexStripButton
{
public:
    explicit Halvex6StateButton (const juce::String& name);
    int chooseFrame (bool over, bool down) const override;
};

class Halvex5StateButton : public HalvexStripButton
{
public:
    explicit Halvex5StateButton (const juce::String& name);
    int chooseFrame (bool over, bool down) const override;
};

// Unlike the two-state form it offers its menu also while disabled.
class Halvex5StateButtonMI
    : public MacroMenuControl<Halvex5StateButton, MacroIndexMenu::Offer::toggleSwitches, MacroMenuWhen::always>
{
public:
    using MacroMenuControl::MacroMenuControl;
};

class Halvex3StateButton : public HalvexStripButton
{
public:
    explicit Halvex3StateButton (const juce::String& name);
    void setInvertedFrames (bool invert) noexcept { invertFrames = invert; }
    int chooseFrame (bool over, bool down) const override;
};

class Halvex2StateKickButton : public HalvexStripButton
{
public:
    explicit Halvex2StateKickButton (const juce::String& name);

    // Two separate pictures instead of one strip.
    void setImages (const juce::Image& normal, const juce::Image& pressed, bool invert = false);
    int chooseFrame (bool over, bool down) const override;

protected:
    void paintButton (juce::Graphics& g, bool over, bool down) override;
    // Where the frame goes; the free-size form draws it unscaled.
    virtual juce::Rectangle<int> frameDestination() const { return getLocalBounds(); }
    void drawKick (juce::Graphics& g, bool down, juce::Rectangle<int> destination) const;

    juce::Image pressedImage;
    bool twoImageMode = false;
};

class Halvex2StateKickButtonFreeImageSize : public Halvex2StateKickButton
{
public:
    explicit Halvex2StateKickButtonFreeImageSize (const juce::String& name);
    void setImageOffset (int x, int y) noexcept
    {
        offsetX = x;
        offsetY = y;
        repaint();
    }

protected:
    juce::Rectangle<int> frameDestination() const override;

private:
    int offsetX = 0, offsetY = 0;
};

//==============================================================================
// Momentary buttons that draw a vector icon in cream.
class HalvexIconButton : public juce::Button
    , public LiveObjectCount<HalvexIconButton>
{
public:
    enum class Icon
    {
        learn,
        save,
        load,
        remove
    };

    HalvexIconButton (const juce::String& name, Icon icon);
    Icon getIcon() const noexcept { return icon; }
    // The icon colour for the current state (alpha 0.8 pressed, 0.5 up, 0.3 disabled).
    juce::Colour iconColour (bool down) const;

protected:
    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    const Icon icon;
};

struct Halvex2StateKickLearnButton : HalvexIconButton
{
    explicit Halvex2StateKickLearnButton (const juce::String& name) : HalvexIconButton (name, Icon::learn) { }
};
struct Halvex2StateKickSaveButton : HalvexIconButton
{
    explicit Halvex2StateKickSaveButton (const juce::String& name) : HalvexIconButton (name, Icon::save) { }
};
struct Halvex2StateKickLoadButton : HalvexIconButton
{
    explicit Halvex2StateKickLoadButton (const juce::String& name) : HalvexIconButton (name, Icon::load) { }
};
struct Halvex2StateKickDeleteButton : HalvexIconButton
{
    explicit Halvex2StateKickDeleteButton (const juce::String& name) : HalvexIconButton (name, Icon::remove) { }
};

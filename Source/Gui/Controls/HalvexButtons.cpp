/*
 * Implements the picture buttons, most of which draw one frame of a vertical filmstrip, and the
 * icon button, which draws shapes instead. HalvexStripButton holds the common path: setImage cuts
 * the strip into frames, paintButton asks the subclass's chooseFrame for an index, and drawFrame
 * paints it. With Reporting::changes, a press and release pair ends in reportChange, which sends a
 * message if the toggle state moved; subclasses that override the mouse methods leave this path.
 * The live and macro buttons add popup menus whose result ids are decoded in handleMenuResult, so
 * each menu and its decoder must change together.
 */
#include "Gui/Controls/HalvexButtons.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Gui/Controls/MouseToParent.h"

namespace
{
    juce::Colour labelColour (bool lit)
    {
        return lit ? HalvexPalette::cream() : HalvexPalette::cream45();
    }

    // The macro buttons' mouse handling: a left press goes to the editor's
    // mouse helper (the value text it fills), a right press opens the
    // button's MIDI menu.
    template <typename ShowMenu>
    void macroButtonMouseDown (juce::Button& button, HalvexMouseHelper* helper, juce::String& valueText,
                               const juce::MouseEvent& e, ShowMenu&& showMenu)
    {
        // Any press without the right button goes to the helper, even on a disabled button; only
        // the menu depends on isEnabled. The text is emptied first so that the helper does not
        // start from the value of an earlier press.
        if (! e.mods.isRightButtonDown())
        {
            valueText.clear();
            if (helper != nullptr)
                helper->widgetMouseDown (&button, valueText);
        }
        else if (button.isEnabled())
        {
            showMenu();
        }
    }

    void macroButtonMouseUp (juce::Button& button, HalvexMouseHelper* helper, juce::String& valueText,
                             const juce::MouseEvent& e)
    {
        // A right press never reached the helper, so its release must not either. For the others
        // the text is cleared only after the helper has had it.
        if (e.mods.isRightButtonDown())
            return;
        if (helper != nullptr)
            helper->widgetMouseUp (&button, valueText);
        valueText.clear();
    }
}

//==============================================================================
HalvexStripButton::HalvexStripButton (const juce::String& name, int frames, Reporting r, float opacity)
    : juce::Button (name), frameCount (frames), reporting (r), disabledOpacity (opacity)
{
    // Clicks toggle by default; the chooseFrame methods that ask getClickingTogglesState also
    // serve buttons where this is switched off later.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

void HalvexStripButton::setImage (const juce::Image& image, bool invert)
{
    strip.image = image;
    invertFrames = invert;
    // A null image keeps the old frame sizes, which is why the drawing code tests the image itself
    // before using them. The height is divided by frameCount as an integer: a strip 60 high with 6
    // frames gives frames 10 high, and a remainder would be left unused at the bottom.
    if (image.isValid())
    {
        strip.frameCount = frameCount;
        strip.frameWidth = image.getWidth();
        strip.frameHeight = image.getHeight() / frameCount;
    }
    resized(); // a label beside the picture moves with its width
    repaint();
}

void HalvexStripButton::drawFrame (juce::Graphics& g, int index, juce::Rectangle<int> destination) const
{
    // Frames are stacked from the top, so with a frame height of 10, index 3 starts at y 30. The
    // index is not checked here; chooseFrame must stay below frameCount.
    if (strip.image.isValid() && strip.frameHeight > 0)
        HalvexArtwork::drawFrame (g, strip.image, { 0, index * strip.frameHeight, strip.frameWidth, strip.frameHeight },
                                  destination);
}

void HalvexStripButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    if (! strip.image.isValid())
        return;
    // A disabledOpacity of 1 means that the strip has its own way to look disabled or does not
    // dim, and the context's opacity is then left alone.
    if (disabledOpacity < 1.0f)
        g.setOpacity (isEnabled() ? 1.0f : disabledOpacity);
    drawFrame (g, chooseFrame (over, down), getLocalBounds());
}

void HalvexStripButton::mouseDown (const juce::MouseEvent& e)
{
    // The press is recorded before juce::Button handles it and compared after juce::Button has
    // handled the release, so the toggle made by the click falls between the two.
    if (reporting == Reporting::changes)
        recordPress();
    juce::Button::mouseDown (e);
}

void HalvexStripButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    if (reporting == Reporting::changes)
        reportChange();
}

void HalvexStripButton::reportChange()
{
    const bool state = getToggleState();
    // A release outside the button leaves the state as it was, and nothing is sent.
    if (state == lastState)
        return;
    // Switching a button named "Sync" on sends oldValue:false curValue:true, or oldValue:0
    // curValue:1 in intMode, under a different sender word.
    const auto message = intMode
                             ? ControlMessage::change ("Halvex2StateIntButton", getName(), lastState ? "1" : "0", state ? "1" : "0")
                             : ControlMessage::change ("Halvex2StateButton", getName(), ControlMessage::boolean (lastState),
                                                       ControlMessage::boolean (state));
    // Moving lastState on means that a second call without a new toggle sends nothing.
    lastState = state;
    sendActionMessage (message);
}

//==============================================================================
Halvex2StateButton::Halvex2StateButton (const juce::String& name)
    : HalvexStripButton (name, 2, Reporting::changes, 0.4f)
{
}

int Halvex2StateButton::chooseFrame (bool, bool down) const
{
    // A toggling button shows its state and a plain one shows the press; the comparison with
    // invertFrames then swaps the two frames. A button that is on gives frame 1, or frame 0 when
    // inverted.
    return (getClickingTogglesState() ? getToggleState() : down) != invertFrames ? 1 : 0;
}

//==============================================================================
HalvexLabelForButton::HalvexLabelForButton (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
}

// Each override passes the handler of its own event, so press, release and double click stay
// distinct on the way through MouseToParent.
void HalvexLabelForButton::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void HalvexLabelForButton::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }

void HalvexLabelForButton::mouseDoubleClick (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDoubleClick); }

//==============================================================================
Halvex2StateTextButton::Halvex2StateTextButton (const juce::String& name)
    : Halvex2StateButton (name), label ({}, {})
{
    addAndMakeVisible (label);
    // This is only the starting colour, as paintButton sets the text colour again from the
    // button's state.
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::white.withAlpha (0.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font ("Arial", 9.0f, juce::Font::plain));
}

void Halvex2StateTextButton::mouseDown (const juce::MouseEvent& e)
{
    // Calls juce::Button directly and so skips the recording and reporting in HalvexStripButton:
    // this button sends no change message of its own, although its base is built with
    // Reporting::changes. mouseUp has to skip it as well.
    juce::Button::mouseDown (e);
}

void Halvex2StateTextButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
}

void Halvex2StateTextButton::resized()
{
    // The label takes what the picture leaves: a frame 13 wide in a button 60 wide gives a label
    // at x 13, 47 wide. setImage calls this again, since a new picture can change that split
    // without any change of bounds.
    if (strip.image.isValid())
        label.setBounds (strip.frameWidth, 0, getWidth() - strip.frameWidth, getHeight());
    else
        label.setBounds (getLocalBounds());
}

void Halvex2StateTextButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const float opacity = isEnabled() ? 1.0f : 0.4f;
    if (! getClickingTogglesState())
    {
        // Without toggling, the text is bright at rest and dims while pressed, the reverse of the
        // toggling case where bright means on.
        label.setColour (juce::Label::textColourId, labelColour (! down));
        g.setOpacity (opacity);
        return;
    }
    label.setColour (juce::Label::textColourId, labelColour (getToggleState()));
    g.setOpacity (opacity);
    // The frame sits at the left edge, centred vertically at its own size: 10 high in a button 20
    // high starts at y 5.
    if (strip.image.isValid())
        drawFrame (g, getToggleState() != invertFrames ? 1 : 0,
                   { 0, juce::roundToInt ((float) (getHeight() - strip.frameHeight) * 0.5f), strip.frameWidth,
                     strip.frameHeight });
}

//==============================================================================
HalvexNamedLedButton::HalvexNamedLedButton (const juce::String& name)
    : Halvex2StateButton (name), nameLabel ({}, {})
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
    addAndMakeVisible (nameLabel);
    // Setting the image also calls resized, so the label must exist by now. During construction
    // the call reaches this class's version, not one of a subclass.
    setImage (HalvexArtwork::get ("led_radio_13x10"), false);
}

void HalvexNamedLedButton::resized()
{
    // The name takes the band from 10 % to 70 % of the height: for 50 pixels, y 5 and 30 high.
    nameLabel.setBounds (0, (int) (getHeight() * 0.1), getWidth(), (int) (getHeight() * 0.6));
}

void HalvexNamedLedButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Without toggling there is no lit state to show, so the picture is not drawn and the label
    // keeps its last colour.
    if (! getClickingTogglesState())
        return;
    nameLabel.setColour (juce::Label::textColourId, labelColour (getToggleState()));
    g.setOpacity (isEnabled() ? 1.0f : 0.4f);
    const int x = juce::roundToInt ((float) (getWidth() - strip.frameWidth) * 0.5f);
    // The spare height is split 16 parts above to 3 below, which puts the light near the bottom:
    // with 19 spare pixels it starts at y 16 and leaves 3 under it.
    const int y = juce::roundToInt ((float) (getHeight() - strip.frameHeight) * 16.0f / 19.0f);
    drawFrame (g, getToggleState() != invertFrames ? 1 : 0, { x, y, strip.frameWidth, strip.frameHeight });
}

//==============================================================================
Halvex2StateLiveButton::Halvex2StateLiveButton (const juce::String& name) : HalvexNamedLedButton (name) { }

// Builds ids that handleMenuResult decodes. With n names, copy uses 2 to n + 1 and swap n + 2 to
// 2n + 1; for n = 8 that is 2 to 9 and 10 to 17. The fixed items start at 18, so more than eight
// names would make ids overlap.
juce::PopupMenu Halvex2StateLiveButton::createMenu() const
{
    const int n = liveSettingNames.size();
    juce::PopupMenu copyTo, swapWith;
    for (int i = 0; i < n; ++i)
    {
        const auto text = juce::String (i + 1) + ". " + liveSettingNames[i];
        // The button's own slot is listed but disabled, since copying or swapping a slot with
        // itself makes no sense; it still uses up its id, which keeps id and index in step.
        copyTo.addItem (i + 2, text, i != slotIndex, false);
        swapWith.addItem (n + 2 + i, text, i != slotIndex, false);
    }

    juce::PopupMenu menu;
    menu.addItem (1, "Rename...");
    menu.addSeparator();
    menu.addSubMenu ("Copy to...", copyTo);
    menu.addSubMenu ("Swap with...", swapWith);
    menu.addSeparator();
    menu.addItem (18, "Save Setting", midiItemsEnabled);
    menu.addSeparator();
    menu.addItem (19, "Learn MIDI", midiItemsEnabled);
    menu.addItem (20, "Clear MIDI", midiItemsEnabled);
    menu.addItem (21, "Clear All MIDI", midiItemsEnabled);
    return menu;
}

void Halvex2StateLiveButton::handleMenuResult (int r)
{
    // The ranges depend on the present number of names, which must still be what it was when the
    // menu was built. With n = 8, id 12 is a swap with index 12 - 8 - 2 = 2, shown as "3." in the
    // menu. A dismissed menu gives 0, which matches no branch.
    const int n = liveSettingNames.size();
    const juce::String source = "sourceIndex:" + juce::String (slotIndex);
    if (r == 1)
        nameLabel.showEditor();
    else if (r >= 2 && r <= n + 1)
        sendActionMessage ("Halvex2StateLiveButton copyLiveSetting " + source + " destinationIndex:" + juce::String (r - 2));
    else if (r >= n + 2 && r <= 17 && r <= 2 * n + 1)
        sendActionMessage ("Halvex2StateLiveButton swapLiveSetting " + source + " destinationIndex:" + juce::String (r - n - 2));
    else if (r == 18)
        sendActionMessage ("Halvex2StateLiveButton saveCurrentLiveSetting currentIndex:" + juce::String (slotIndex));
    else if (r == 19)
        sendActionMessage ("Halvex2StateLiveButton midiLearn paramName:" + getName());
    else if (r == 20)
        sendActionMessage ("Halvex2StateLiveButton midiClear paramName:" + getName());
    else if (r == 21)
        sendActionMessage ("Halvex2StateLiveButton allMidiClear paramName:" + getName());
}

void Halvex2StateLiveButton::mouseDown (const juce::MouseEvent& e)
{
    // The menu is shown asynchronously and its answer arrives later in handleMenuResult, so the
    // press still goes on to juce::Button. As in Halvex2StateTextButton, the change reporting of
    // HalvexStripButton is left out.
    if (e.mods.isRightButtonDown() && isEnabled())
        MacroMenuShow::async (createMenu(), this, [this] (int r) { handleMenuResult (r); });
    juce::Button::mouseDown (e);
}

void Halvex2StateLiveButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
}

//==============================================================================
namespace
{
    void sendMidiMessage (juce::ActionBroadcaster& sender, const juce::String& word, int result, const juce::String& name)
    {
        static const char* const verbs[] = { "midiLearn", "midiClear", "allMidiClear" };
        // result is an index from 0 into the verbs. Callers subtract their first MIDI id, so a
        // dismissed menu, which gives 0, arrives here negative and sends nothing.
        if (result >= 0 && result < 3)
            sender.sendActionMessage (word + " " + verbs[result] + " paramName:" + name);
    }
}

template <class Base>
void HalvexMacroButton<Base>::mouseDown (const juce::MouseEvent& e)
{
    // The helper is told of the press before juce::Button handles it, and in mouseUp only
    // afterwards, so on release it finds the toggle state that the click has produced.
    macroButtonMouseDown (*this, mouseHelper, valueText, e, [this] { MacroMenuShow::async (createMenu(), this, [this] (int r) { handleMenuResult (r); }); });
    juce::Button::mouseDown (e);
}

template <class Base>
void HalvexMacroButton<Base>::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    macroButtonMouseUp (*this, mouseHelper, valueText, e);
}

// The member templates are defined in this source file, so they must be instantiated here for
// other files to link against; a macro button on a new base needs its own line.
template class HalvexMacroButton<HalvexNamedLedButton>;
template class HalvexMacroButton<Halvex2StateButton>;

Halvex2StateMacroParamButton::Halvex2StateMacroParamButton (const juce::String& name) : HalvexMacroButton (name) { }

juce::PopupMenu Halvex2StateMacroParamButton::createMenu() const { return MacroMenuShow::nameAndMidiMenu(); }

void Halvex2StateMacroParamButton::handleMenuResult (int result)
{
    // Id 1 edits the name in place, and 2 to 4 become verb indexes 0 to 2. The sender word is the
    // same as for Halvex2StateMacroToggleButton, so the messages of the two differ only in
    // paramName.
    if (result == 1)
        nameLabel.showEditor();
    else
        sendMidiMessage (*this, "Halvex2StateMacroToggleButton", result - 2, getName());
}

//==============================================================================
Halvex2StateMacroToggleButton::Halvex2StateMacroToggleButton (const juce::String& name) : HalvexMacroButton (name) { }

juce::PopupMenu Halvex2StateMacroToggleButton::createMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Learn MIDI");
    menu.addItem (2, "Clear MIDI");
    menu.addItem (3, "Clear All MIDI");
    return menu;
}

void Halvex2StateMacroToggleButton::handleMenuResult (int result)
{
    // This menu has no rename item, so its MIDI ids start at 1 and the offset is 1 instead of 2.
    sendMidiMessage (*this, "Halvex2StateMacroToggleButton", result - 1, getName());
}

//==============================================================================
Halvex6StateButton::Halvex6StateButton (const juce::String& name) : HalvexStripButton (name, 6, Reporting::changes, 1.0f) { }

int Halvex6StateButton::chooseFrame (bool over, bool down) const
{
    // Without toggling only two frames are used, 0 at rest and 3 while pressed, and hovering shows
    // nothing.
    if (! getClickingTogglesState())
        return down != invertFrames ? 3 : 0;
    const bool on = getToggleState() != invertFrames;
    // Frames 0 to 2 are off and 3 to 5 on, each in the order rest, hover, pressed. Pressed wins
    // over hover, so a button that is on and held gives 3 + 2 = 5.
    return (on ? 3 : 0) + (down ? 2 : over ? 1
                                           : 0);
}

Halvex5StateButton::Halvex5StateButton (const juce::String& name) : HalvexStripButton (name, 5, Reporting::changes, 1.0f) { }

int Halvex5StateButton::chooseFrame (bool over, bool down) const
{
    // Both toggle states share the pressed frame 2. Frames 0 and 1 are off at rest and hovered, 3
    // and 4 the same for on; invertFrames plays no part, so the strip must be drawn in this order.
    if (down)
        return 2;
    if (getClickingTogglesState() && getToggleState())
        return over ? 4 : 3;
    return over ? 1 : 0;
}

Halvex3StateButton::Halvex3StateButton (const juce::String& name) : HalvexStripButton (name, 3, Reporting::none, 0.4f) { }

int Halvex3StateButton::chooseFrame (bool over, bool down) const
{
    // The pressed frame sits in the middle of the strip and is not affected by invertFrames, which
    // only swaps the outer frames 0 and 2. A button that does not toggle lights up on hover
    // instead.
    if (down)
        return 1;
    const bool lit = getClickingTogglesState() ? getToggleState() : over;
    return lit != invertFrames ? 2 : 0;
}

//==============================================================================
Halvex2StateKickButton::Halvex2StateKickButton (const juce::String& name)
    : HalvexStripButton (name, 2, Reporting::none, 1.0f)
{
    // Undoes the toggling set by the HalvexStripButton constructor: the picture follows the press
    // alone.
    setClickingTogglesState (false);
}

void Halvex2StateKickButton::setImages (const juce::Image& normal, const juce::Image& pressed, bool invert)
{
    strip.image = normal;
    pressedImage = pressed;
    invertFrames = invert;
    // From here on drawKick picks between two whole pictures instead of frames of one strip.
    twoImageMode = true;
    if (normal.isValid())
    {
        // The frame sizes come from the normal picture and serve for both, so the pressed one
        // should have the same size.
        strip.frameCount = 1;
        strip.frameWidth = normal.getWidth();
        strip.frameHeight = normal.getHeight();
    }
    repaint();
}

int Halvex2StateKickButton::chooseFrame (bool, bool down) const
{
    return down != invertFrames ? 1 : 0;
}

void Halvex2StateKickButton::drawKick (juce::Graphics& g, bool down, juce::Rectangle<int> destination) const
{
    if (! twoImageMode)
    {
        drawFrame (g, chooseFrame (false, down), destination);
        return;
    }
    // With two pictures, nothing is drawn until the pressed one is valid, not even the normal
    // state.
    if (! pressedImage.isValid())
        return;
    const auto& picture = (down != invertFrames) ? pressedImage : strip.image;
    HalvexArtwork::drawFrame (g, picture, { 0, 0, strip.frameWidth, strip.frameHeight }, destination);
}

void Halvex2StateKickButton::paintButton (juce::Graphics& g, bool, bool down)
{
    if (! strip.image.isValid())
        return;
    drawKick (g, down, frameDestination());
}

Halvex2StateKickButtonFreeImageSize::Halvex2StateKickButtonFreeImageSize (const juce::String& name)
    : Halvex2StateKickButton (name)
{
}

juce::Rectangle<int> Halvex2StateKickButtonFreeImageSize::frameDestination() const
{
    // Keeps the picture at its own size, centred and then shifted by the offsets: 30 wide in a
    // button 40 wide starts at x 5 + offsetX. A picture larger than the button gets a negative
    // start and overhangs on both sides.
    return { (getWidth() - strip.frameWidth) / 2 + offsetX, (getHeight() - strip.frameHeight) / 2 + offsetY,
             strip.frameWidth, strip.frameHeight };
}

//==============================================================================
HalvexIconButton::HalvexIconButton (const juce::String& name, Icon i) : juce::Button (name), icon (i)
{
    setClickingTogglesState (false);
}

juce::Colour HalvexIconButton::iconColour (bool down) const
{
    // Disabled is tested first, so a disabled button stays at the faintest level even while held.
    const float alpha = ! isEnabled() ? 0.3f : down ? 0.8f
                                                    : 0.5f;
    return HalvexPalette::cream().withAlpha (alpha);
}

void HalvexIconButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Takes x, y pairs as fractions of the button's size, so the icons scale with it: 0.5, 0.3 in
    // a button 20 by 10 is the point 10, 3. At least one pair is needed, as the first is read
    // without a check.
    auto polygon = [w, h] (std::initializer_list<float> points) {
        juce::Path path;
        const float* p = points.begin();
        path.startNewSubPath (p[0] * w, p[1] * h);
        for (size_t i = 2; i + 1 < points.size(); i += 2)
            path.lineTo (p[i] * w, p[i + 1] * h);
        path.closeSubPath();
        return path;
    };

    g.setColour (iconColour (down));
    switch (icon)
    {
        case Icon::learn:
            g.drawLine (0.0f, 0.2f * h, 0.0f, 0.9f * h, 1.0f);
            g.drawLine (0.0f, 0.9f * h, 0.475f * w, h, 1.0f);
            g.drawLine (w, 0.2f * h, w, 0.9f * h, 1.0f);
            g.drawLine (w, 0.9f * h, 0.525f * w, h, 1.0f);
            // The two filled halves mirror each other and leave a gap of 5 % of the width, from
            // 0.475 to 0.525.
            g.fillPath (polygon ({ 0.1f, 0.1f, 0.475f, 0.2f, 0.475f, 0.9f, 0.1f, 0.8f }));
            g.fillPath (polygon ({ 0.525f, 0.2f, 0.9f, 0.1f, 0.9f, 0.8f, 0.525f, 0.9f }));
            break;
        case Icon::save:
            g.fillPath (polygon ({ 0.0f, 0.0f, 0.8f, 0.0f, 1.0f, 0.2f, 1.0f, 1.0f, 0.0f, 1.0f }));
            // The body must be filled before the colour changes, because the two ink rectangles
            // are painted over it.
            g.setColour (HalvexPalette::ink());
            g.fillRect (0.2f * w, 0.1f * h, 0.4f * w, 0.3f * h);
            g.fillRect (0.15f * w, 0.5f * h, 0.7f * w, 0.4f * h);
            break;
        case Icon::load:
            g.fillPath (polygon ({ 0.0f, 0.1f, 0.4f, 0.1f, 0.6f, 0.25f, 0.9f, 0.25f, 1.0f, 0.35f, 1.0f, 0.9f, 0.0f, 0.9f }));
            break;
        case Icon::remove:
            // A cross as one outline of twelve corners; the four inner ones, such as 0.5, 0.3, lie
            // 0.2 from the centre.
            g.fillPath (polygon ({ 0.2f, 0.0f, 0.5f, 0.3f, 0.8f, 0.0f, 1.0f, 0.2f, 0.7f, 0.5f, 1.0f, 0.8f, 0.8f, 1.0f,
                                   0.5f, 0.7f, 0.2f, 1.0f, 0.0f, 0.8f, 0.3f, 0.5f, 0.0f, 0.2f }));
            break;
    }
}

/*
 * Builds a dark rounded page of two knobs, a meter, four radio buttons, a close switch and seven
 * labels, and places them from tables in one of two layouts. The constructor creates the children
 * and then applies the normal layout; the wide subclass applies the other one on top. The tables
 * and the vectors of buttons and labels are matched by index, so their orders must stay the same.
 * Afterwards the host reaches the controls through the getters and calls updateMeter to carry the
 * published level to the meter.
 */
#include "Gui/Panels/DistortionModuleSettingComponent.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/MouseToParent.h"

namespace
{
    using R = juce::Rectangle<int>;

    // Where each control stands, normal and wide. The meter and the close
    // switch stay put.
    struct Place
    {
        R normal, wide;
    };

    // Input first, then dry/wet. Dry/wet stands below the input knob in the normal layout and
    // beside it, on the same row (y 55), in the wide one.
    const Place knobPlaces[2] = { { R (70, 55, 20, 20), R (65, 55, 20, 20) }, { R (70, 168, 20, 20), R (165, 55, 20, 20) } };
    // In the order 1x, 2x, 4x, 8x. The normal layout fills a two by two grid column by column,
    // with 2x under 1x; the wide one is a single row.
    const Place radioPlaces[4] = { { R (5, 110, 20, 20), R (10, 110, 20, 20) },
                                   { R (5, 135, 20, 20), R (55, 110, 20, 20) },
                                   { R (50, 110, 20, 20), R (100, 110, 20, 20) },
                                   { R (50, 135, 20, 20), R (145, 110, 20, 20) } };

    // The name becomes the component's name, the text is what the player reads.
    struct LabelRow
    {
        const char* name;
        const char* text;
        bool centred;
        Place place;
    };

    // The constructor makes one label per row in this order, and applyLayout pairs label i with
    // row i.
    const LabelRow labelRows[] = {
        { "inputLabel_", "Input", false, { R (7, 51, 60, 25), R (10, 51, 60, 25) } },
        { "ovLabel_", "Oversampling", true, { R (0, 80, 100, 25), R (50, 80, 100, 25) } },
        { "drywetLabel_", "Dry/Wet", false, { R (7, 165, 60, 25), R (100, 51, 60, 25) } },
        { "ov1xLabel_", "1x", false, { R (25, 107, 25, 25), R (30, 107, 25, 25) } },
        { "ov2xLabel_", "2x", false, { R (25, 132, 25, 25), R (75, 107, 25, 25) } },
        { "ov4xLabel_", "4x", false, { R (70, 107, 25, 25), R (120, 107, 25, 25) } },
        { "ov8xLabel_", "8x", false, { R (70, 132, 25, 25), R (165, 107, 25, 25) } },
    };

    // How long the value popup stays when hovering over a knob raised it.
    constexpr int hoverPopupMs = 2000;
}

DistortionModuleSettingComponent::DistortionModuleSettingComponent (juce::Component* popupParent,
                                                                    const juce::String& name)
    : juce::Component (name)
{
    const auto knobStrip = HalvexArtwork::get ("knob_exp_40");
    // The knobs have different types, so both are cast to their common base to share one loop.
    for (auto* knob : { static_cast<HalvexKnob*> (&inputKnob), static_cast<HalvexKnob*> (&dryWetKnob) })
    {
        addAndMakeVisible (*knob);
        knob->setImage (knobStrip, 101);
        knob->setScrollWheelEnabled (false);
        // A double click, or a single click with Alt held, returns input to 0.5 and dry/wet to
        // 1.0.
        knob->setDoubleClickReturnValue (true, knob == &inputKnob ? 0.5 : 1.0, juce::ModifierKeys::altModifier);
        knob->setPopupDisplayEnabled (true, true, popupParent, hoverPopupMs);
    }
    addAndMakeVisible (inputMeter);
    inputMeter.setImage (HalvexArtwork::get ("settings_meter_76x110"), 11);
    // Shows the empty meter until updateMeter first has a source to read.
    inputMeter.setFrameFromProportion (0.0f);

    const auto radio = HalvexArtwork::get ("settings_radio_18x36");
    for (int k = 0; k < 4; ++k)
    {
        auto button = std::make_unique<Halvex2StateButton> (juce::String());
        addAndMakeVisible (*button);
        button->setImage (radio, false);
        button->setClickingTogglesState (true);
        // The shared group makes switching one button on switch the other three off. None is
        // switched on here.
        button->setRadioGroupId (radioGroup);
        oversamplingButtons.push_back (std::move (button));
    }

    addAndMakeVisible (closeSwitch);
    closeSwitch.setImage (HalvexArtwork::get ("amp_cog_white_17x51"), true);
    // A click only notifies listeners; the switch does not flip its own state.
    closeSwitch.setClickingTogglesState (false);

    for (const auto& row : labelRows)
    {
        auto label = std::make_unique<juce::Label> (row.name, juce::String());
        addAndMakeVisible (*label);
        label->setText (row.text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (row.centred ? juce::Justification::centred : juce::Justification::centredLeft);
        labels.push_back (std::move (label));
    }

    // These two have the same place in both layouts, so they are set once here and not in
    // applyLayout.
    inputMeter.setBounds (12, 37, 76, 10);
    closeSwitch.setBounds (8, 8, 17, 17);
    // Must come after the loops above, because applyLayout indexes all four buttons.
    applyLayout (false);
}

DistortionModuleSettingComponent::~DistortionModuleSettingComponent() = default;

// Can be called again at any time after construction; it only moves controls that already exist.
void DistortionModuleSettingComponent::applyLayout (bool wide)
{
    auto pick = [wide] (const Place& p) { return wide ? p.wide : p.normal; };
    inputKnob.setBounds (pick (knobPlaces[0]));
    dryWetKnob.setBounds (pick (knobPlaces[1]));
    for (int k = 0; k < 4; ++k)
        oversamplingButtons[(size_t) k]->setBounds (pick (radioPlaces[k]));
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setBounds (pick (labelRows[i].place));
}

juce::Slider* DistortionModuleSettingComponent::getSlider (int index) const
{
    // The getters are const but hand out controls the host may change, hence the casts.
    if (index == 0)
        return const_cast<HalvexKnob10*> (&inputKnob);
    if (index == 1)
        return const_cast<HalvexKnobDryWet*> (&dryWetKnob);
    return nullptr;
}

juce::Button* DistortionModuleSettingComponent::getButton (int index) const
{
    if (index >= 0 && index < 4)
        return oversamplingButtons[(size_t) index].get();
    if (index == 4)
        return const_cast<Halvex3StateButton*> (&closeSwitch);
    return nullptr;
}

// Without a source the last frame stays. A level of 1.7 shows as full and a NaN, which is not
// equal to itself, as empty.
void DistortionModuleSettingComponent::updateMeter()
{
    if (levelSource == nullptr)
        return;
    // Relaxed is enough, since the level is a single value and no other data is read on the
    // strength of it.
    const float level = levelSource->load (std::memory_order_relaxed);
    // A NaN or a level past full scale must not pick a frame outside the strip.
    inputMeter.setFrameFromProportion (level == level ? juce::jlimit (0.0f, 1.0f, level) : 0.0f);
}

void DistortionModuleSettingComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colours::white);
    // The outline is inset to stay within the page: at a width of 100 it runs from x 1 to 98.
    g.drawRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f, bounds.getWidth() - 3.0f,
                            bounds.getHeight() - 3.0f, 3.0f, 1.0f);
}

// The page covers the panel's face, so mouse events on its background are handed on to the parent
// instead of ending here.
void DistortionModuleSettingComponent::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void DistortionModuleSettingComponent::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

void DistortionModuleSettingComponent::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }

DistortionModuleSettingComponentWide::DistortionModuleSettingComponentWide (juce::Component* popupParent,
                                                                            const juce::String& name)
    : DistortionModuleSettingComponent (popupParent, name)
{
    // The base constructor has already applied the normal layout; this moves the same controls to
    // their wide places.
    applyLayout (true);
}

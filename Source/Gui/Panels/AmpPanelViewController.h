#pragma once

// The amp panel: one template for the channel-stage amps' faces. A 400 x 244
// picture of the amp with a power switch, channel lamps, a row of knobs and
// the oversampling cog; everything that differs between amps (artwork,
// bounds, which parameter each knob drives, the number of channels) is one
// row of the layout table, so a new amp face is a new row, not a new class.
//
// Moving a control writes the module's normalised parameter at once; each
// finished gesture goes up as a history message ("ParamChanged"), so it can
// be undone. Refreshing from the model writes and sends nothing.
//
// Value rules: a switch writes 1 or 0 and reads "on" above 0.5; N channel
// lamps write k / (N - 1) and read the nearest step (halves to even); the
// four-entry oversampling menu writes (entry - 1) / 3.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnobVariants.h"
#include "Gui/Floor/ModuleViewController.h"

#include <array>
#include <memory>
#include <vector>

struct AmpPanelLayout
{
    struct Knob
    {
        int parameter;
        juce::Rectangle<int> bounds;
    };

    int moduleId;
    const char* background;
    const char* powerStrip;
    juce::Rectangle<int> power;
    const char* lampStrip;
    int numChannels; // 0: no lamps (parameter 1 is then a knob)
    std::array<juce::Rectangle<int>, 3> lamps;
    const char* knobStrip;
    int numKnobs;
    std::array<Knob, 8> knobs;
    const char* cogStrip;
    juce::Rectangle<int> cog;
};

namespace AmpPanelLayouts
{
    // The row of a module id, or null.
    const AmpPanelLayout* find (int moduleId);
    const std::vector<AmpPanelLayout>& all();
}

class AmpPanelViewController : public ModuleViewController,
                               public juce::Slider::Listener,
                               public juce::Button::Listener
{
public:
    static constexpr int channelParameter = 1;

    AmpPanelViewController (ModuleModel* module, juce::Component* popupParent, const juce::String& name,
                            const AmpPanelLayout& layout);
    ~AmpPanelViewController() override;

    void paint (juce::Graphics& g) override;
    void updateAllFromModel() override;
    void updateMacroControlledFromModel (int macroIndex, float value) override;
    void setMacroNames (const juce::StringArray* names) override;
    void actionListenerCallback (const juce::String& message) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // The oversampling menu as it is shown, and its result (exposed for tests).
    juce::PopupMenu buildOversamplingMenu() const;
    void oversamplingMenuResult (int result, int choiceWhenOpened);
    int currentOversampling() const;
    int currentChannel() const;

    const AmpPanelLayout& getLayout() const noexcept { return layout; }
    Halvex2StateButtonMI& getPowerSwitch() noexcept { return *powerSwitch; }
    Halvex2StateButton* getChannelButton (int k) const;
    HalvexKnob10MI* getKnob (int k) const;
    Halvex3StateButton& getOversamplingButton() noexcept { return *oversamplingButton; }
    int getNumKnobs() const noexcept { return (int) knobs.size(); }

protected:
    void showPowerState (bool on) override;

private:
    void refreshParameter (int parameter, bool withMacroIndex);
    int oversamplingParameter() const;

    const AmpPanelLayout& layout;
    juce::Image background;
    std::unique_ptr<Halvex2StateButtonMI> powerSwitch;
    std::vector<std::unique_ptr<Halvex2StateButton>> channelButtons;
    std::vector<std::unique_ptr<HalvexKnob10MI>> knobs;
    std::unique_ptr<Halvex3StateButton> oversamplingButton;
};

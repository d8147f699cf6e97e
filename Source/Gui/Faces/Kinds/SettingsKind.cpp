/*
 * Puts a gear button on the face and a hidden page over it, and ties the page's two knobs and four
 * radio buttons to three parameters of the module. Values travel out through refresh, which sets
 * the widgets silently, and back through the listener callbacks, which write to the module. The
 * gear's click starts the meter timer and the page's visibility callback stops it, so a page shown
 * by other means has a still meter. The control listens to the page it owns and has to let go of
 * it before the page is destroyed.
 */
#include "Gui/Faces/Kinds/SettingsKind.h"

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Panels/DistortionModuleSettingComponent.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    // Steps are one fewer than choices: k / 3 gives 0, 1/3, 2/3 and 1 for k from 0 to 3.
    constexpr int oversamplingSteps = 3; // 1x, 2x, 4x, 8x
    constexpr int meterIntervalMs = 10;
    // Page buttons count from 0, so 0 to 3 are the radios and 4, the first index after them, is
    // the close switch.
    constexpr int numRadios = 4, closeSwitch = 4;

    std::unique_ptr<DistortionModuleSettingComponent> makePage (FaceContext& c, const Faces::ControlRow& r)
    {
        if (FaceOptions::has (r, "wide"))
            return std::make_unique<DistortionModuleSettingComponentWide> (c.getPopupParent(), "settingComponent_");
        return std::make_unique<DistortionModuleSettingComponent> (c.getPopupParent(), "settingComponent_");
    }

    class SettingsControl : public FaceControl
        , private juce::Button::Listener
        , private juce::Slider::Listener
        , private juce::ComponentListener
        , private juce::Timer
    {
    public:
        SettingsControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), input (parameterOf (FaceOptions::text (r, "input"))),
              mix (parameterOf (FaceOptions::text (r, "mix"))),
              steps (FaceValueRules::stepsOf (c.getModule(), p, oversamplingSteps)), gear (name()),
              page (makePage (c, r))
        {
            // The assert does nothing in a release build, so refresh and sliderValueChanged test
            // both indices again before using them.
            jassert (input >= 0 && mix >= 0); // the row names parameters the module lacks
            auto& face = context.getFace();
            face.addAndMakeVisible (gear);
            gear.setImage (context.getPicture (row), false);
            gear.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            gear.setClickingTogglesState (false);
            gear.addListener (this);

            // Added without being made visible, so the page stays hidden until the gear's click.
            face.addChildComponent (*page);
            page->setBounds (face.getLocalBounds());
            page->setLevelSource (context.getModule().getInputLevel());
            page->addComponentListener (this);
            // The order is the pairing: slider 0 is the input and slider 1 the mix. refresh and
            // sliderValueChanged rely on the same indices.
            const int sliderParameters[] = { input, mix };
            for (int i = 0; i < 2; ++i)
            {
                auto* slider = page->getSlider (i);
                slider->setName (context.getModule().getParameterName (sliderParameters[i]));
                slider->addListener (this);
                if (auto* knob = dynamic_cast<HalvexKnob*> (slider))
                    knob->addActionListener (&context.getMessageListener());
            }
            // The bound includes closeSwitch, so the close switch reports to buttonClicked as the
            // radios do. The buttons are used without a null test, so either page layout must
            // supply indices 0 to 4.
            for (int k = 0; k <= closeSwitch; ++k)
            {
                if (k < numRadios)
                    page->getButton (k)->setName (name());
                page->getButton (k)->addListener (this);
            }
        }

        ~SettingsControl() override
        {
            // timerCallback and componentVisibilityChanged both use page, so both ties are cut
            // here, before the members are destroyed.
            stopTimer();
            page->removeComponentListener (this);
        }

        juce::Component* getComponent() noexcept override { return &gear; }

        void refresh (bool) override
        {
            if (input >= 0)
                setSlider (0, value (input));
            // With three steps a value of 0.7 lies at 2.1, so step 2 is the nearest and button 2
            // is lit.
            const int current = FaceValueRules::stepOf (value(), steps);
            for (int k = 0; k < numRadios; ++k)
                page->getButton (k)->setToggleState (k == current, juce::dontSendNotification);
            if (mix >= 0)
                setSlider (1, value (mix));
        }

        DistortionModuleSettingComponent& getPage() noexcept { return *page; }
        bool meterRunning() const noexcept { return isTimerRunning(); }
        void tick() { timerCallback(); }

    private:
        void setSlider (int i, float v)
        {
            auto* slider = page->getSlider (i);
            // Sent without notification, as otherwise sliderValueChanged would write the value
            // straight back to the module.
            slider->setValue (v, juce::dontSendNotification);
            if (auto* knob = dynamic_cast<HalvexKnob*> (slider))
                knob->rememberValue();
        }

        void buttonClicked (juce::Button* button) override
        {
            if (button == &gear)
            {
                page->setVisible (true);
                startTimer (meterIntervalMs); // a running timer restarts
                return;
            }
            if (button == page->getButton (closeSwitch))
            {
                // Hiding is enough: componentVisibilityChanged stops the timer, whatever hid the
                // page.
                page->setVisible (false);
                return;
            }
            for (int k = 0; k < numRadios; ++k)
                if (button == page->getButton (k))
                    choose (k, button->getToggleState());
        }

        // The group switches the lit button off first; only the one turned
        // on, or the lit one clicked again, arrives here lit.
        void choose (int k, bool lit)
        {
            // Read before the write, since value() gives the new choice afterwards. Going from
            // button 0 to button 2 of three steps writes 2/3 and reports old 0 and new 2.
            const int old = FaceValueRules::stepOf (value(), steps);
            if (! lit || k == old)
                return;
            write (FaceValueRules::stepValue (k, steps));
            context.report (FaceTexts::stepChange (FaceTexts::popupMenuNumberWord, name(), old, k));
        }

        void sliderValueChanged (juce::Slider* slider) override
        {
            if (slider == page->getSlider (0) && input >= 0)
                write (input, (float) slider->getValue());
            else if (slider == page->getSlider (1) && mix >= 0)
                write (mix, (float) slider->getValue());
        }

        void componentVisibilityChanged (juce::Component& component) override
        {
            // The callback also arrives when the page is shown, hence the test for a hidden page.
            if (&component == page.get() && ! page->isVisible())
                stopTimer(); // the meter keeps its last frame
        }

        void timerCallback() override { page->updateMeter(); }

        const int input, mix, steps;
        Halvex3StateButton gear;
        std::unique_ptr<DistortionModuleSettingComponent> page;
    };
}

namespace SettingsPage
{
    DistortionModuleSettingComponent* of (FaceControl& settings)
    {
        return FaceControls::ofKind<SettingsControl> (settings, [] (SettingsControl& c) { return &c.getPage(); });
    }

    bool isMeterRunning (FaceControl& settings)
    {
        return FaceControls::ofKind<SettingsControl> (settings, [] (SettingsControl& c) { return c.meterRunning(); });
    }

    void tick (FaceControl& settings)
    {
        // A control of another kind fails the cast and is left alone.
        if (auto* control = dynamic_cast<SettingsControl*> (&settings))
            control->tick();
    }
}

// The closing "input mix" repeats the option names that the constructor resolves to parameter
// indices, so a renamed option has to change in both places.
const FaceKind settingsKind { "settings", "PopupMenuNumber HalvexKnob", false,
                              [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                  return std::make_unique<SettingsControl> (c, r, p);
                              },
                              "input mix" };

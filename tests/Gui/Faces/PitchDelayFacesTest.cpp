// The pitch and delay faces: the step displays show the interval of each
// step and their buttons step by one and stop at the ends; the harmonizer's
// settings overlay takes its own controls' presses and hands those on its
// background to the panel; the delays' tempo LED follows the engine's flag
// on its timer, which ends with the panel.

#include "Gui/Faces/FaceTestSupport.h"

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnob.h"
#include "Gui/Panels/PanelSliders.h"
#include "Dsp/Effects/Delay/DelayEngine.h"
#include "Gui/Controls/ControlMessage.h"
#include "Gui/Faces/Kinds/LedKind.h"
#include "Gui/Faces/Kinds/OverlayKind.h"
#include "Gui/Faces/Kinds/StepDisplayKind.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "support/FileNamespace.h"

#include <map>
#include <set>

namespace FDEK_FILE_NAMESPACE
{
    using namespace FaceTest;

    // Puts a parameter on each listed step and compares the display's frame and text with the
    // interval. The rows pick both ends, the octaves and the places around 0, where the sign
    // changes.
    TEST (PitchFaces, EachStepOfADisplayShowsItsInterval)
    {
        // The shifter's 50 steps: -36, then -24 .. +24; the harmonizer's 49: -24 .. +24.
        struct Case
        {
            int id;
            const char* key;
            // On the shifter, step 0 is -36 and a step from 1 up shows step - 25, so 13 is -12 and
            // 49 is +24. On the harmonizer it is step - 24 throughout, so 12 is -12. Intervals
            // above 0 carry a plus sign, 0 itself none.
            int step;
            const char* shown;
        } cases[] = {
            { 1800, "PitchStart", 0, "-36" },
            { 1800, "PitchStart", 1, "-24" },
            { 1800, "PitchStart", 13, "-12" },
            { 1800, "PitchStart", 24, "-1" },
            { 1800, "PitchEnd", 25, "0" },
            { 1800, "PitchEnd", 26, "+1" },
            { 1800, "PitchEnd", 37, "+12" },
            { 1800, "PitchEnd", 49, "+24" },
            { 1801, "Pitch1SemiTone", 0, "-24" },
            { 1801, "Pitch2SemiTone", 12, "-12" },
            { 1801, "Pitch3SemiTone", 23, "-1" },
            { 1801, "Pitch4SemiTone", 24, "0" },
            { 1801, "Pitch1SemiTone", 25, "+1" },
            { 1801, "Pitch2SemiTone", 36, "+12" },
            { 1801, "Pitch3SemiTone", 48, "+24" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " " + c.key + " step " + juce::String (c.step));
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            auto* control = panel->findControl ("stepDisplay", c.key);
            ASSERT_NE (control, nullptr);
            auto* display = StepDisplay::display (*control);
            // The count of intervals, 49 or 48; the display needs one frame more, as both ends are
            // steps.
            const int steps = module->getParameterSpec (control->getParameter())->steps;
            EXPECT_EQ (display->getFrameCount(), steps + 1);
            module->setParameter (control->getParameter(), (float) c.step / (float) steps);
            panel->updateAllFromModel();
            EXPECT_EQ (display->getCurrentFrame(), c.step);
            // The text is asked for the value the display holds after the refresh, so this also
            // checks that the value, not just the frame, arrived.
            EXPECT_EQ (display->getTextFromValue (display->getValue()), c.shown);
        }
    }

    TEST (PitchFaces, AStepButtonMovesOneStepAndStopsAtTheEnds)
    {
        struct Case
        {
            int id;
            const char* key;
            // The stored value from 0 to 1, which may lie between steps. 0.51 * 49 = 24.99 is
            // taken as step 25, so a press on up lands on 26.
            float from;
            bool up;
            // The step expected afterwards, out of 49 on the shifter and 48 on the harmonizer. At
            // an end it equals the starting step, and the row expects no message.
            int to;
            bool sends;
        } cases[] = {
            { 1800, "PitchStart", 25.0f / 49.0f, true, 26, true },
            { 1800, "PitchStart", 1.0f / 49.0f, false, 0, true }, // -24 to -36: twelve semitones at once
            { 1800, "PitchEnd", 0.0f, true, 1, true },            // and back
            { 1800, "PitchEnd", 1.0f, true, 49, false },          // +24 is the top
            { 1800, "PitchStart", 0.0f, false, 0, false },        // -36 the bottom
            { 1800, "PitchEnd", 0.51f, true, 26, true },          // a stored value off the grid: its nearest step first
            { 1800, "PitchStart", 0.5f, true, 25, true },         // 24.5 steps: the even one, 24
            { 1801, "Pitch1SemiTone", 0.5f, true, 25, true },     // 0 to +1
            { 1801, "Pitch2SemiTone", 1.0f, true, 48, false },
            { 1801, "Pitch3SemiTone", 0.0f, false, 0, false },
            { 1801, "Pitch4SemiTone", 1.0f, false, 47, true },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " " + c.key + " from " + juce::String (c.from) + (c.up ? " up" : " down"));
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            auto* control = panel->findControl ("stepDisplay", c.key);
            ASSERT_NE (control, nullptr);
            const int p = control->getParameter(), steps = module->getParameterSpec (p)->steps;
            module->setParameter (p, c.from);
            panel->updateAllFromModel();
            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);

            click (*StepDisplay::button (*control, c.up));
            // Written either way, on the grid.
            EXPECT_FLOAT_EQ (module->getParameter (p), (float) c.to / (float) steps);
            // The display must follow the button directly; no refresh from the model is made after
            // the click.
            EXPECT_EQ (StepDisplay::display (*control)->getCurrentFrame(), c.to);
            const auto sent = recorder.take();
            if (! c.sends)
            {
                EXPECT_TRUE (sent.empty());
                continue;
            }
            // The old value in the message is the rounded step, not the stored value, so the test
            // rounds the same way, with halves going to the even step: 0.5 * 49 = 24.5 gives 24.
            const int from = ModuleXml::roundHalfEven ((double) (c.from * (float) steps));
            // The step buttons report under the knob's name, with steps written to five decimals:
            // from 0.51 upward on "PitchEnd" the message ends in "oldValue:25.00000
            // curValue:26.00000".
            EXPECT_EQ (sent, std::vector<juce::String> { "ModuleViewController addHistory oldFloorId:0 oldColumnId:0 ParamChanged:HalvexKnob paramName:"
                                                         + juce::String (c.key) + " oldValue:" + ControlMessage::number ((double) from)
                                                         + " curValue:" + ControlMessage::number ((double) c.to) });
        }
        // The messages above are built with the same function the controls may use, so a change of
        // its format could pass unnoticed there; this pins the format to a literal.
        EXPECT_EQ (ControlMessage::number (25.0), "25.00000");
    }

    TEST (PitchFaces, TheReturnValuesOfADoubleClick)
    {
        // The level law is 2 * (32^x - 1) / 31. At this x, about 0.809, 32^x is 16.5, so the gain
        // is 2 * 15.5 / 31 = 1.
        const float unity = std::log (16.5f) / std::log (32.0f); // gain 1 of the level law
        struct Case
        {
            int id;
            const char* key;
            // A position from 0 to 1. For the step displays it falls on a step: 25/49 is the
            // shifter's interval 0, and 0.75 is step 36 of the harmonizer's 48, which is +12.
            double value;
        } cases[] = {
            { 1800, "DryLevel", 0.5 },
            { 1800, "WetLevel", 0.5 },
            { 1800, "PitchStart", 25.0 / 49.0 },
            { 1800, "PedalPosition", 0.0 },
            { 1801, "DryLevel", unity },
            { 1801, "Pitch1Level", unity },
            { 1801, "Level", unity },
            { 1801, "Pitch1SemiTone", 0.0 },
            { 1801, "Pitch3SemiTone", 0.75 },
            { 1801, "LowpassFreq", 1.0 },
            { 1801, "DetuneCent", 0.5 },
            { 1801, "EnvelopeAttack", 0.5 },
            { 1801, "Pitch4Panning", 0.5 },
            { 1801, "LowpassQ", 0.0 },
        };
        for (const auto& c : cases)
        {
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            juce::Slider* slider = nullptr;
            // Looks by parameter alone, because the table mixes knobs, faders and step displays;
            // what they share is being a juce::Slider.
            for (int i = 0; i < panel->getNumControls(); ++i)
                if (juce::String (panel->getControl (i).getRow().parameter) == c.key)
                    slider = dynamic_cast<juce::Slider*> (panel->getControl (i).getComponent());
            ASSERT_NE (slider, nullptr) << c.key;
            EXPECT_NEAR (slider->getDoubleClickReturnValue(), c.value, 1e-7) << c.id << " " << c.key;
            // With the wheel off, scrolling over a control cannot change its value.
            EXPECT_FALSE (slider->isScrollWheelEnabled());
        }
    }

    TEST (PitchFaces, TheControlsThatTakeAMacro)
    {
        // Every other control of the two faces takes none.
        const std::map<int, std::set<juce::String>> assignable {
            { 1800, { "OnBypass", "PedalPosition", "DryLevel", "WetLevel" } },
            { 1801, { "OnBypass", "DryLevel", "Pitch1Level", "Pitch2Level", "Pitch3Level", "Pitch4Level", "DetuneLevel", "EnvelopeSensitivity", "EnvelopeAttack", "LowpassQ", "LowpassFreq", "Level" } },
        };
        for (const auto& [id, keys] : assignable)
        {
            auto [module, panel] = moduleOnFace (id);
            ASSERT_NE (panel, nullptr);
            // Collects the keys of the widgets that belong to one of three macro-taking classes.
            // Comparing whole sets catches both a control that lost its macro and one that gained
            // it by mistake.
            std::set<juce::String> found;
            for (int i = 0; i < panel->getNumControls(); ++i)
            {
                auto* widget = panel->getControl (i).getComponent();
                if (dynamic_cast<HalvexKnobMI*> (widget) != nullptr || dynamic_cast<Halvex2StateButtonMI*> (widget) != nullptr
                    || dynamic_cast<HalvexVerticalSliderMI*> (widget) != nullptr)
                    found.insert (panel->getControl (i).getRow().parameter);
            }
            EXPECT_EQ (found, keys) << id;
        }
    }

    // Walks the overlay through closed, open and closed again, asking the panel at each stage
    // which component a press would reach. Parameters and messages are checked along the way,
    // since opening and closing are not edits.
    TEST (PitchFaces, TheOverlayTakesItsControlsPressesAndHandsItsBackgroundToThePanel)
    {
        auto [module, panel] = moduleOnFace (1801);
        ASSERT_NE (panel, nullptr);
        panel->setVisible (true); // as the floor shows it: presses find their way only into what shows
        auto* overlay = controlOf (*panel, "overlay");
        ASSERT_NE (overlay, nullptr);
        auto* layer = FaceOverlay::layer (*overlay);
        auto& gear = dynamic_cast<juce::Button&> (*overlay->getComponent());
        auto* close = FaceOverlay::closeSwitch (*overlay);
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (layer->getName(), "settingComponent_");
        EXPECT_EQ (gear.getName(), "prefButton_");
        EXPECT_EQ (close->getName(), "closeSwitch_");
        EXPECT_EQ (layer->getBounds(), panel->getLocalBounds());
        // The layer fills the panel from its top left corner, so bounds on the layer and on the
        // panel can be compared directly: the closing switch lies exactly where the gear does.
        EXPECT_EQ (close->getBounds(), gear.getBounds());
        // Under the live overlay, which stays the top child.
        EXPECT_LT (panel->getIndexOfChildComponent (layer), panel->getIndexOfChildComponent (&panel->getLiveSwitchEditor()));

        // Bounds are relative to a component's own parent, which is the panel for front controls
        // and the layer for those on the overlay. Converting from that parent makes both usable in
        // the panel's getComponentAt.
        const auto centre = [&] (juce::Component& c) { return panel->getLocalArea (c.getParentComponent(), c.getBounds()).getCentre(); };
        // This fader stands for the front of the face: it must be found while the overlay is
        // closed and covered while it is open.
        auto* front = panel->findControl ("slider", "DryLevel")->getComponent();
        GuiTest::Recorder recorder;
        panel->addActionListener (&recorder);
        const auto before = parametersOf (*module);

        // Closed: the front controls are reachable; the gear opens it.
        EXPECT_FALSE (layer->isVisible());
        EXPECT_EQ (panel->getComponentAt (centre (*front)), front);
        click (gear);
        ASSERT_TRUE (layer->isVisible());
        EXPECT_EQ (panel->getComponentAt (centre (*front)), layer) << "a front control under the open overlay";

        // Its controls take their own presses, named after their parameters;
        // its captions take none.
        const char* own[] = { "DryPanning", "Pitch1Panning", "Pitch2Panning", "Pitch3Panning", "Pitch4Panning", "DryAlignOn", "EnvelopeLinkOn" };
        for (const char* key : own)
        {
            FaceControl* control = nullptr;
            for (int i = 0; i < panel->getNumControls(); ++i)
                if (juce::String (panel->getControl (i).getRow().parameter) == key)
                    control = &panel->getControl (i);
            ASSERT_NE (control, nullptr) << key;
            auto* widget = control->getComponent();
            EXPECT_EQ (widget->getParentComponent(), layer) << key;
            EXPECT_EQ (panel->getComponentAt (centre (*widget)), widget) << key;
        }
        // A caption that took presses itself would be returned here instead of the layer, and the
        // module could then not be dragged by it.
        EXPECT_EQ (panel->getComponentAt (200, 43), layer) << "the PANNING caption";
        EXPECT_EQ (panel->getComponentAt (50, 150), layer) << "the background";

        // A drag on the background moves the module in the rack.
        EXPECT_EQ (GuiTest::dragAndRelease (*layer, { 40, 150 }, { 50, 150 }, recorder), GuiTest::panelMoveMessages);

        // A switch on it writes and reports like one on the face.
        auto& align = dynamic_cast<juce::Button&> (*panel->findControl ("switch", "DryAlignOn")->getComponent());
        click (align);
        EXPECT_FLOAT_EQ (module->getParameter (indexOf (*module, "DryAlignOn")), 1.0f);
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "ModuleViewController addHistory oldFloorId:0 oldColumnId:0 ParamChanged:"
                                                                "Halvex2StateButton paramName:DryAlignOn oldValue:false curValue:true" });
        // A second click turns the switch off again, so the module can be compared with the
        // snapshot from the start.
        click (align);

        // Its own gear closes it; opening and closing wrote nothing and sent nothing.
        click (*close);
        EXPECT_FALSE (layer->isVisible());
        EXPECT_EQ (panel->getComponentAt (centre (*front)), front);
        EXPECT_EQ (parametersOf (*module), before);
        // Drops the message of that second click, so the check below concerns just the opening and
        // closing that follow.
        recorder.take();
        click (gear);
        click (*close);
        EXPECT_TRUE (recorder.take().empty());
        EXPECT_EQ (parametersOf (*module), before);
    }

    // Feeds silence through the module to move its clock on. The blocks hold 128 samples, the size
    // given to the module, and the last takes what is left: 4800 samples make 37 full blocks and
    // one of 64.
    void play (ModuleModel& module, int samples)
    {
        std::vector<float> left ((size_t) samples, 0.0f), right ((size_t) samples, 0.0f);
        for (int done = 0; done < samples; done += 128)
            module.process (left.data() + done, right.data() + done, juce::jmin (128, samples - done));
    }

    TEST (DelayFaces, TheTempoLedFollowsTheEnginesFlagUntilThePanelEnds)
    {
        constexpr float rate = 48000.0f;
        for (int id = 1900; id <= 1904; ++id)
        {
            SCOPED_TRACE (id);
            auto module = createModule (id);
            // The module is set up before its panel is made and before audio runs; rate, block
            // size and tempo come ahead of prepare.
            module->reset();
            module->setSampleRate (rate);
            module->setBlockSize (128, true);
            module->setTempo (120.0f);
            module->prepare();
            auto panel = facePanel (*module, id);
            ASSERT_NE (panel, nullptr);
            auto* control = controlOf (*panel, "led");
            ASSERT_NE (control, nullptr);
            auto* led = FaceLed::of (*control);
            ASSERT_NE (led, nullptr);
            EXPECT_EQ (led->getName(), "delayLed_");
            EXPECT_EQ (led->getFrameCount(), 2);
            EXPECT_TRUE (FaceLed::isTimerRunning (*control));
            // The engine's own flag is asserted before each look at the lamp, so a failure tells
            // whether the engine's timing or the lamp's following is wrong.
            const auto* delay = dynamic_cast<const DelayEngine*> (module.get());
            ASSERT_NE (delay, nullptr);

            // 500 ms at the defaults: lit for the first 250 ms of each echo,
            // dark for the rest; the lamp follows within a tick or two.
            const int blocks = (int) (rate * 0.1f);
            // "blocks" is a number of samples: 48000 * 0.1 = 4800, or 100 ms. That is inside the
            // first 250 ms, so the flag is on although the input is silent.
            play (*module, blocks); // 100 ms in
            ASSERT_TRUE (delay->isTempoLedOn());
            // The lamp changes on a timer that needs the message loop, so the test pumps messages
            // until the frame follows: frame 1 is lit, frame 0 dark.
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return led->getCurrentFrame() == 1; }));
            play (*module, blocks * 2); // 300 ms in
            ASSERT_FALSE (delay->isTempoLedOn());
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return led->getCurrentFrame() == 0; }));
            // 4800 + 9600 + 14400 samples make 600 ms, which is 100 ms into the second echo of 500
            // ms, so the flag is on again.
            play (*module, blocks * 3); // 600 ms in: the next echo
            ASSERT_TRUE (delay->isTempoLedOn());
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return led->getCurrentFrame() == 1; }));

            // Switched off: dark, and it stays so however long it plays.
            module->setParameter (0, 0.0f);
            // The value was set straight on the module, so the module is also told that parameter
            // 0, its on switch, has changed before more audio runs.
            module->parameterChanged (0);
            play (*module, blocks * 3);
            ASSERT_FALSE (delay->isTempoLedOn());
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return led->getCurrentFrame() == 0; }));

            // The timer goes with the panel: nothing touches the lamp after it.
            panel.reset();
            // Pumping after the panel is gone gives a timer that had outlived it the chance to
            // fire; the module is still alive meanwhile.
            GuiTest::pump (50);
        }
    }
}

// Knobs: the message each gesture sends, the variant texts and step tables,
// the frame a value shows.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexKnobVariants.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    // A knob with a recorder listening to it. The parameter name is the one that expected() writes
    // into its messages, so the two must change together.
    template <typename Knob = HalvexKnob>
    struct KnobFixture
    {
        Knob knob { "InputVolume" };
        Recorder recorder;

        KnobFixture (double value, double defaultValue = 0.5)
        {
            knob.setBounds (0, 0, 40, 40);
            // Besides the double-click, the alt modifier makes a single press reset the knob to
            // the default value.
            knob.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
            // The starting value is set silently and before the recorder is attached, so a test
            // hears only its own gestures.
            knob.setValue (value, juce::dontSendNotification);
            knob.addActionListener (&recorder);
        }

        // A vertical drag of the given number of pixels (up is positive).
        void drag (float pixels, juce::ModifierKeys mods = left())
        {
            // Screen y grows downwards, so moving up means a smaller y. The points lie outside the
            // 40-pixel knob, which does no harm because the handlers are called directly and no
            // hit test takes place.
            const juce::Point<float> start (20.0f, 200.0f), end (20.0f, 200.0f - pixels);
            knob.mouseDown (mouse (knob, start, mods));
            // The drag event carries the press position too, since the distance moved is measured
            // from there.
            knob.mouseDrag (mouse (knob, end, mods, 1, true, start));
            knob.mouseUp (mouse (knob, end, mods, 1, true, start));
        }

        // Follows the order in which JUCE delivers a double-click: two full presses, the second
        // with a click count of 2, and mouseDoubleClick only after the last release. The reset
        // therefore comes when no press is open any more, and still has to be reported.
        void doubleClick()
        {
            knob.mouseDown (mouse (knob, { 20, 20 }, left()));
            knob.mouseUp (mouse (knob, { 20, 20 }, left()));
            knob.mouseDown (mouse (knob, { 20, 20 }, left(), 2));
            knob.mouseUp (mouse (knob, { 20, 20 }, left(), 2));
            knob.mouseDoubleClick (mouse (knob, { 20, 20 }, left(), 2));
        }
    };

    // Values appear in the message with five decimals, so the callers pass them as ready text
    // instead of numbers.
    const juce::String expected (const char* old, const char* cur)
    {
        return juce::String ("HalvexKnob paramName:InputVolume oldValue:") + old + " curValue:" + cur;
    }

    TEST (HalvexKnobGesture, DragReportsOnceAndOnlyAChange)
    {
        KnobFixture<> f (0.25);
        // 125 / 250 is half the range, so 0.25 rises to 0.75.
        f.drag (125.0f); // 250 pixels span the whole range
        EXPECT_DOUBLE_EQ (f.knob.getValue(), 0.75);
        // Action messages arrive through the message loop. take() runs it before reading, which
        // also makes the empty results further down meaningful.
        EXPECT_EQ (f.recorder.take(), std::vector<juce::String> { expected ("0.25000", "0.75000") });

        // Away and back to where it started: no entry.
        const juce::Point<float> start (20, 200);
        f.knob.mouseDown (mouse (f.knob, start, left()));
        // 50 pixels up add 0.2 and bring the knob to 0.95, and the next move takes it back to
        // 0.75. The value did change on the way, but press and release agree, and that decides
        // whether a message is sent.
        f.knob.mouseDrag (mouse (f.knob, { 20, 150 }, left(), 1, true, start));
        f.knob.mouseDrag (mouse (f.knob, start, left(), 1, true, start));
        f.knob.mouseUp (mouse (f.knob, start, left(), 1, true, start));
        EXPECT_DOUBLE_EQ (f.knob.getValue(), 0.75);
        EXPECT_TRUE (f.recorder.take().empty());
    }

    TEST (HalvexKnobGesture, DoubleClickAndAltClickReset)
    {
        {
            KnobFixture<> f (0.3, 0.5);
            f.doubleClick();
            EXPECT_DOUBLE_EQ (f.knob.getValue(), 0.5);
            EXPECT_EQ (f.recorder.take(), std::vector<juce::String> { expected ("0.30000", "0.50000") });
        }
        {
            // The knob already stands at its default, so the reset changes nothing and must stay
            // silent.
            KnobFixture<> f (0.5, 0.5);
            f.doubleClick();
            EXPECT_TRUE (f.recorder.take().empty());
        }
        {
            KnobFixture<> f (0.8, 0.5);
            const auto alt = left().withFlags (juce::ModifierKeys::altModifier);
            // The press itself resets the knob, so the old value 0.8 in the message has to be
            // noted before that happens.
            f.knob.mouseDown (mouse (f.knob, { 20, 20 }, alt));
            f.knob.mouseUp (mouse (f.knob, { 20, 20 }, alt));
            EXPECT_DOUBLE_EQ (f.knob.getValue(), 0.5);
            EXPECT_EQ (f.recorder.take(), std::vector<juce::String> { expected ("0.80000", "0.50000") });
        }
    }

    TEST (HalvexKnobGesture, ChangeBelowSinglePrecisionIsNotReported)
    {
        KnobFixture<> f (0.5);
        f.knob.setRange (0.0, 1.0, 0.0); // let the value move by less than a float step
        f.knob.mouseDown (mouse (f.knob, { 20, 20 }, left()));
        // Near 0.5 neighbouring floats are about 6.0e-8 apart. A step of 1.0e-12 survives as a
        // double but disappears once both ends are turned into floats.
        f.knob.setValue (0.5 + 1.0e-12, juce::dontSendNotification);
        f.knob.mouseUp (mouse (f.knob, { 20, 20 }, left()));
        EXPECT_TRUE (f.recorder.take().empty());
    }

    TEST (HalvexKnobGesture, StepKnobsReportStepNumbersAtTheirTops)
    {
        struct Case
        {
            // The knobs are built through functions because each case needs a different class,
            // handled here through the common base.
            std::function<std::unique_ptr<HalvexKnob>()> make;
            const char* top;
        };
        // The tops follow from the intervals. 18 steps of 0.05555552616715431 make 0.99999947, and
        // 18 times that is 17.99999 to five places. 16 steps of 0.062499962747097015 fall short in
        // the same way and give 15.99999. 49 steps of 0.020408162847161293 miss 1 by so little
        // that 49.00000 remains.
        const Case cases[] = {
            { [] { return std::make_unique<HalvexModDelaySyncKnob> ("Sync"); }, "17.99999" },
            { [] { return std::make_unique<HalvexDelaySyncKnobMI> ("Sync"); }, "15.99999" },
            { [] { return std::make_unique<HalvexPitchSemiToneKnob> ("Sync"); }, "48.00000" },
            { [] { return std::make_unique<HalvexPitchSemiToneKnob50> ("Sync"); }, "49.00000" },
        };
        for (auto& c : cases)
        {
            auto knob = c.make();
            knob->setBounds (0, 0, 40, 40);
            Recorder recorder;
            knob->addActionListener (&recorder);
            knob->setValue (0.0, juce::dontSendNotification);
            knob->mouseDown (mouse (*knob, { 20, 300 }, left()));
            // 300 pixels are more than the 250 of the full range, so the knob is pushed against
            // its top.
            knob->mouseDrag (mouse (*knob, { 20, 0 }, left(), 1, true, { 20, 300 }));
            knob->mouseUp (mouse (*knob, { 20, 0 }, left(), 1, true, { 20, 300 }));
            EXPECT_EQ (recorder.take(),
                       std::vector<juce::String> { juce::String ("HalvexKnob paramName:Sync oldValue:0.00000 curValue:") + c.top })
                << c.top;
        }

        // The eleventh and the tenth division of table A.
        HalvexModDelaySyncKnob knob ("Sync");
        Recorder recorder;
        knob.addActionListener (&recorder);
        // The short interval shows here as well. Ten steps make 0.55555526, times 18 is 9.9999947,
        // written as 9.99999. Nine steps make 0.49999974, times 18 is 8.9999952, which rounds up
        // to 9.00000.
        for (auto [value, text] : { std::pair<double, const char*> { 10.0 / 18.0, "9.99999" }, { 9.0 / 18.0, "9.00000" } })
        {
            knob.setValue (0.0, juce::dontSendNotification);
            // A report needs only a press and a release with different values between them, so
            // setting the value silently can replace the drag.
            knob.mouseDown (mouse (knob, { 20, 20 }, left()));
            knob.setValue (value, juce::dontSendNotification); // snapped to the interval as a drag would
            knob.mouseUp (mouse (knob, { 20, 20 }, left()));
            EXPECT_EQ (recorder.take(),
                       std::vector<juce::String> { juce::String ("HalvexKnob paramName:Sync oldValue:0.00000 curValue:") + text });
        }
    }

    TEST (HalvexKnobMI, MenuEntriesAndResults)
    {
        HalvexKnob10MI knob ("Gain");
        Recorder recorder;
        knob.addActionListener (&recorder);
        knob.macroNames = &GuiTest::macroNames();
        // The index counts the names from 1, with 0 for none: 9 is "Exp A" and 10 is "Exp B".
        knob.macroIndex = 9;

        // Of the ten names only the last two are offered. The four entries are "None", a
        // separator, which entries() counts too, and the two pedals.
        auto items = entries (knob.createMacroMenu());
        ASSERT_EQ (items.size(), 4u);
        EXPECT_EQ (items[0].text, "None");
        EXPECT_FALSE (items[0].ticked);
        EXPECT_TRUE (items[1].separator);
        EXPECT_EQ (items[2].text, "Exp A");
        EXPECT_TRUE (items[2].ticked);
        EXPECT_FALSE (items[3].ticked);

        // index is the setting before the choice, result the menu's answer, after the setting
        // expected then. A null message means that nothing may be sent.
        struct Case
        {
            int index, result;
            const char* message;
            int after;
        };
        // Results differ from indexes: 1 stands for "None" and gives index 0, 2 gives 9 and 3
        // gives 10. Choosing the entry that is already set sends nothing.
        const Case cases[] = {
            { 9, 0, nullptr, 9 }, // dismissed
            { 9, 2, nullptr, 9 }, // the ticked entry
            { 10, 1, "MacroParameterIndexMenu paramName:Gain oldIndex:10 curIndex:0", 0 },
            { 0, 3, "MacroParameterIndexMenu paramName:Gain oldIndex:0 curIndex:10", 10 },
            { 0, 42, nullptr, 0 }, // outside the menu
        };
        for (auto& c : cases)
        {
            // Each case sets its own starting index, so no case depends on the one before.
            knob.macroIndex = c.index;
            knob.handleMacroMenuResult (c.result);
            auto sent = recorder.take();
            EXPECT_EQ (knob.macroIndex, c.after);
            if (c.message == nullptr)
                EXPECT_TRUE (sent.empty()) << c.result;
            else
                EXPECT_EQ (sent, std::vector<juce::String> { c.message });
        }

        // Without names only "None" is offered.
        knob.macroNames = nullptr;
        EXPECT_EQ (entries (knob.createMacroMenu()).size(), 2u);
    }

    TEST (HalvexKnobMI, RightButtonDragSendsNothingAndNextPressStartsThere)
    {
        KnobFixture<HalvexKnobMI> f (0.2);
        f.knob.setEnabled (false); // so the right press opens no menu window
        f.knob.mouseDown (mouse (f.knob, { 20, 20 }, right()));
        f.knob.setEnabled (true);
        // The value changes between a right-button press and its release, and neither may report
        // it.
        f.knob.setValue (0.6, juce::dontSendNotification); // moved by the right-button drag
        f.knob.mouseUp (mouse (f.knob, { 20, 20 }, right()));
        EXPECT_TRUE (f.recorder.take().empty());
        // 25 pixels add 0.1. The old value in the message must be 0.6, read at this press, and not
        // the 0.2 from before the right-button drag.
        f.drag (25.0f);
        EXPECT_EQ (f.recorder.take(), std::vector<juce::String> { expected ("0.60000", "0.70000") });
    }

    struct FakeHelper : HalvexMouseHelper
    {
        // Each call is kept with the address of the text it was given. The addresses are only
        // compared, never followed.
        std::vector<std::pair<juce::String, juce::String*>> calls;
        void widgetMouseDown (juce::Component*, juce::String& text) override
        {
            // The text is filled in at the press so that the release can show whether the knob
            // hands the same content back.
            calls.push_back ({ "down", &text });
            text = " paramNum:0 ";
        }
        void widgetMouseUp (juce::Component*, juce::String& text) override { calls.push_back ({ "up:" + text, &text }); }
        void widgetMouseMove (juce::Component*, juce::String& text) override { calls.push_back ({ "move", &text }); }
    };

    TEST (HalvexMacroParameterKnob, HandsGesturesToTheHelper)
    {
        HalvexMacroParameterKnob knob ("MacroParameter1");
        knob.setBounds (0, 0, 40, 40);
        FakeHelper helper;
        knob.setMouseHelper (&helper);
        Recorder recorder;
        knob.addActionListener (&recorder);

        knob.mouseDown (mouse (knob, { 20, 200 }, left()));
        // 250 * 64 / 127 pixels is the way for exactly 64 of the 127 steps, about 126 pixels, so
        // the knob goes from 0 to 64 / 127.
        knob.mouseDrag (mouse (knob, { 20, 200.0f - 250.0f * 64.0f / 127.0f }, left(), 1, true, { 20, 200 }));
        knob.mouseUp (mouse (knob, { 20, 200.0f - 250.0f * 64.0f / 127.0f }, left(), 1, true, { 20, 200 }));
        ASSERT_EQ (helper.calls.size(), 2u);
        EXPECT_EQ (helper.calls[0].first, "down");
        EXPECT_EQ (helper.calls[1].first, "up: paramNum:0 ");
        // Press and release must share one string object. Equal content in two strings would not
        // be enough.
        EXPECT_EQ (helper.calls[0].second, helper.calls[1].second);
        EXPECT_TRUE (knob.getValueText().isEmpty());
        EXPECT_NEAR (knob.getValue() * 127.0, 64.0, 1e-9);
        // The drag changed the value, yet no action message goes out: the helper is the one told
        // about it.
        EXPECT_TRUE (recorder.take().empty());

        // A right-button release: no helper call. A double-click: the third operation.
        knob.mouseUp (mouse (knob, { 20, 20 }, right()));
        knob.mouseDoubleClick (mouse (knob, { 20, 20 }, left(), 2));
        // A count of three after two calls from the drag proves both points: the right-button
        // release added none and the double-click added one.
        ASSERT_EQ (helper.calls.size(), 3u);
        EXPECT_EQ (helper.calls[2].first, "move");

        struct Case
        {
            int result;
            const char* message;
        };
        // Results 2 to 4 each send a command with the parameter name, and 0, a dismissed menu,
        // sends nothing.
        for (auto c : { Case { 2, "HalvexMacroParameterKnob midiLearn paramName:MacroParameter1" },
                        Case { 3, "HalvexMacroParameterKnob midiClear paramName:MacroParameter1" },
                        Case { 4, "HalvexMacroParameterKnob allMidiClear paramName:MacroParameter1" }, Case { 0, nullptr } })
        {
            knob.handleMenuResult (c.result);
            auto sent = recorder.take();
            if (c.message == nullptr)
                EXPECT_TRUE (sent.empty());
            else
                EXPECT_EQ (sent, std::vector<juce::String> { c.message });
        }
        EXPECT_EQ (knob.getInterval(), 1.0 / 127.0);
    }

    TEST (KnobVariants, TextsOfTheTable)
    {
        struct Case
        {
            KnobVariant variant;
            double value;
            const char* text;
        };
        // The three delay2000MsLog rows fit 250 * (9^v - 1): 0.5 gives 500, 1.0 gives 2000, and
        // 0.2 gives 137.96, shown as 137 with the fraction cut off. The last step of modDelaySync
        // is 18 * 0.05555552616715431, a little under 1, and must still find entry 18, so a step
        // is found by rounding to the nearest. Below its range gateThreshold keeps its lowest
        // text, while the step variants give an empty one.
        const Case cases[] = {
            { KnobVariant::times10, 0.75, "7.5" },
            { KnobVariant::times10, 1.0, "10" },
            { KnobVariant::times10, 0.0, "0" },
            { KnobVariant::graphicEq, 0.0, "-15.00 dB" },
            { KnobVariant::graphicEq, 0.5, "0.00 dB" },
            { KnobVariant::graphicEq, 1.0, "15.00 dB" },
            { KnobVariant::twoDecibel, 0.0, "-Inf dB" },
            { KnobVariant::twoDecibel, 0.25, "-6.02 dB" },
            { KnobVariant::twoDecibel, 0.5, "0.00 dB" },
            { KnobVariant::twoDecibel, 1.0, "6.02 dB" },
            { KnobVariant::leftRight, 0.25, "L = 75.00%, R = 25.00%" },
            { KnobVariant::dryWet, 0.25, "Dry = 75.00%, Wet = 25.00%" },
            { KnobVariant::modFrequencyLog10, 0.0, "0.01 Hz" },
            { KnobVariant::modFrequencyLog10, 0.5, "2.00 Hz" },
            { KnobVariant::modFrequencyLog10, 1.0, "20.00 Hz" },
            { KnobVariant::modFrequencyLog30, 0.5, "6.00 Hz" },
            { KnobVariant::modFrequencyLog30, 1.0, "20.00 Hz" },
            { KnobVariant::delay10Ms, 0.5, "5.00 ms" },
            { KnobVariant::delay1000Ms, 0.0005, "0 ms" },
            { KnobVariant::delay2000MsLog, 0.2, "137 ms" },
            { KnobVariant::delay2000MsLog, 0.5, "500 ms" },
            { KnobVariant::delay2000MsLog, 1.0, "2000 ms" },
            { KnobVariant::midLowFrequency, 0.5, "550 Hz" },
            { KnobVariant::midHighFrequency, 1.0, "5000 Hz" },
            { KnobVariant::highpassFrequency, 0.0, "5 Hz" },
            { KnobVariant::highpassFrequency, 0.25, "30 Hz" },
            { KnobVariant::highpassFrequency, 1.0, "1000 Hz" },
            { KnobVariant::lowpassFrequency, 0.0, "1000 Hz" },
            { KnobVariant::lowpassFrequency, 0.5, "2900 Hz" },
            { KnobVariant::lowpassFrequency, 1.0, "20000 Hz" },
            { KnobVariant::frequency100To20000, 0.0, "100.00 Hz" },
            { KnobVariant::frequency100To20000, 1.0, "20000.00 Hz" },
            { KnobVariant::gateThreshold, 0.0, "-oo" },
            { KnobVariant::gateThreshold, -0.5, "-oo" },
            { KnobVariant::gateThreshold, 0.5, "-32.04 dB" },
            { KnobVariant::gateThreshold, 1.0, "0.00 dB" },
            { KnobVariant::gateAttack, 1.0, "200.00 ms" },
            { KnobVariant::gateDecay, 1.0, "2000.00 ms" },
            { KnobVariant::envelopeAttack, 0.0, "0.0 ms" },
            { KnobVariant::envelopeAttack, 0.5, "400.0 ms" },
            { KnobVariant::envelopeAttack, 1.0, "4000.0 ms" },
            { KnobVariant::plusMinus50, 0.0, "-50" },
            { KnobVariant::plusMinus50, 0.499, "0" },
            { KnobVariant::plusMinus50, 0.5, "0" },
            { KnobVariant::plusMinus50, 1.0, "50" },
            { KnobVariant::modDelaySync, 0.0, "8/1" },
            { KnobVariant::modDelaySync, 18 * 0.05555552616715431, "1/32T" },
            { KnobVariant::delaySync, 0.0, "1/32T" },
            { KnobVariant::delaySync, 16 * 0.062499962747097015, "2/1" },
            { KnobVariant::semitones49, 0.5, "0" },
            { KnobVariant::semitones49, 1.0, "+24" },
            { KnobVariant::semitones49, 0.0, "-24" },
            { KnobVariant::semitones50, 0.0, "-36" },
            { KnobVariant::semitones50, 0.020408162847161293, "-24" },
            { KnobVariant::semitones50, 49 * 0.020408162847161293, "+24" },
            // Out of range: a step text is empty.
            { KnobVariant::modDelaySync, 1.2, "" },
            { KnobVariant::delaySync, -0.1, "" },
            { KnobVariant::semitones49, 1.5, "" },
            { KnobVariant::semitones50, std::nan (""), "" },
        };
        // The variant number and the value are added to a failure, because the text alone would
        // not tell which row it was.
        for (auto& c : cases)
            EXPECT_EQ (KnobVariants::text (c.variant, c.value), c.text) << (int) c.variant << " at " << c.value;
    }

    TEST (KnobVariants, StepTablesAndTextToValue)
    {
        EXPECT_EQ (KnobVariants::modDelaySyncText (10), "1/8D");
        // Steps count from 0 and the last is 18, so 19 is the first one outside the table.
        EXPECT_EQ (KnobVariants::modDelaySyncText (19), "");
        EXPECT_EQ (KnobVariants::delaySyncText (16), "2/1");
        EXPECT_EQ (KnobVariants::delaySyncText (-1), "");
        // Step 24 is the middle with 0 semitones, so step 25 is one above it.
        EXPECT_EQ (KnobVariants::semitone49Text (25), "+1");
        // This table has one more entry at the bottom, -36 at step 0, so -24 moves to step 1 and
        // +24 to step 49.
        EXPECT_EQ (KnobVariants::semitone50Text (1), "-24");
        EXPECT_EQ (KnobVariants::semitone50Text (50), "");

        HalvexKnobPlusMin50Int plusMinus ("Detune");
        // The way back from text to position: (25 + 50) / 100 is 0.75.
        EXPECT_DOUBLE_EQ (plusMinus.getValueFromText ("25"), 0.75);
        HalvexKnob10 ten ("Gain");
        EXPECT_DOUBLE_EQ (ten.getValueFromText ("7.5"), 0.75);
        HalvexKnobGEQ eq ("Band");
        // Here the number is taken as the position itself, with no conversion, and a leading plus
        // sign is accepted.
        EXPECT_DOUBLE_EQ (eq.getValueFromText ("+0.25"), 0.25);

        // The intervals are the table's single-precision values.
        EXPECT_EQ (HalvexPitchSemiToneKnob50MI ("p").getInterval(), 0.020408162847161293);
        EXPECT_EQ (HalvexKnobLRMI ("p").getInterval(), 0.0001);
        EXPECT_EQ (HalvexFreq100To20000LogPotKnobMI ("p").getInterval(), 0.001);
        HalvexPitchSemiToneKnob top ("p");
        top.setValue (1.0);
        EXPECT_EQ (top.getValue(), 1.0); // the 48th multiple lies above 1 and is clamped
    }

    // A strip widget at 8 x 8 with a fixture strip of `frames`: after `set`
    // of each case's setting it shows the case's frame, as it reports it and
    // as it paints it.
    template <class Setting, class Widget, class Set>
    void expectFrames (Widget& widget, int frames, std::initializer_list<std::pair<Setting, int>> cases, Set&& set)
    {
        widget.setBounds (0, 0, 8, 8);
        // The strip's frames are 8 x 8 like the widget, so a frame is painted without scaling and
        // its colour stays pure.
        widget.setImage (fixtureStrip (frames), frames);
        for (const auto& [setting, frame] : cases)
        {
            set (setting);
            EXPECT_EQ (widget.getCurrentFrame(), frame) << setting;
            // Neighbouring frames differ by only 2 in red and green, within the tolerance of
            // frameAt. The blue part, 37 apart, tells them apart.
            EXPECT_EQ (centreFrame (widget, frames), frame) << setting;
        }
    }

    TEST (HalvexKnobFrames, ValueChoosesTheFrameAndDisabledIsFaint)
    {
        HalvexKnob knob ("k");
        // With 101 frames the value times 100 picks the frame. 0.005 and 0.015 fall on the halves
        // 0.5 and 1.5 and go to the even frames 0 and 2.
        expectFrames<double> (knob, 101, { { 0.0, 0 }, { 0.5, 50 }, { 1.0, 100 }, { 0.005, 0 }, { 0.015, 2 } },
                              [&] (double value) { knob.setValue (value, juce::dontSendNotification); });
        float alpha = 0;
        knob.setValue (1.0, juce::dontSendNotification);
        knob.setEnabled (false);
        // The frame is still recognised when faint, because frameAt makes the pixel opaque before
        // comparing colours and returns the alpha separately.
        EXPECT_EQ (centreFrame (knob, 101, &alpha), 100);
        EXPECT_NEAR (alpha, 0.4f, 0.01f);

        // Without an image the knob paints nothing and still works.
        HalvexKnob bare ("bare");
        bare.setBounds (0, 0, 8, 8);
        // Starts at 1 so that the 0 expected below must come from the painted image.
        float bareAlpha = 1;
        centreFrame (bare, 1, &bareAlpha);
        EXPECT_EQ (bareAlpha, 0.0f);
    }

    TEST (HalvexImageFrames, ProportionsIncludingWildOnes)
    {
        HalvexImage image ("meter");
        // The proportion times 10 picks one of 11 frames: 0.45 and 0.55 fall on halves and go to
        // the even frames 4 and 6. Values outside 0 to 1, infinity included, stop at the nearer
        // end, and a NaN shows frame 0.
        expectFrames<float> (image, 11,
                             { { 0.5f, 5 }, { -0.3f, 0 }, { 0.45f, 4 }, { 0.55f, 6 }, { 1.7f, 10 }, { std::numeric_limits<float>::infinity(), 10 }, { std::nanf (""), 0 } },
                             [&] (float proportion) { image.setFrameFromProportion (proportion); });

        // Setting the same frame again does not repaint.
        image.setFrameFromProportion (0.3f);
        const int repaints = image.getRepaintCount();
        image.setFrameFromProportion (0.3f);
        // 0.29 * 10 rounds to frame 3, just as 0.3 does, so a new proportion alone is no reason to
        // repaint.
        image.setFrameFromProportion (0.29f);
        EXPECT_EQ (image.getRepaintCount(), repaints);
    }
}

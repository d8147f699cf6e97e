// The panel sliders: value texts against their laws, one history message per
// finished change, the macro menu, and where the thumb is drawn.

#include "Gui/GuiTestSupport.h"

#include "Gui/Panels/PanelSliders.h"

#include <gtest/gtest.h>

#include <cmath>

// Drives the sliders without a window: values are set silently, mouse events are handed straight
// to the handlers, and a recorder collects the action messages. A press remembers where a change
// began and the release reports old and new value in one message, or nothing if they are equal.
// The value texts, the macro menu result and the thumb position are checked by direct calls.
// Taking the recorded messages after each step keeps one step's messages out of the next one's
// check.
TEST (PanelSliders, ValueTextsFollowTheirLaws)
{
    // The gain law is -15 + 30 * v, so 0.25 gives -7.5 dB. The log15 law is 20 * log10 (2 * (32^v
    // - 1) / 31): at 0 the logarithm has no finite value and the text is -Inf, at 1 the factor is
    // 2. In the two-sided texts the second share is v and the first is the rest.
    struct Case
    {
        HalvexLinearSlider::ValueText text;
        double value;
        juce::String expected;
    } cases[] = {
        { &SliderTexts::gainEq, 0.0, "-15 dB" },
        { &SliderTexts::gainEq, 0.25, "-7.5 dB" },
        { &SliderTexts::gainEq, 0.5, "0 dB" },
        { &SliderTexts::gainEq, 1.0, "15 dB" },
        { &SliderTexts::log15, 0.0, "-Inf dB" },
        { &SliderTexts::log15, 1.0, juce::String (20.0 * std::log10 (2.0), 2) + " dB" },
        { &SliderTexts::log15, 0.5, juce::String (20.0 * std::log10 (2.0 * (std::sqrt (32.0) - 1.0) / 31.0), 2) + " dB" },
        { &SliderTexts::leftRight, 0.5, "L = 50.00%, R = 50.00%" },
        { &SliderTexts::leftRight, 0.0, "L = 100.00%, R = 0.00%" },
        { &SliderTexts::aToB, 0.25, "A = 75.00%, B = 25.00%" },
        { &SliderTexts::times10, 0.75, "7.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), c.expected) << c.value;
    // The table computes these two with the same formula the law uses; the literals pin the result
    // on their own. For 0.5 the factor is 2 * 4.657 / 31 = 0.300, which is -10.44 dB.
    EXPECT_EQ (SliderTexts::log15 (1.0), "6.02 dB");
    EXPECT_EQ (SliderTexts::log15 (0.5), "-10.44 dB");

    HalvexHorizontalSlider10 tens ("Volume");
    // Typed text goes back through a division by ten, and a leading plus sign or a trailing unit
    // does not disturb the number.
    EXPECT_DOUBLE_EQ (tens.getValueFromText ("5"), 0.5);
    EXPECT_DOUBLE_EQ (tens.getValueFromText ("+7.5 dB"), 0.75);
    HalvexGainEQSliderMI band ("FreqLevel100");
    EXPECT_EQ (band.getTextFromValue (0.5), "0 dB");
}

TEST (PanelSliders, OneMessagePerFinishedChange)
{
    HalvexVerticalSliderMI slider ("FreqLevel100");
    slider.setSize (20, 100);
    slider.setDoubleClickReturnValue (true, 0.5);
    // Presses here stand for grabbing the thumb, not clicking the track.
    slider.setSliderSnapsToMousePosition (false);
    GuiTest::Recorder recorder;
    slider.addActionListener (&recorder);
    auto press = [&slider] { slider.mouseDown (GuiTest::mouse (slider, { 10, 50 }, GuiTest::left())); };
    auto release = [&slider] { slider.mouseUp (GuiTest::mouse (slider, { 10, 50 }, GuiTest::none())); };

    // A silent set followed by a press and release with no movement: old and new value are both
    // 0.2, so nothing may be sent.
    slider.setValue (0.2, juce::dontSendNotification);
    press();
    release();
    EXPECT_TRUE (recorder.take().empty());

    press();
    // Two values pass between press and release, but the message runs from 0.2 straight to 0.8;
    // the 0.5 on the way leaves no trace.
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setValue (0.8, juce::dontSendNotification);
    release();
    EXPECT_EQ (recorder.take(),
               std::vector<juce::String> { "HalvexVerticalSlider paramName:FreqLevel100 oldValue:0.20000 curValue:0.80000" });

    // A double click is a finished change by itself: it goes to the return value 0.5 and reports
    // 0.8 as the old value, with no release needed.
    slider.mouseDoubleClick (GuiTest::mouse (slider, { 10, 50 }, GuiTest::left(), 2));
    EXPECT_EQ (recorder.take(),
               std::vector<juce::String> { "HalvexVerticalSlider paramName:FreqLevel100 oldValue:0.80000 curValue:0.50000" });
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    // The slider already stands at 0.5 and its last value is set to the same, so this double click
    // changes nothing and must stay silent.
    slider.setLastValue (0.5f);
    slider.mouseDoubleClick (GuiTest::mouse (slider, { 10, 50 }, GuiTest::left(), 2));
    EXPECT_TRUE (recorder.take().empty());

    HalvexHorizontalSliderLR balance ("CabMix");
    balance.setSize (100, 20);
    balance.setSliderSnapsToMousePosition (false);
    balance.addActionListener (&recorder);
    balance.mouseDown (GuiTest::mouse (balance, { 10, 10 }, GuiTest::left()));
    balance.setValue (0.25, juce::dontSendNotification);
    balance.mouseUp (GuiTest::mouse (balance, { 10, 10 }, GuiTest::none()));
    // The message carries the prefix HalvexHorizontalSlider, not the name of the derived class, so
    // code that reads these messages cannot tell the variants apart by it.
    EXPECT_EQ (recorder.take(),
               std::vector<juce::String> { "HalvexHorizontalSlider paramName:CabMix oldValue:0.00000 curValue:0.25000" });
}

TEST (PanelSliders, TheMacroMenuBindsAnExpressionKnobOnce)
{
    HalvexVerticalSliderMI slider ("Level");
    const juce::StringArray names { "1", "2", "3", "4", "5", "6", "7", "8", "Exp A", "Exp B" };
    GuiTest::Recorder recorder;
    slider.addActionListener (&recorder);

    EXPECT_EQ (slider.createMacroMenu().getNumItems(), 1); // "None" (and a separator) without names
    slider.macroNames = &names;
    // Of the ten names only the last two are offered, next to "None"; the eight numbered ones stay
    // out. Separators are not counted by getNumItems.
    EXPECT_EQ (slider.createMacroMenu().getNumItems(), 3);

    // Menu result 0 means dismissed and keeps the index. Result 1 is "None" and gives index 0.
    // From 2 on the index is the result plus 7, so 2 becomes 9, which is "Exp A" when the names
    // are counted from one. Choosing the index already bound sends no message.
    struct Case
    {
        int result, before, after;
        const char* message;
    } cases[] = {
        { 2, 0, 9, "MacroParameterIndexMenu paramName:Level oldIndex:0 curIndex:9" },
        { 2, 9, 9, nullptr },
        { 3, 9, 10, "MacroParameterIndexMenu paramName:Level oldIndex:9 curIndex:10" },
        { 0, 10, 10, nullptr },
        { 1, 10, 0, "MacroParameterIndexMenu paramName:Level oldIndex:10 curIndex:0" },
    };
    for (const auto& c : cases)
    {
        slider.macroIndex = c.before;
        slider.handleMacroMenuResult (c.result);
        EXPECT_EQ (slider.macroIndex, c.after);
        const auto sent = recorder.take();
        if (c.message == nullptr)
            EXPECT_TRUE (sent.empty());
        else
            EXPECT_EQ (sent, std::vector<juce::String> { c.message });
    }

    // A right press keeps the value and sends no change at release.
    slider.setSize (20, 100);
    // Snapping to the mouse is not switched off in this test, and y = 5 lies near the top of the
    // track, far from 0.3, so a right press treated like a left one would show up as a changed
    // value.
    slider.setValue (0.3, juce::dontSendNotification);
    slider.mouseDown (GuiTest::mouse (slider, { 10, 5 }, GuiTest::right()));
    slider.mouseUp (GuiTest::mouse (slider, { 10, 5 }, GuiTest::right()));
    // Closes any menu the right press has left open, so that it cannot reach into later tests.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.3);
    EXPECT_TRUE (recorder.take().empty());
}

TEST (PanelSliders, TheThumbRunsTheWholeTrack)
{
    juce::Image thumb (juce::Image::ARGB, 34, 22, true);
    HalvexVerticalSlider vertical ("Mix");
    vertical.setSize (34, 200);
    vertical.setImage (thumb);
    HalvexHorizontalSlider horizontal ("Pan");
    horizontal.setSize (150, 22);
    horizontal.setImage (thumb);
    // The thumb travels the track length less its own length: 200 - 22 = 178 down and 150 - 34 =
    // 116 across. The vertical one runs upside down, y = 178 * (1 - v), so 0.25 gives 133.5,
    // rounded to 134; the horizontal one is x = 116 * v, here 29.
    struct Case
    {
        double value;
        int y, x;
    } cases[] = { { 1.0, 0, 116 }, { 0.0, 178, 0 }, { 0.5, 89, 58 }, { 0.25, 134, 29 } };
    for (const auto& c : cases)
    {
        vertical.setValue (c.value, juce::dontSendNotification);
        horizontal.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (vertical.thumbPosition(), juce::Point<int> (0, c.y)) << c.value;
        EXPECT_EQ (horizontal.thumbPosition(), juce::Point<int> (c.x, 0)) << c.value;
    }
}

TEST (ContainerSliders, TextsAndTheUpsideDownBalance)
{
    ContainerFreqVerticalSliderMI crossover ("CrossoverFrequency");
    // The frequency law is not linear: the middle of the slider adds only a tenth of the span, 80
    // + 7920 / 10 = 872 Hz, which leaves more travel for the low frequencies.
    struct Case
    {
        double v;
        const char* text;
    } laws[] = { { 0.0, "80.00 Hz" }, { 0.5, "872.00 Hz" }, { 1.0, "8000.00 Hz" } };
    for (const auto& c : laws)
        EXPECT_EQ (crossover.getTextFromValue (c.v), c.text) << c.v;

    ContainerVerticalSliderMI balance ("ParallelMix");
    // Here A is the slider value itself and B the rest, the reverse of SliderTexts::aToB. The
    // crossover text changes only the words, not the shares.
    EXPECT_EQ (balance.getTextFromValue (0.25), "A = 25.00%, B = 75.00%");
    balance.setCrossoverText (true);
    EXPECT_EQ (balance.getTextFromValue (0.25), "High = 25.00%, Low = 75.00%");

    // Slider 0.2 -> 0.7 is ParallelMix 0.8 -> 0.3.
    balance.setSize (34, 200);
    balance.setSliderSnapsToMousePosition (false);
    GuiTest::Recorder recorder;
    balance.addActionListener (&recorder);
    balance.setValue (0.2, juce::dontSendNotification);
    balance.mouseDown (GuiTest::mouse (balance, { 10, 50 }, GuiTest::left()));
    balance.setValue (0.7, juce::dontSendNotification);
    balance.mouseUp (GuiTest::mouse (balance, { 10, 50 }, GuiTest::none()));
    // Both values in the message are one minus the slider value, so a reader of the message gets
    // the parameter and must not turn it round again.
    EXPECT_EQ (recorder.take(),
               std::vector<juce::String> { "HalvexVerticalSlider paramName:ParallelMix oldValue:0.80000 curValue:0.30000" });
}

// The equaliser, filter, modulation, delay and utility faces: the knobs
// that share one spot follow their sync switch however it changes, the
// gear's "Rate Sync" and its undo included; the filters' lamp groups write
// their step and compose their history text; the value texts the rows give
// the faders and knobs; the volume fader's text by taper and maximum
// output, and its taper menu; the panner's two source toggles.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Faces/FacePanel.h"
#include "Gui/Faces/Kinds/BitsKind.h"
#include "Gui/Faces/Kinds/CogKind.h"
#include "Gui/Faces/Kinds/OptionsKind.h"
#include "Gui/Panels/PanelFactory.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Gui/Faces/FaceTestSupport.h"
#include "support/FileNamespace.h"

namespace FDEK_FILE_NAMESPACE
{
    using FaceTest::moduleOnFace;

    // Scans in index order and returns the first parameter whose name equals the key exactly, or
    // -1 when none does. The tests use the result both for setParameter and as a slot in the
    // vector parametersOf returns, so the two helpers must count the parameters in the same order.
    int indexOf (ModuleModel& module, const juce::String& key)
    {
        for (int i = 0; i < module.getNumParameters(); ++i)
            if (key == module.getParameterName (i))
                return i;
        return -1;
    }

    // A press and a release inside a button, as the mouse makes them.
    void click (juce::Button& b)
    {
        // The cast goes through juce::Component because juce::Button declares its mouse handlers
        // protected, while the base class has them public. Press and release use the same point,
        // since a JUCE button counts a click at the release and needs the pointer still over it;
        // the button must therefore reach past (5, 5).
        static_cast<juce::Component&> (b).mouseDown (GuiTest::mouse (b, { 5, 5 }, GuiTest::left()));
        static_cast<juce::Component&> (b).mouseUp (GuiTest::mouse (b, { 5, 5 }, GuiTest::none()));
    }

    // Takes a snapshot in which slot i is parameter i. A test can replace the one slot it expects
    // to change and compare the whole vector, so a stray write to another parameter fails as well.
    std::vector<float> parametersOf (ModuleModel& module)
    {
        std::vector<float> values;
        for (int i = 0; i < module.getNumParameters(); ++i)
            values.push_back (module.getParameter (i));
        return values;
    }

    // Collects the knob pairs from the face tables, then runs each pair through the ways its
    // switch can change: stored states, a macro on the switch, and a macro on the hidden knob.
    // Visibility must follow the switch in each, while the refreshes themselves may neither change
    // a parameter nor send a message.
    TEST (FxFaces, TheKnobsOnOneSpotFollowTheirSyncSwitchFromEveryRoad)
    {
        // Every pair of knobs of a face: the knob shown while a switch is on,
        // and the one on its spot shown while it is off.
        struct Pair
        {
            int id;
            juce::String synced, free, switchKey;
        };
        const auto isKnob = [] (const Faces::ControlRow& row) { return juce::String (row.kind) == "knob"; };
        std::vector<Pair> pairs;
        for (const auto* face : Faces::all())
            for (int i = 0; i < face->numControls; ++i)
                if (isKnob (face->controls[i]) && FaceOptions::has (face->controls[i], "when"))
                {
                    // The text of "when" is the key of the switch that shows this knob. A knob on
                    // the same face whose "unless" names the same key is its partner, so a face
                    // with two such spots yields two pairs.
                    const auto key = FaceOptions::text (face->controls[i], "when");
                    for (int j = 0; j < face->numControls; ++j)
                        if (isKnob (face->controls[j]) && FaceOptions::text (face->controls[j], "unless") == key)
                            pairs.push_back ({ face->moduleId, face->controls[i].parameter, face->controls[j].parameter, key });
                }

        for (const auto& pair : pairs)
        {
            // Each pair gets a new module and panel, so nothing carries over from the pair before.
            // The panel refers to the module and has to go first, which the member order of
            // ModuleOnFace ensures.
            auto [module, panel] = moduleOnFace (pair.id);
            ASSERT_NE (panel, nullptr);
            auto* free = panel->findControl ("knob", pair.free);
            auto* synced = panel->findControl ("knob", pair.synced);
            SCOPED_TRACE (juce::String (pair.id) + " " + pair.synced);
            ASSERT_NE (free, nullptr);
            ASSERT_NE (synced, nullptr);
            // Equal bounds are what makes the two knobs share one spot; without this check, two
            // knobs side by side that take turns in showing would pass the rest of the test.
            EXPECT_EQ (free->getComponent()->getBounds(), synced->getComponent()->getBounds());
            const int sync = indexOf (*module, pair.switchKey);
            ASSERT_GE (sync, 0);
            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);

            // A new module, then stored states with the option off and on.
            EXPECT_TRUE (free->getComponent()->isVisible());
            EXPECT_FALSE (synced->getComponent()->isVisible());
            // The switch counts as on above one half: 0.7 shows the synced knob, while 0.5 exactly
            // still shows the free one.
            for (float on : { 1.0f, 0.0f, 0.7f, 0.5f })
            {
                module->setParameter (sync, on);
                // The snapshot is taken after the test's own write to the switch, so the
                // comparison below judges the refresh alone.
                const auto before = parametersOf (*module);
                panel->updateAllFromModel();
                EXPECT_EQ (synced->getComponent()->isVisible(), on > 0.5f) << on;
                // With the line above fixing the synced knob's state, unequal visibility means
                // exactly one of the two shows: neither an empty spot nor two knobs on top of each
                // other.
                EXPECT_NE (free->getComponent()->isVisible(), synced->getComponent()->isVisible()) << on;
                EXPECT_EQ (parametersOf (*module), before);
            }

            // The host moving "SyncOn" through an expression knob swaps them
            // in the macro refresh, without a write.
            module->setMacroIndex (sync, 5);
            for (float on : { 1.0f, 0.0f })
            {
                module->setParameter (sync, on);
                const auto before = parametersOf (*module);
                // The parameter was already moved in the module, as the host would do it; this
                // call names macro 5, the index just given to the switch, and has to reach the
                // visibility of both knobs, not just the switch's own control.
                panel->updateMacroControlledFromModel (5, on);
                EXPECT_EQ (synced->getComponent()->isVisible(), on > 0.5f) << "host " << on;
                EXPECT_NE (free->getComponent()->isVisible(), synced->getComponent()->isVisible()) << "host " << on;
                EXPECT_EQ (parametersOf (*module), before);
            }
            // Takes the switch off macro 5 again, so that the macro 3 refresh below concerns the
            // hidden knob's parameter alone.
            module->setMacroIndex (sync, 0);

            // A macro moving the hidden knob's parameter leaves it hidden.
            module->setParameter (sync, 0.0f);
            panel->updateAllFromModel();
            const int rateSync = synced->getParameter();
            module->setMacroIndex (rateSync, 3);
            module->setParameter (rateSync, 1.0f);
            panel->updateMacroControlledFromModel (3, 1.0f);
            EXPECT_FALSE (synced->getComponent()->isVisible());
            EXPECT_TRUE (free->getComponent()->isVisible());
            // The hidden knob still takes the new value, so it is right at once when the switch
            // brings it back.
            EXPECT_NEAR (dynamic_cast<juce::Slider*> (synced->getComponent())->getValue(), 1.0, 1e-4);
            // The recorder has listened since before the first refresh, so an empty list covers
            // the stored states and both macro passes together.
            EXPECT_TRUE (recorder.take().empty());
        }
        // Choruses, flangers, phasers and tremolos: the rate; delays: the time and the rate.
        EXPECT_EQ (pairs.size(), 12u + 5u * 2u);
    }

    // "Rate Sync" chosen from the gear's menu as a player does: each choice
    // swaps the knobs on the rate's spot, writes "SyncOn" and nothing else,
    // and is one history entry; undo walks the swaps back.
    TEST (FxFaces, RateSyncFromTheGearSwapsTheRateKnobsAndUndoSwapsThemBack)
    {
        FloorGuiTest::RealRig rig;
        std::vector<int> ids;
        // An "option" row on "SyncOn" marks a face whose gear menu offers the switch. The ids are
        // gathered from the tables, so the count below must change when a face gains or loses that
        // row.
        for (const auto* face : Faces::all())
            for (int c = 0; c < face->numControls; ++c)
                if (juce::String (face->controls[c].kind) == "option" && juce::String (face->controls[c].parameter) == "SyncOn")
                    ids.push_back (face->moduleId);
        EXPECT_EQ (ids.size(), 12u); // choruses, flangers, phasers, tremolos
        // Each module is appended to floor 0 in the order of the ids, which is why the loop below
        // can use an index into ids as the column. The view is loaded once the modules are in
        // place.
        for (int id : ids)
            rig.floor.addModule (0, id, &rig.controller);
        rig.controller.loadView();

        for (int column = 0; column < (int) ids.size(); ++column)
        {
            SCOPED_TRACE (ids[(size_t) column]);
            auto* panel = dynamic_cast<FacePanel*> (rig.view().getModuleView (column));
            ASSERT_NE (panel, nullptr);
            auto& module = *panel->getModule();
            auto* free = panel->findControl ("knob", "Rate");
            auto* synced = panel->findControl ("knob", "RateSync");
            FaceControl* gear = nullptr;
            // Two kinds with similar names are in play: "options" is the gear control itself,
            // while the "option" rows counted above are entries in its menu.
            for (int c = 0; c < panel->getNumControls(); ++c)
                if (juce::String (panel->getControl (c).getRow().kind) == "options")
                    gear = &panel->getControl (c);
            ASSERT_TRUE (free != nullptr && synced != nullptr && gear != nullptr);
            const int sync = indexOf (module, "SyncOn");
            // True just when both knobs agree with the wanted state, so a moment where both or
            // neither show counts as a failure for either argument.
            auto shows = [&] (bool syncedRate) {
                return synced->getComponent()->isVisible() == syncedRate && free->getComponent()->isVisible() != syncedRate;
            };
            auto knobValue = [] (FaceControl* knob) { return dynamic_cast<juce::Slider&> (*knob->getComponent()).getValue(); };

            // Apart from "SyncOn", the module as it was before the choices.
            module.setParameter (free->getParameter(), 0.3f);
            module.setParameter (synced->getParameter(), 2.0f / 18.0f);
            panel->updateAllFromModel();
            // Kept as the running expectation: each choice below changes its "SyncOn" slot and
            // leaves the others. The two knobs were given different values, 0.3 and 2/18, so a
            // swap that copied one into the other would show.
            auto others = parametersOf (module);
            ASSERT_TRUE (shows (false));

            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            const int start = rig.history.getPosition();
            // "was" is the switch before the choice: the first pass turns it on, the second turns
            // it off again. Both act on the same panel, so the second starts from what the first
            // left.
            for (bool was : { false, true })
            {
                const auto opened = OptionsMenu::open (*gear);
                int item = 0;
                // The entry is found by its text, so the test does not depend on its place in the
                // menu. An id of 0 is what JUCE returns for a menu closed without a choice, so a
                // value still at 0 means the entry was not there.
                for (const auto& entry : GuiTest::entries (opened.menu))
                    if (entry.text == "Rate Sync")
                        item = entry.id;
                ASSERT_GT (item, 0);
                OptionsMenu::choose (*gear, item, opened.states);

                EXPECT_TRUE (shows (! was)) << "after choosing with SyncOn " << was;
                EXPECT_NEAR (knobValue (free), 0.3, 1e-6);
                EXPECT_NEAR (knobValue (synced), 2.0 / 18.0, 1e-6);
                // The expected value is the opposite of "was": 1 after the first choice and 0
                // after the second. The comparison that follows is exact and covers the whole
                // module.
                others[(size_t) sync] = was ? 0.0f : 1.0f;
                EXPECT_EQ (parametersOf (module), others);
                // Taking the messages also empties the recorder, which is what lets the second
                // pass expect a single message again.
                const auto sent = recorder.take();
                ASSERT_EQ (sent.size(), 1u);
                // Just the tail is compared, because the part before it carries the module's place
                // and these modules stand in different columns. The leading space keeps
                // "ParamChanged" a word of its own.
                EXPECT_TRUE (sent[0].endsWith (juce::String (" ParamChanged:PopupMenuBool paramName:SyncOn oldValue:")
                                               + (was ? "true curValue:false" : "false curValue:true")))
                    << sent[0];
                // One entry for each choice: start + 1 after turning the switch on, start + 2
                // after turning it off.
                EXPECT_EQ (rig.history.getPosition(), start + (was ? 2 : 1));
            }

            // Undo: the synced knob again, then the free one; the refresh
            // that follows the replay swaps them.
            for (bool syncedRate : { true, false })
            {
                // Undo runs newest first. The first step takes back the switching off, so "SyncOn"
                // returns to 1 and the synced knob shows; the second takes back the switching on
                // and returns it to 0. The history supplies the entry and the replay applies it.
                ASSERT_TRUE (rig.replay.undo (*rig.history.undo()));
                // The refresh comes later through the message loop, so the test has to pump
                // messages until the knobs have swapped rather than check at once.
                EXPECT_TRUE (GuiTest::pumpUntil ([&] { return shows (syncedRate); })) << "undo to SyncOn " << syncedRate;
                EXPECT_FLOAT_EQ (module.getParameter (sync), syncedRate ? 1.0f : 0.0f);
            }
            EXPECT_EQ (rig.history.getPosition(), start);
            // The panel belongs to the rig and lives on after this pass, while the recorder ends
            // with the loop body, so it must be taken off the panel here.
            panel->removeActionListener (&recorder);
        }
    }

    // For each row, sets one lamp group to a step, clicks a lamp and checks the parameter, the
    // message and the lamps. On 1104, which has two groups, the group not clicked is expected on
    // step 0, where a new module starts.
    TEST (FxFaces, LampGroupClicksWriteTheirStepAndComposeTheirText)
    {
        struct Case
        {
            int id;
            const char* key;
            // Both are steps, not stored values. Where they are equal, the lit lamp is clicked
            // again: nothing may be sent, and "written" is simply the value already there, such as
            // 0.5 for step 1 of 2.
            int from, click;
            float written;
            const char* text; // "" when the click writes nothing
        } cases[] = {
            { 1103, "kFilterType", 0, 1, 0.5f, "RadioButtons paramName:kFilterType oldValue:0 curValue:1" },
            { 1103, "kFilterType", 1, 2, 1.0f, "RadioButtons paramName:kFilterType oldValue:1 curValue:2" },
            { 1103, "kFilterType", 2, 0, 0.0f, "RadioButtons paramName:kFilterType oldValue:2 curValue:0" },
            { 1103, "kFilterType", 1, 1, 0.5f, "" },
            { 1104, "LPOrderType", 0, 2, 2.0f / 3.0f, "RadioButtons paramName:LPOrderType oldValue:0 curValue:2" },
            { 1104, "HPOrderType", 0, 3, 1.0f, "RadioButtons paramName:HPOrderType oldValue:0 curValue:3" },
            { 1104, "HPOrderType", 3, 1, 1.0f / 3.0f, "RadioButtons paramName:HPOrderType oldValue:3 curValue:1" },
            { 1104, "HPOrderType", 0, 0, 0.0f, "" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " " + c.key + " " + juce::String (c.from) + " -> " + juce::String (c.click));
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            const int p = indexOf (*module, c.key);
            // "steps" counts the intervals, so a group has one lamp more than that. With 2 steps,
            // lamp 1 stores 1/2; with 3 steps, lamp 2 stores 2/3.
            const int steps = module->getParameterSpec (p)->steps;
            module->setParameter (p, (float) c.from / (float) steps);
            panel->updateAllFromModel();
            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            const auto before = parametersOf (*module);

            std::map<juce::String, std::vector<juce::Button*>> groups; // lamps by parameter, in step order
            for (int i = 0; i < panel->getNumControls(); ++i)
            {
                auto& control = panel->getControl (i);
                if (juce::String (control.getRow().kind) == "lamp")
                {
                    auto& lamps = groups[control.getRow().parameter];
                    // Each group gets the size of the clicked parameter's range, so the groups on
                    // one face need the same number of steps. 1104 meets this, as both its groups
                    // move in thirds.
                    lamps.resize ((size_t) steps + 1);
                    // The lamp is filed under the step in its row, not under its place among the
                    // controls, so the order of the rows on the face does not matter.
                    lamps[(size_t) control.getRow().step] = dynamic_cast<juce::Button*> (control.getComponent());
                }
            }
            click (*groups[c.key][(size_t) c.click]);

            // The snapshot with one slot replaced is the whole expected state, so on 1104 a click
            // in the high-pass group that also moved the low-pass order would fail by that
            // parameter's name.
            auto expected = before;
            expected[(size_t) p] = c.written;
            const auto after = parametersOf (*module);
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_FLOAT_EQ (after[i], expected[i]) << module->getParameterName ((int) i);
            const auto sent = recorder.take();
            if (juce::String (c.text).isEmpty())
                EXPECT_TRUE (sent.empty());
            else
                EXPECT_EQ (sent, std::vector<juce::String> { "ModuleViewController addHistory oldFloorId:0 oldColumnId:0 ParamChanged:"
                                                             + juce::String (c.text) });
            // One lamp of each group lit: the clicked one in its group, the
            // other group as it was.
            for (const auto& [key, lamps] : groups)
                for (size_t k = 0; k < lamps.size(); ++k)
                    EXPECT_EQ (lamps[k]->getToggleState(), key == c.key ? (int) k == c.click : k == 0) << key << " " << k;
        }
    }

    // Asks each control for the text of a value without moving it, so the formatting is tested
    // apart from the module's stored values.
    TEST (FxFaces, TheValueTextsOfTheFadersAndKnobs)
    {
        struct Case
        {
            int id;
            const char* kind;
            const char* key;
            // The position on the control from 0 to 1, not the amount shown. The equaliser faders
            // run from -15 to 15 dB, so 0.25 reads -15 + 0.25 * 30 = -7.5 dB; a level knob running
            // to 10 reads 3 at 0.3.
            double value;
            const char* text;
        } cases[] = {
            { 1000, "slider", "FreqLevel100", 0.0, "-15 dB" },
            { 1000, "slider", "FreqLevel6.4k", 0.5, "0 dB" },
            { 1001, "slider", "FreqLevel62", 1.0, "15 dB" },
            { 1002, "slider", "FreqLevel4.5k", 0.25, "-7.5 dB" },
            { 1002, "knob", "Level", 0.5, "0.00 dB" },
            { 1000, "knob", "Level", 1.0, "15.00 dB" },
            { 1100, "knob", "EnvAttack", 0.2, "2" },
            { 1103, "knob", "Range", 0.5, "5" },
            { 1104, "knob", "HPFreq", 0.0, "5 Hz" },
            { 1104, "knob", "HPFreq", 1.0, "1000 Hz" },
            { 1104, "knob", "LPFreq", 0.0, "1000 Hz" },
            { 1104, "knob", "LPFreq", 1.0, "20000 Hz" },
            { 1200, "knob", "Rate", 0.2, "0.35 Hz" },
            { 1200, "knob", "Rate", 0.0, "0.01 Hz" },
            { 1202, "knob", "RateSync", 1.0 / 6.0, "1/1" },
            { 1301, "knob", "Delay", 0.0, "0.00 ms" },
            { 1301, "knob", "Delay", 1.0, "10.00 ms" },
            { 1302, "knob", "Feedback", 0.5, "5" },
            { 1400, "knob", "Rate", 0.5, "2.00 Hz" },
            { 1401, "knob", "RateSync", 0.5, "1/4T" },
            { 1500, "knob", "Rate", 0.5, "6.00 Hz" },
            { 1501, "knob", "Rate", 1.0, "20.00 Hz" },
            { 1502, "knob", "RateSync", 1.0, "1/32T" },
            { 1800, "knob", "PedalPosition", 0.5, "5" },
            { 1800, "knob", "DryLevel", 1.0, "10" },
            { 1801, "slider", "Level", 0.0, "-Inf dB" },
            { 1801, "slider", "DryLevel", 1.0, "6.02 dB" },
            { 1801, "knob", "EnvelopeAttack", 0.0, "0.0 ms" },
            { 1801, "knob", "EnvelopeAttack", 0.5, "400.0 ms" },
            { 1801, "knob", "DetuneCent", 0.0, "-50" },
            { 1801, "knob", "LowpassFreq", 1.0, "20000.00 Hz" },
            { 1801, "knob", "Pitch2Panning", 0.25, "L = 75.00%, R = 25.00%" },
            { 1801, "knob", "DetuneLevel", 0.3, "3" },
            { 1900, "knob", "Delay", 0.5, "500 ms" },
            { 1901, "knob", "Delay", 1.0, "2000 ms" },
            { 1902, "knob", "DelaySync", 0.625, "1/4" },
            { 1903, "knob", "DelaySync", 1.0, "2/1" },
            { 1904, "knob", "Rate", 0.5, "2.00 Hz" },
            { 1900, "knob", "RateSync", 1.0 / 6.0, "1/1" },
            { 1901, "knob", "WetLevel", 0.5, "5" },
        };
        for (const auto& c : cases)
        {
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            // The search takes the kind as well as the key, because the same key can be a knob on
            // one face and a fader on another: "DryLevel" is a knob on 1800 and a slider on 1801.
            auto* control = panel->findControl (c.kind, c.key);
            ASSERT_NE (control, nullptr) << c.id << " " << c.key;
            auto* slider = dynamic_cast<juce::Slider*> (control->getComponent());
            ASSERT_NE (slider, nullptr);
            EXPECT_EQ (slider->getTextFromValue (c.value), c.text) << c.id << " " << c.key << " at " << c.value;
        }
    }

    // The volume fader's text is the gain in dB its level gives for the
    // taper and the maximum output (20 log10 of the gain, worked out by hand
    // from the tapers' laws: linear x, log (32^x - 1) / 31, antilog
    // 1 - (32^(1-x) - 1) / 31, the W-taper's breakpoints 0, 1/30, 1/15, 1/10,
    // 1/5, 1/2, 4/5, ... and the factor 1, 2 or 4).
    TEST (FxFaces, TheVolumeFaderReadsTheGainForTheTaperAndTheMaximumOutput)
    {
        struct Case
        {
            // Both are steps: tapers 0 to 3 are linear, log, antilog and W-taper, and maximum
            // outputs 0 to 2 multiply the gain by 1, 2 and 4. At level 0 the first three read
            // "-Inf dB", whatever the factor, and the W-taper reads "--".
            int taper, maxOutput;
            // For the log taper, 0.5 gives (5.657 - 1) / 31 = 0.150, or -16.47 dB. The W-taper's
            // breakpoints lie 0.1 apart: 0.45 falls halfway between 1/5 at 0.4 and 1/2 at 0.5, so
            // the gain is 0.35, or -9.12 dB.
            double level;
            const char* text;
        } cases[] = {
            { 0, 0, 1.0, "0.00 dB" },
            { 0, 0, 0.5, "-6.02 dB" },
            { 0, 0, 0.0, "-Inf dB" },
            { 0, 1, 0.5, "0.00 dB" },
            { 0, 2, 1.0, "12.04 dB" },
            { 0, 2, 0.0, "-Inf dB" },
            { 1, 0, 0.5, "-16.47 dB" },
            { 1, 0, 1.0, "0.00 dB" },
            { 1, 2, 1.0, "12.04 dB" },
            { 1, 0, 0.0, "-Inf dB" },
            { 2, 0, 0.5, "-1.41 dB" },
            { 2, 1, 1.0, "6.02 dB" },
            { 2, 0, 0.0, "-Inf dB" },
            { 3, 0, 0.0, "--" },
            { 3, 0, 0.45, "-9.12 dB" },
            { 3, 0, 0.5, "-6.02 dB" },
            { 3, 1, 1.0, "6.02 dB" },
            { 3, 2, 0.5, "6.02 dB" },
            { 3, 0, 0.1, "-29.54 dB" },
        };
        auto [module, panel] = moduleOnFace (2100);
        ASSERT_NE (panel, nullptr);
        auto* fader = panel->findControl ("fader", "Level");
        ASSERT_NE (fader, nullptr);
        auto& slider = dynamic_cast<juce::Slider&> (*fader->getComponent());
        const int taper = indexOf (*module, "PotType"), maxOutput = indexOf (*module, "MaxOutputType");
        for (const auto& c : cases)
        {
            // A step is stored as a fraction of its range: four tapers make 3 intervals and three
            // outputs make 2. No panel refresh follows, so the fader has to work out its text from
            // the module's present values each time it is asked.
            module->setParameter (taper, (float) c.taper / 3.0f);
            module->setParameter (maxOutput, (float) c.maxOutput / 2.0f);
            EXPECT_EQ (slider.getTextFromValue (c.level), c.text) << "taper " << c.taper << ", max " << c.maxOutput << ", at " << c.level;
        }
    }

    // The maximum output's lamps and the taper menu change the fader's text
    // at once; the menu lists the tapers and ticks the current one.
    TEST (FxFaces, TheVolumeLampsAndTaperMenuChangeTheFaderTextAtOnce)
    {
        auto [module, panel] = moduleOnFace (2100);
        ASSERT_NE (panel, nullptr);
        auto& slider = dynamic_cast<juce::Slider&> (*panel->findControl ("fader", "Level")->getComponent());
        auto* cog = panel->findControl ("cog", "PotType");
        ASSERT_NE (cog, nullptr);
        GuiTest::Recorder recorder;
        panel->addActionListener (&recorder);

        FaceControl* twelve = nullptr;
        // The "12 dB" lamp is found by its step, 2, the last of the maximum output's three.
        for (int i = 0; i < panel->getNumControls(); ++i)
            if (juce::String (panel->getControl (i).getRow().kind) == "lamp" && panel->getControl (i).getRow().step == 2)
                twelve = &panel->getControl (i);
        ASSERT_NE (twelve, nullptr);
        click (dynamic_cast<juce::Button&> (*twelve->getComponent()));
        EXPECT_FLOAT_EQ (module->getParameter (indexOf (*module, "MaxOutputType")), 1.0f);
        // The taper is still linear, so full level gives a gain of 1 * 4, and 20 log10 of 4 is
        // 12.04 dB. The fader itself was neither moved nor refreshed by the test.
        EXPECT_EQ (slider.getTextFromValue (1.0), "12.04 dB");
        auto sent = recorder.take();
        ASSERT_EQ (sent.size(), 1u);
        // The message speaks in steps, 0 to 2, while the parameter checked above holds the
        // fraction 2/2 = 1.
        EXPECT_TRUE (sent[0].endsWith ("ParamChanged:RadioButtons paramName:MaxOutputType oldValue:0 curValue:2")) << sent[0];

        std::vector<juce::String> items, ticked;
        // Reads the entries from the menu as it is built, so no window has to open. The order of
        // the texts matters, since a choice is turned into a step by its place.
        for (const auto& entry : GuiTest::entries (CogMenu::menuOf (*cog)))
        {
            items.push_back (entry.text);
            if (entry.ticked)
                ticked.push_back (entry.text);
        }
        EXPECT_EQ (items, (std::vector<juce::String> { "Linear", "Log", "AntiLog", "W-Taper" }));
        EXPECT_EQ (ticked, std::vector<juce::String> { "Linear" });

        CogMenu::choose (*cog, 4, 0); // W-Taper
        // Item ids count from 1, as 0 means a dismissed menu, so id 4 is step 3 and is stored as
        // 3/3 = 1. The last argument of the call is the step that was current before the choice.
        EXPECT_FLOAT_EQ (module->getParameter (indexOf (*module, "PotType")), 1.0f);
        EXPECT_EQ (slider.getTextFromValue (0.0), "--");
        // The lamp's factor of 4 is still in force: the W-taper gives 1/2 at 0.5, and 0.5 * 4 = 2
        // is 6.02 dB.
        EXPECT_EQ (slider.getTextFromValue (0.5), "6.02 dB");
        sent = recorder.take();
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_TRUE (sent[0].endsWith ("ParamChanged:PopupMenuNumber paramName:PotType oldValue:0 curValue:3")) << sent[0];

        // The ticked taper again, and a dismissed menu: nothing.
        CogMenu::choose (*cog, 4, 3);
        CogMenu::choose (*cog, 0, 3);
        EXPECT_TRUE (recorder.take().empty());
        EXPECT_FLOAT_EQ (module->getParameter (indexOf (*module, "PotType")), 1.0f);
        panel->removeActionListener (&recorder);
    }

    // The panner's L and R toggles are the two bits of its source: a click
    // writes the step the lit toggles make and composes its history text;
    // a stored source lights its toggles.
    TEST (FxFaces, ThePannerSourceTogglesAreTheTwoBitsOfTheSource)
    {
        auto [module, panel] = moduleOnFace (2101);
        ASSERT_NE (panel, nullptr);
        auto* source = panel->findControl ("bits", "Source");
        ASSERT_NE (source, nullptr);
        // The toggles come in bit order: the first is L with weight 1, the second is R with weight
        // 2. Source steps 0 to 3 are thus none, left, right and both.
        const auto toggles = BitToggles::of (*source);
        ASSERT_EQ (toggles.size(), 2u);
        const int p = indexOf (*module, "Source");

        // A new panner takes both channels.
        EXPECT_TRUE (toggles[0]->getToggleState() && toggles[1]->getToggleState());

        struct Shown
        {
            // The stored value times 3, rounded, gives the step whose bits light the toggles: 2/3
            // is step 2, so R alone.
            float value;
            bool left, right;
        } shown[] = { { 0.0f, false, false }, { 1.0f / 3.0f, true, false }, { 2.0f / 3.0f, false, true }, { 1.0f, true, true }, { 0.5f, false, true } }; // halfway: step 2, to even
        for (const auto& c : shown)
        {
            module->setParameter (p, c.value);
            panel->updateAllFromModel();
            EXPECT_EQ (toggles[0]->getToggleState(), c.left) << c.value;
            EXPECT_EQ (toggles[1]->getToggleState(), c.right) << c.value;
        }

        struct Click
        {
            // A click flips one bit of the step. From 3, toggle 1 takes away 2 and leaves 1; from
            // 2, toggle 0 adds 1 and makes 3. Since one bit always changes, each row must send one
            // message.
            int from, toggle, to;
        } clicks[] = { { 3, 1, 1 }, { 3, 0, 2 }, { 1, 0, 0 }, { 0, 1, 2 }, { 0, 0, 1 }, { 2, 0, 3 } };
        GuiTest::Recorder recorder;
        panel->addActionListener (&recorder);
        for (const auto& c : clicks)
        {
            SCOPED_TRACE (juce::String (c.from) + " toggle " + juce::String (c.toggle));
            // One panel serves the whole table, so each row first sets its own starting step and
            // refreshes the toggles; the click builds the new step from what is lit.
            module->setParameter (p, (float) c.from / 3.0f);
            panel->updateAllFromModel();
            const auto before = parametersOf (*module);
            click (*toggles[(size_t) c.toggle]);
            auto expected = before;
            // The vectors are compared exactly, so the panel must store the step as the same float
            // division by 3 that is used here.
            expected[(size_t) p] = (float) c.to / 3.0f;
            EXPECT_EQ (parametersOf (*module), expected);
            const auto sent = recorder.take();
            ASSERT_EQ (sent.size(), 1u);
            EXPECT_TRUE (sent[0].endsWith ("ParamChanged:RadioButtons paramName:Source oldValue:" + juce::String (c.from)
                                           + " curValue:" + juce::String (c.to)))
                << sent[0];
        }
        panel->removeActionListener (&recorder);
    }
}

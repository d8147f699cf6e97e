// The undo history (255 entries, the redo tail, the host notification step)
// and long random sequences of edits undone and redone through the replay.

#include "Processor/Edit/FloorControllerSupport.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <map>
#include <random>
#include <utility>

namespace FDEK_FILE_NAMESPACE
{
    using namespace ControllerTest;

    // Builds a minimal history entry whose attribute n tells it apart from the others, so a test
    // can ask which entry an undo, a redo or an index gives back.
    std::unique_ptr<juce::XmlElement> entryNumber (int n)
    {
        auto e = std::make_unique<juce::XmlElement> ("Test");
        e->setAttribute ("n", n);
        return e;
    }

    TEST (UndoHistory, KeepsTheNewest255EntriesAndDropsTheRedoTail)
    {
        UndoHistory h;
        // Adds n = 0 to 299, which is 45 more than the history holds. Entries 0 to 44 fall off the
        // front, so index 0 then holds n = 45 and the position, which counts the entries that can
        // be undone, stays at 255.
        for (int i = 0; i < 300; ++i)
            h.addHistory (entryNumber (i), true);
        EXPECT_EQ (h.getNumEntries(), 255);
        EXPECT_EQ (h.getPosition(), 255);
        EXPECT_EQ (h.getEntry (0)->getIntAttribute ("n"), 45);
        EXPECT_FALSE (h.canRedo());

        // The three undos return 299, 298 and 297 and leave the position at 252. The redo returns
        // 297 again, the entry undone last, and moves the position to 253.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (h.undo()->getIntAttribute ("n"), 299 - i);
        EXPECT_TRUE (h.canRedo());
        EXPECT_EQ (h.redo()->getIntAttribute ("n"), 297);
        // Adding at position 253 first cuts the two entries still waiting to be redone (298 and
        // 299), then appends. That leaves 253 + 1 = 254 entries with the new one at index 253.
        h.addHistory (entryNumber (1000), true);
        EXPECT_EQ (h.getNumEntries(), 254);
        EXPECT_EQ (h.getEntry (253)->getIntAttribute ("n"), 1000);
        EXPECT_FALSE (h.canRedo());

        // On an empty history undo and redo return nullptr and leave the position alone, so a
        // caller has to test the result or ask canUndo and canRedo first.
        UndoHistory empty;
        EXPECT_EQ (empty.undo(), nullptr);
        EXPECT_EQ (empty.redo(), nullptr);
        EXPECT_FALSE (empty.canUndo());
        empty.addHistory (entryNumber (1), false);
        EXPECT_EQ (empty.undo()->getIntAttribute ("n"), 1);
        EXPECT_EQ (empty.undo(), nullptr);
        EXPECT_EQ (empty.getPosition(), 0);
        empty.addHistory (entryNumber (2), false); // position 0: the whole list is the tail
        EXPECT_EQ (empty.getNumEntries(), 1);
        EXPECT_EQ (empty.getEntry (0)->getIntAttribute ("n"), 2);
    }

    TEST (UndoHistory, EveryOperationStepsTheNotificationAndItWraps)
    {
        UndoHistory h;
        std::vector<float> seen;
        // The callback keeps a reference to seen and is called once per step with the new counter
        // value, so seen holds the whole sequence of notifications.
        h.setNotificationCallback ([&seen] (float v) { seen.push_back (v); });
        h.addHistory (entryNumber (0), false); // no step
        h.addHistory (entryNumber (1), true);
        h.undo();
        h.undo();
        h.undo(); // nothing left, still a step
        h.redo();
        // One add with true, three undos and one redo make five steps. The add with false
        // contributes none, so the first value seen is 0.0001 and the fifth 0.0005.
        ASSERT_EQ (seen.size(), 5u);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR (seen[i], 0.0001f * (float) (i + 1), 1e-6f);

        // From just below 1 the counter passes 1 within a few steps and starts at 0 again.
        for (int i = 0; i < 10100; ++i)
            h.redo();
        // With the five steps above there are 10105 in all, and 10105 * 0.0001 is about 1.01, so
        // the counter passes 1 once. A value smaller than the one before it marks that wrap.
        // Nearly all these redos find nothing to redo, yet each still has to step.
        bool wrapped = false;
        for (size_t i = 1; i < seen.size(); ++i)
            wrapped = wrapped || seen[i] < seen[i - 1];
        EXPECT_TRUE (wrapped);
        EXPECT_LE (h.getNotificationCounter(), 1.0f);
        EXPECT_GE (h.getNotificationCounter(), 0.0f);
    }

    TEST (UndoHistory, TheProcessorStepsDummyParameterOnEveryHistoryOperation)
    {
        using Processor = FerrocantoOneV2PluginAudioProcessor;
        // createPluginFilter returns a plain pointer that the caller owns, so it goes straight
        // into the unique_ptr. The cast is needed to reach the processor's own history methods.
        auto p = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        // Later values are compared with this starting value, so the test does not depend on what
        // the parameter is initialised to.
        const float start = p->getParameterValue (Processor::dummyParameterIndex);
        p->addHistory (entryNumber (1), true);
        EXPECT_NEAR (p->getParameterValue (Processor::dummyParameterIndex), start + 0.0001f, 1e-6f);
        EXPECT_TRUE (p->canUndo());
        EXPECT_EQ (p->undo()->getIntAttribute ("n"), 1);
        EXPECT_EQ (p->undo(), nullptr);
        // One add and two undos make three steps, 0.0003 above the start; the second undo counts
        // although it returned nullptr. The next check reads the same value through JUCE's
        // parameter list, so both ways of reading it must agree.
        EXPECT_NEAR (p->getParameterValue (Processor::dummyParameterIndex), start + 0.0003f, 1e-6f);
        EXPECT_NEAR (p->getParameters()[Processor::dummyParameterIndex]->getValue(), start + 0.0003f, 1e-6f);
        EXPECT_TRUE (p->canRedo());
    }

    //==============================================================================
    // Random edits of every kind the controller records, each one valid for the
    // floor as it stands, sent as the senders send them.
    class RandomEditor
    {
    public:
        RandomEditor (Rig& rigToUse, unsigned seed) : r (rigToUse), random (seed)
        {
            // The preset is written once here and read back by the load edits in editOnce, which
            // pass its full path. Its contents, 302 on one line, 200 on the other and an output
            // volume of 0.7, give a load something to change on the floor.
            presetFile = Platform::containerPresetFolder().getChildFile ("random edits.hfdkcntr");
            presetFile.getParentDirectory().createDirectory();
            ModuleContainerModel container;
            for (int line = 0; line < 2; ++line)
                container.getLine (line)->setModuleFactory (ControllerTest::factory());
            container.getLine (0)->addModule (0, 302, nullptr);
            container.getLine (1)->addModule (0, 200, nullptr);
            container.setParameter (ModuleContainerModel::outputVolumeParam, 0.7f);
            container.createFilterXml()->writeTo (presetFile);
        }

        // Sends one edit; false when the kind drawn does not apply to the floor now.
        bool editOnce()
        {
            // Thirteen ids, matched by pick (0, 12) in id() below. If an id is added or taken
            // away, that upper bound has to change with it.
            const ModuleId kinds[] = { 300, 301, 304, 400, 401, 405, 107, 112, 127, 200, 1000, 1001, 2201 };
            const int floors = r.floor.getNumFloors();
            const int f = pick (0, floors - 1);
            const FloorModel* line = r.floor.getFloor (f);
            const int n = line->getNumModules();
            // Id 2201 is sent for floor 0 only. Drawn for another line it is swapped for 300, so
            // that the edit stays valid and still leaves its history entry.
            auto id = [&] { ModuleId m = kinds[pick (0, 12)]; return (f != 0 && m == 2201) ? 300 : m; };
            const juce::String at = "floorId:" + juce::String (f) + " column:";
            // A column drawn from the line, -1 on an empty line (nothing drawn).
            auto drawColumn = [&] { return n == 0 ? -1 : pick (0, n - 1); };
            // That column and its module, none on an empty line.
            auto drawModule = [&] {
                const int c = drawColumn();
                return std::pair<int, ModuleModel*> { c, c < 0 ? nullptr : line->getModule (c) };
            };
            // What a panel reports of a change it made to the module at column c.
            auto addHistory = [&] (int c, const juce::String& change) {
                r.send ("ModuleViewController addHistory oldFloorId:" + juce::String (f) + " oldColumnId:" + juce::String (c) + " "
                        + change);
            };

            // Draws 0 to 9 have a case each, while 10 and 11 both reach the default, so container
            // presets come up twice as often as any other kind.
            switch (pick (0, 11))
            {
                case 0:
                    // An insert may name column n, just behind the last module, and therefore
                    // works on an empty line too. Cases that act on an existing module stop at n -
                    // 1 and return false when n is 0.
                    r.send ("InsertView insert " + at + juce::String (pick (0, n)) + " moduleId:" + juce::String (id()));
                    return true;
                case 1:
                    r.send ("InsertView insertPlus " + at + juce::String (pick (0, n)) + " moduleId:" + juce::String (pick (100, 127))
                            + " secondmoduleId:200");
                    return true;
                case 2:
                {
                    const int c = drawColumn();
                    if (c < 0)
                        return false;
                    // A container may only move within floor 0; other modules may go to any line.
                    // The target column runs up to the count of the target line before the move,
                    // so on the same line it can be n, or the module's own place. runEdits expects
                    // an entry for those moves as well.
                    const int g = line->getModule (c)->isContainer() ? 0 : pick (0, floors - 1);
                    const int d = pick (0, r.floor.getFloor (g)->getNumModules());
                    r.send ("InsertView move " + at + juce::String (c) + " tofloorId:" + juce::String (g) + " tocolumn:"
                            + juce::String (d));
                    return true;
                }
                case 3:
                    if (n == 0)
                        return false;
                    r.send ((pick (0, 1) == 0 ? "IconTrashView remove " : "ModuleViewController remove ") + at
                            + juce::String (pick (0, n - 1)));
                    return true;
                case 4:
                    if (n == 0)
                        return false;
                    r.send ("ModuleViewController duplicate " + at + juce::String (pick (0, n - 1)));
                    return true;
                case 5:
                    if (n == 0)
                        return false;
                    r.send ("ModuleViewController replace noWarning " + at + juce::String (pick (0, n - 1)) + " moduleId:"
                            + juce::String (id()));
                    return true;
                case 6:
                    if (n == 0)
                        return false;
                    r.send ("ModuleViewController replacePlus noWarning " + at + juce::String (pick (0, n - 1)) + " moduleId:"
                            + juce::String (pick (100, 127)) + " secondmoduleId:200");
                    return true;
                case 7:
                    if (n < 2)
                        return false;
                    // The pair is named by its left column, so the draw stops at n - 2 to leave a
                    // module to the right of it. With three modules that gives column 0 or 1.
                    r.send ("InsertView removePlus " + at + juce::String (pick (0, n - 2)));
                    return true;
                case 8:
                {
                    // A knob turned on a panel: the panel sets the module, then reports.
                    const auto [c, m] = drawModule();
                    if (m == nullptr)
                        return false;
                    const int index = m->isContainer() ? (int) ModuleContainerModel::inputVolumeParam : 1;
                    const auto* spec = m->getParameterSpec (index);
                    const bool toggle = spec != nullptr && spec->kind == ParameterKind::toggle;
                    // The old value has to be read before setParameter overwrites it. The message
                    // only reports a change already made to the model, so oldValue in its text is
                    // what carries the earlier state into the history.
                    const float old = m->getParameter (index);
                    // A toggle flips around 0.5, so an old value of 1.0 gives 0.0 and the message
                    // says oldValue:true curValue:false. Otherwise a value from 0 to 1 is drawn in
                    // steps of 0.00001. A parameter without a spec is treated as continuous.
                    const float now = toggle ? (old > 0.5f ? 0.0f : 1.0f) : (float) pick (0, 100000) / 100000.0f;
                    m->setParameter (index, now);
                    auto text = [toggle] (float v) {
                        return toggle ? juce::String (v > 0.5f ? "true" : "false") : ModuleXml::formatContinuous (v);
                    };
                    addHistory (c, juce::String ("ParamChanged:") + (toggle ? "Halvex2StateButton" : "HalvexKnob") + " paramName:"
                                       + m->getParameterName (index) + " oldValue:" + text (old) + " curValue:" + text (now));
                    return true;
                }
                case 9:
                {
                    const auto [c, m] = drawModule();
                    if (m == nullptr)
                        return false;
                    // As with the knob, the old index is read first, then the model is changed and
                    // the change reported. Parameter 1 is used for containers here too, and the
                    // new index may equal the old one.
                    const int old = m->getMacroIndex (1);
                    const int now = pick (0, 20);
                    m->setMacroIndex (1, now);
                    addHistory (c, "MacroParamIndexChanged:MacroParameterIndexMenu paramName:" + juce::String (m->getParameterName (1))
                                       + " oldIndex:" + juce::String (old) + " curIndex:" + juce::String (now));
                    return true;
                }
                default:
                {
                    // A container on the main floor: clear it or load the preset.
                    std::vector<int> containers;
                    // This looks at the main floor whatever line f was drawn, because the message
                    // below names floorId:0 and a column there.
                    for (int c = 0; c < r.floor.getNumModules(); ++c)
                        if (r.floor.getModule (c)->isContainer())
                            containers.push_back (c);
                    if (containers.empty())
                        return false;
                    const int c = containers[(size_t) pick (0, (int) containers.size() - 1)];
                    auto* container = dynamic_cast<ModuleContainerModel*> (r.floor.getModule (c));
                    // Both presets share this part of the message: the floor ids of the two lines
                    // to clear, the container's column and the path it holds now. It is put
                    // together before sending, while the container still has its old state.
                    const juce::String head = " clear floorIdLine0:" + juce::String (container->getLine (0)->getFloorId())
                                              + " clear floorIdLine1:" + juce::String (container->getLine (1)->getFloorId())
                                              + " load floorId:0 column:" + juce::String (c) + " oldPresetPath:"
                                              + container->getText (0);
                    if (pick (0, 1) == 0)
                        r.send ("ModuleContainerViewController clearContainerPreset" + head + " newPresetPath:Init.hfdkcntr");
                    else
                        r.send ("ModuleContainerViewController loadContainerPreset" + head
                                + " newPresetPath:random edits.hfdkcntr fullPath:" + presetFile.getFullPathName());
                    return true;
                }
            }
        }

        // Both ends are included, and lo must not be greater than hi. Every draw comes from the
        // one generator, so a seed repeats its sequence with the same standard library; the
        // algorithm of uniform_int_distribution differs between libraries.
        int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }

    private:
        Rig& r;
        std::mt19937 random;
        juce::File presetFile;
    };

    // Sends `count` edits; each must add exactly one entry (until the history is
    // full). Returns the floor XML after each edit, the start first.
    std::vector<juce::String> runEdits (Rig& r, RandomEditor& editor, int count)
    {
        // states[k] is the floor after k edits, so the result has count + 1 elements. Draws that
        // editOnce turns down are repeated and not counted.
        std::vector<juce::String> states { r.xml() };
        while ((int) states.size() <= count)
        {
            const int before = r.history.getNumEntries();
            if (! editor.editOnce())
                continue;
            // Up to the limit each edit adds one entry. From edit 256 on the count has to stay at
            // 255, since each new entry pushes out the oldest.
            const int expected = juce::jmin (before + 1, UndoHistory::maxEntries);
            EXPECT_EQ (r.history.getNumEntries(), expected) << "edit " << states.size();
            EXPECT_TRUE (r.viewMatches()) << "edit " << states.size() << ": " << r.view.describe();
            states.push_back (r.xml());
            // Runs the floor's timer by hand at 40, 80, 120 states and so on, so that undo also
            // has to work after the timer has run between edits.
            if (states.size() % 40 == 0)
                r.floor.timerCallback();
        }
        return states;
    }

    TEST (FloorControllerRandomEdits, TwoHundredEditsUndoneGiveTheOriginalFloorAndRedoneTheLast)
    {
        for (unsigned seed : { 11u, 12u, 13u })
        {
            SCOPED_TRACE (seed);
            Rig r;
            RandomEditor editor (r, seed);
            // A starting floor with a container.
            r.add (0, 300);
            // The container comes before the adds to floors 1 and 2, because those are its two
            // lines. None of these adds reaches the history, which is why exactly 200 entries are
            // expected at the end.
            r.add (0, ModuleCatalogue::containerId);
            r.add (1, 401);
            r.add (2, 112);
            r.add (0, 1000);
            r.controller.loadView();

            const auto states = runEdits (r, editor, 200);
            // Stops here if any edit went wrong, since the undo checks would then only repeat the
            // same failure for state after state.
            ASSERT_FALSE (testing::Test::HasFailure());

            // Every kind of entry took part.
            std::map<juce::String, int> tags;
            for (int i = 0; i < r.history.getNumEntries(); ++i)
                ++tags[r.history.getEntry (i)->getTagName()];
            // All 200 entries are still held, being fewer than 255, so a kind that was drawn at
            // all is counted. A tag that never occurred reads as 0 from the map and fails by name.
            for (const char* tag : { "ModuleAdded", "ModulePlusAdded", "ModuleMoved", "ModuleRemoved", "ModuleDuplicated",
                                     "ModuleReplaced", "ModulePlusReplaced", "ModulePlusRemoved", "ParamChanged",
                                     "MacroParamIndexChanged", "ContainerPresetCleared", "ContainerPresetChanged" })
                EXPECT_GT (tags[tag], 0) << tag;

            // Undo one step at a time, checking every intermediate floor.
            for (int k = (int) states.size() - 2; k >= 0; --k)
            {
                // history.undo() moves the position back and hands out the entry; replay.undo then
                // applies it to the floor. Both are needed for each step. The first pass takes
                // back edit 200 and must give states[199].
                ASSERT_TRUE (r.replay.undo (*r.history.undo()));
                ASSERT_EQ (r.xml(), states[(size_t) k]) << "undo back to state " << k;
            }
            EXPECT_FALSE (r.history.canUndo());
            EXPECT_TRUE (r.viewMatches());

            r.redoAll();
            EXPECT_EQ (r.xml(), states.back());
            EXPECT_TRUE (r.viewMatches());
            // Replaying must not record anything itself, so after 200 undos and 200 redos the
            // count is unchanged.
            EXPECT_EQ (r.history.getNumEntries(), 200);
        }
    }

    TEST (FloorControllerRandomEdits, PastTheHistorysLengthTheOldestEditsCanNoLongerBeUndone)
    {
        Rig r;
        RandomEditor editor (r, 99u);
        r.add (0, ModuleCatalogue::containerId);
        r.controller.loadView();

        const auto states = runEdits (r, editor, 300);
        ASSERT_EQ (r.history.getNumEntries(), 255);
        r.undoAll();
        // 300 edits leave entries for edits 46 to 300. Undoing all 255 of them therefore stops at
        // states[45], the floor after edit 45, and not at the start.
        EXPECT_EQ (r.xml(), states[300 - 255]);
        EXPECT_TRUE (r.viewMatches());
    }
} // namespace

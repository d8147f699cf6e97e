// The cabinet modeller's, the impulse-response loader's and the player's
// faces beyond the catalogue-wide face rules: the microphone pad as a table
// of drags and values, the pad's rebuilds per tick, the cabinet and
// microphone lists on a library folder of their own and on the generated
// library (a choice changes the sound), the missing-library warning, the
// loader's slots loaded through the panel against a preset naming the same
// files, its routing stepper, and the player's transport and recording.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Dsp/Cabinet/CabinetLibrary.h"
#include "Dsp/IrLoader/IRQuadEngine.h"
#include "Dsp/Player/SpoolixPlayer.h"
#include "Gui/Controls/ComboBoxCustom.h"
#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Controls/XYPadComponent.h"
#include "Gui/Faces/FacePanel.h"
#include "Gui/Faces/FaceTestSupport.h"
#include "Gui/Faces/Kinds/CabinetListKind.h"
#include "Gui/Faces/Kinds/CursorKind.h"
#include "Gui/Faces/Kinds/FileLoadKind.h"
#include "Gui/Faces/Kinds/IrFileKind.h"
#include "Gui/Faces/Kinds/IrThumbnailKind.h"
#include "Gui/Faces/Kinds/PadKind.h"
#include "Gui/Faces/Kinds/PlayerSession.h"
#include "Gui/Faces/Kinds/StepperKind.h"
#include "Gui/Faces/Kinds/TransportKind.h"
#include "Gui/Panels/AudioCursor.h"
#include "Gui/Panels/HalvexAnchoredWarning.h"
#include "Gui/Panels/ImpulseResponseWidgets.h"
#include "Gui/Panels/PanelFactory.h"
#include "Modules/ModuleCabinetStandardModel.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "support/CabinetFiles.h"
#include "support/FileNamespace.h"
#include "support/SpoolixFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    using Cabinet = ModuleCabinetStandardModel;

    using FaceTest::click;
    using FaceTest::facePanel;

    // Builds a module from its catalogue id and takes it through the whole set-up before a test
    // touches it: reset first, then rate, block size, tempo and input count, and prepare() last,
    // once those values are in. Most tests keep the two inputs of the default; the one that
    // compares the sound of two cabinets asks for one.
    std::unique_ptr<ModuleModel> preparedModule (int id, int inputs = 2)
    {
        auto m = createModule (id);
        m->reset();
        m->setSampleRate (48000.0f);
        // The 128 here is also the block length that render() and Player::run() below hand to
        // process(), so the three have to change together.
        m->setBlockSize (128, true);
        m->setTempo (120.0f);
        m->setNumInputsUsed (inputs);
        m->prepare();
        return m;
    }

    // The common data folder pointed elsewhere for as long as the object lives.
    struct CommonData
    {
        // The old value is copied into a juce::String before the body runs, because the pointer
        // getenv returns may stop being valid once setenv changes the same variable.
        explicit CommonData (const juce::File& folder) : saved (std::getenv ("FERROCANTO_COMMON_DATA_DIR"))
        {
            // The last argument, 1, lets setenv replace a value that is already there. The
            // variable belongs to the whole process, so the folder applies to whatever looks it up
            // while the object lives; a test therefore creates it before the module and the panel
            // that are to see it.
            setenv ("FERROCANTO_COMMON_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~CommonData() { setenv ("FERROCANTO_COMMON_DATA_DIR", saved.toRawUTF8(), 1); }
        const juce::String saved;
    };

    // The common data this build generated (the cabinets among it).
    juce::File generatedCommonData()
    {
        // Climbs three levels from the lookup table folder. With a table folder of
        // /b/Common/One/Two/Three the result is /b/Common, which is the level that CommonData
        // expects and that writeLibrary() imitates with its three folders
        // Halvex/Libraries/Cabinets.
        return juce::File (FDEK_BUILD_LOOKUP_TABLES).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    // Gives an empty folder in the system's temporary directory. The name is the key: a second
    // call with the same name in the same program wipes what the first one wrote, which is how two
    // tests can both call writeLibrary() and each start from the same files.
    juce::File freshFolder (const juce::String& name)
    {
        // One folder per test program: ctest runs several of them at once.
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("fdek-cabfaces-" + juce::String ((int) getpid()) + "-" + name);
        // Deleting comes before creating because the folder may exist already, from an earlier
        // test of this run or from an earlier process that had the same id.
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    // Reads a module's text parameter by its key. A module without texts, or a key it does not
    // know, gives the marker text instead of an empty string, so that even a comparison with ""
    // fails and the failure shows why.
    juce::String textOf (ModuleModel& module, const char* key)
    {
        auto* texts = dynamic_cast<TextParameterModel*> (&module);
        const int index = FaceKinds::textIndex (module, key);
        return texts != nullptr && index >= 0 ? texts->getText (index) : juce::String ("<no such text>");
    }

    // Finds a row's control by kind and key. The pair must name a row that the face has, since the
    // pointer is turned into a reference right after the check. The check is an EXPECT because
    // gtest's ASSERT macros need a function that returns void.
    FaceControl& control (FacePanel& panel, const char* kind, const char* key)
    {
        auto* c = panel.findControl (kind, key);
        EXPECT_NE (c, nullptr) << kind << " " << key;
        return *c;
    }

    // What a list shows: its choice, or with none its placeholder.
    juce::String shownText (ComboBoxCustom& list)
    {
        return list.getSelectedItemIndex() >= 0 ? list.getText() : list.getTextWhenNothingSelected();
    }

    // Collects the item texts in the order the list shows them, so a comparison with a StringArray
    // checks the sorting as well as the contents.
    juce::StringArray itemsOf (ComboBoxCustom& list)
    {
        juce::StringArray items;
        for (int i = 0; i < list.getNumItems(); ++i)
            items.add (list.getItemText (i));
        return items;
    }

    // The history entries among a panel's messages.
    int historyEntries (const std::vector<juce::String>& messages)
    {
        // Counts by prefix, so other messages the panel sends in between do not disturb the tests
        // that expect exactly one history entry for one choice or one loaded file.
        int n = 0;
        for (const auto& m : messages)
            n += m.startsWith ("ModuleViewController addHistory ") ? 1 : 0;
        return n;
    }

    //==============================================================================
    // A pad alone: a 108-pixel square whose 23 x 50 thumb travels 100 pixels
    // each way from (3, 5).
    struct Pad
    {
        // The bounds leave room for the thumb at its far corner: at (103, 105) a 23 x 50 thumb
        // reaches (126, 155), inside 130 x 160. The defaults differ on the two axes, so a
        // double-click that mixed up X and Y would show.
        explicit Pad (bool directX)
        {
            pad.directX = directX;
            pad.paramName1 = "X";
            pad.paramName2 = "Y";
            pad.setBounds (0, 0, 130, 160);
            pad.setThumbImage (juce::Image (juce::Image::ARGB, 23, 50, true));
            pad.setThumbArea (3, 5, 100, 100);
            pad.setDefaultValues (0.5f, 0.25f);
            // Both kinds of pad start with the thumb at the left edge. An inverted pad stands at 1
            // minus its X value, so it needs X = 1 where a direct pad needs X = 0. With that, the
            // same drag in pixels means the same path of the thumb for both.
            pad.setValueX (directX ? 0.0 : 1.0, juce::dontSendNotification);
            pad.setValueY (0.0, juce::dontSendNotification);
            // The recorder joins after the starting values are in, so what it holds comes from a
            // test's own gestures.
            pad.addActionListener (&recorder);
        }

        // A press on the thumb's centre, a drag by (dx, dy), a release.
        void drag (int dx, int dy)
        {
            // The centre is read once, before the press. Drag and release are both measured from
            // this point, so (dx, dy) is the whole way from the press and does not add up as the
            // thumb moves.
            const auto at = pad.getThumbRectangle().getCentre().toFloat();
            pad.mouseDown (GuiTest::mouse (pad, at, GuiTest::left()));
            pad.mouseDrag (GuiTest::mouse (pad, at + juce::Point<float> ((float) dx, (float) dy), GuiTest::left(), 1, true, at));
            pad.mouseUp (GuiTest::mouse (pad, at + juce::Point<float> ((float) dx, (float) dy), GuiTest::none()));
        }

        XYPadComponent pad { "pad" };
        GuiTest::Recorder recorder;
    };

    // The thumb starts in the top left corner and has 100 pixels of travel, so a drag of 20 pixels
    // to the right is a pad position of 0.2: a direct pad reads X = 0.2, an inverted one 1 - 0.2 =
    // 0.8. A drag of 500 stops at 1.0 and one of -300 stays at 0.0. Y is never inverted, which is
    // why each pair of rows has the same y.
    TEST (CabinetPad, DragsClampAtTheEdgesAndPadAInvertsX)
    {
        struct Case
        {
            bool directX;
            int dx, dy;
            float x, y; // parameter values after the drag
        } cases[] = {
            { true, 50, 25, 0.5f, 0.25f },
            { false, 50, 25, 0.5f, 0.25f },
            { true, 20, 75, 0.2f, 0.75f },
            { false, 20, 75, 0.8f, 0.75f },
            { true, 500, -300, 1.0f, 0.0f },
            { false, 500, -300, 0.0f, 0.0f },
            { true, -40, 900, 0.0f, 1.0f },
            { false, -40, 900, 1.0f, 1.0f },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.directX ? "direct " : "inverted ") + juce::String (c.dx) + ", " + juce::String (c.dy));
            Pad p (c.directX);
            // Read from the pad and not written as a constant, because the starting X is 0 for a
            // direct pad and 1 for an inverted one.
            const float oldX = p.pad.getValueX();
            p.drag (c.dx, c.dy);
            EXPECT_FLOAT_EQ (p.pad.getValueX(), c.x);
            EXPECT_FLOAT_EQ (p.pad.getValueY(), c.y);
            // The thumb stands where the pad value puts it.
            const float padX = c.directX ? c.x : 1.0f - c.x;
            // For the row (false, 20, 75) X is 0.8, so padX is 0.2 again and the thumb is expected
            // at 3 + 20 = 23 across and 5 + 75 = 80 down, the same place as for the direct row
            // above it.
            EXPECT_EQ (p.pad.getThumbPosition(), juce::Point<int> (3 + juce::roundToInt (padX * 100.0f), 5 + juce::roundToInt (c.y * 100.0f)));
            const auto sent = p.recorder.take();
            // A message is due if either value left its start. The row (false, -40, 900) keeps X
            // at 1.0 and counts as moved through Y alone. A row added later that stays in the
            // corner would expect no message.
            const bool moved = c.x != oldX || c.y != 0.0f;
            // This has to be an ASSERT: the next check reads sent[0], which does not exist if
            // nothing was sent.
            ASSERT_EQ (sent.size(), moved ? 1u : 0u);
            if (moved)
                EXPECT_EQ (sent[0], "XYPadComponent paramName1:X oldValueX:" + ControlMessage::number (oldX) + " curValueX:"
                                        + ControlMessage::number (c.x) + " paramName2:Y oldValueY:"
                                        + ControlMessage::number (0.0f) + " curValueY:" + ControlMessage::number (c.y));
        }
    }

    // The message depends on the values at the press and at the release, not on the mouse events
    // in between. The test counts messages over several gestures that differ in just that.
    TEST (CabinetPad, APressAndReleaseWithoutMovementSendsNothing)
    {
        Pad p (false);
        p.drag (0, 0);
        p.drag (30, 0); // and a gesture that ends where it began
        p.pad.mouseDown (GuiTest::mouse (p.pad, p.pad.getThumbRectangle().getCentre().toFloat(), GuiTest::left()));
        p.pad.mouseUp (GuiTest::mouse (p.pad, p.pad.getThumbRectangle().getCentre().toFloat(), GuiTest::none()));
        // Of the three gestures so far, one changed a value: the drag by 30 pixels, which took the
        // inverted X from 1.0 to 0.7. The drag by nothing and the bare press and release must add
        // no message. Taking the messages also empties the recorder for the next part.
        ASSERT_EQ (p.recorder.take().size(), 1u);
        // The centre is asked for again because the thumb has moved 30 pixels since the pad was
        // made.
        const auto at = p.pad.getThumbRectangle().getCentre().toFloat();
        p.pad.mouseDown (GuiTest::mouse (p.pad, at, GuiTest::left()));
        // One gesture goes out by 10 pixels and comes back before the release. The values do
        // change on the way, so a pad that sent a message for each mouse move would be caught
        // here.
        p.pad.mouseDrag (GuiTest::mouse (p.pad, at + juce::Point<float> ((float) 10, (float) 10), GuiTest::left(), 1, true, at));
        p.pad.mouseDrag (GuiTest::mouse (p.pad, at, GuiTest::left(), 1, true, at));
        p.pad.mouseUp (GuiTest::mouse (p.pad, at, GuiTest::none()));
        EXPECT_TRUE (p.recorder.take().empty());
    }

    // The table holds exact halves to tell the kinds of rounding apart. 0.015 is 1.5 pixels and
    // goes to 2, so the thumb stands at 3 + 2 = 5; 0.025 is 2.5 pixels and also goes to 2; 0.035
    // is 3.5 pixels and goes to 4, at 7. Rounding halves up would put 0.025 at 6.
    TEST (CabinetPad, ThumbPositionsRoundToTheNearestPixelHalvesToEvenAndValuesUpToFiveDecimals)
    {
        struct Case
        {
            double value;
            int x;
        } cases[] = { { 0.0, 3 }, { 0.015, 5 }, { 0.025, 5 }, { 0.035, 7 }, { 0.5, 53 }, { 1.0, 103 } };
        for (const auto& c : cases)
        {
            Pad p (true);
            p.pad.setValueX (c.value, juce::dontSendNotification);
            EXPECT_EQ (p.pad.getThumbPosition().x, c.x) << c.value;
        }
        Pad p (true);
        // The sixth decimal is a 1, so rounding to the nearest would give 0.12345; the expected
        // 0.12346 shows that what lies beyond five decimals is rounded up. The 0.5 below has
        // nothing beyond them and stays as it is.
        p.pad.setValueX (0.123451, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (p.pad.getValueX(), 0.12346f);
        p.pad.setValueY (0.5, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (p.pad.getValueY(), 0.5f);
    }

    TEST (CabinetPad, ADoubleClickOnTheThumbReturnsToTheDefaults)
    {
        for (bool directX : { true, false })
        {
            Pad p (directX);
            // Moves both axes away from their defaults of 0.5 and 0.25: X becomes 0.7 on the
            // direct pad and 0.3 on the inverted one, Y becomes 0.8 on both.
            p.drag (70, 80);
            // Drops the drag's own message, so that the next take() holds the double-click's
            // alone.
            p.recorder.take();
            const float x = p.pad.getValueX(), y = p.pad.getValueY();
            // The double-click has to hit the thumb, so its place is read after the drag. The
            // second double-click reads it again for the same reason: by then the thumb stands at
            // (53, 30).
            const auto at = p.pad.getThumbRectangle().getCentre().toFloat();
            p.pad.mouseDoubleClick (GuiTest::mouse (p.pad, at, GuiTest::left(), 2));
            EXPECT_FLOAT_EQ (p.pad.getValueX(), 0.5f);
            EXPECT_FLOAT_EQ (p.pad.getValueY(), 0.25f);
            EXPECT_EQ (p.recorder.take(),
                       std::vector<juce::String> { "XYPadComponent paramName1:X oldValueX:" + ControlMessage::number (x)
                                                   + " curValueX:" + ControlMessage::number (0.5f) + " paramName2:Y oldValueY:"
                                                   + ControlMessage::number (y) + " curValueY:" + ControlMessage::number (0.25f) });
            // Once there, another double-click changes nothing.
            p.pad.mouseDoubleClick (GuiTest::mouse (p.pad, p.pad.getThumbRectangle().getCentre().toFloat(), GuiTest::left(), 2));
            EXPECT_TRUE (p.recorder.take().empty());
        }
    }

    // A fast drag on the face rebuilds the response once per tick, not per
    // mouse event, and the drag's last values are built when it ends.
    TEST (CabinetPad, DragsOnTheFaceRebuildAtMostOncePerTick)
    {
        auto module = preparedModule (200);
        auto& cabinet = dynamic_cast<Cabinet&> (*module);
        auto panel = facePanel (*module, 200);
        ASSERT_NE (panel, nullptr);
        auto& padRow = control (*panel, "pad", "MicAxisA");
        auto& pad = *PadControls::padOf (padRow);
        // Making the module and its face may already have caused rebuilds, so the test counts from
        // here and not from zero.
        const int before = cabinet.getRebuildCount();
        const double start = juce::Time::getMillisecondCounterHiRes();
        const auto at = pad.getThumbRectangle().getCentre().toFloat();
        pad.mouseDown (GuiTest::mouse (pad, at, GuiTest::left()));
        // Thirty mouse moves of one pixel each way, with the message loop run for a moment after
        // each, so that the ticks get their turn during the drag and not just after it.
        constexpr int events = 30;
        for (int i = 1; i <= events; ++i)
        {
            pad.mouseDrag (GuiTest::mouse (pad, at + juce::Point<float> ((float) i, (float) i), GuiTest::left(), 1, true, at));
            GuiTest::pump (2);
        }
        const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        const int during = cabinet.getRebuildCount() - before;
        EXPECT_GE (during, 1);
        // The limit follows the time the drag really took, because a slow machine stretches it and
        // gets more ticks. The 2 on top allows for a rebuild at either end that does not fill a
        // whole tick: a drag lasting three and a half ticks may have 2 + 3 = 5 rebuilds.
        EXPECT_LE (during, 2 + (int) (elapsed / PadControls::rebuildTickMs)) << elapsed << " ms";
        // The limit above grows with the time taken, so on a very slow machine it could exceed the
        // number of events. This check does not depend on the time and still demands fewer
        // rebuilds than mouse moves.
        EXPECT_LT (during, events);
        pad.mouseUp (GuiTest::mouse (pad, at + juce::Point<float> ((float) events, (float) events), GuiTest::none()));
        // The last values reach the module and its rebuild, on the ticks'
        // own time.
        EXPECT_TRUE (GuiTest::pumpUntil ([&] {
            // The values can be compared exactly, as the module should hold the very floats the
            // pad holds. Two queues have to be empty as well, the row's own and the module's, or a
            // rebuild still waiting in one of them would arrive after the count below is taken.
            return module->getParameter (Cabinet::micAxisA) == pad.getValueX()
                   && module->getParameter (Cabinet::micDistanceA) == pad.getValueY()
                   && ! PadControls::isRebuildPending (padRow) && ! cabinet.isRebuildPending();
        }));
        const int settled = cabinet.getRebuildCount();
        GuiTest::pump (3 * PadControls::rebuildTickMs); // nothing is pending: any rebuild now would be a fault
        EXPECT_EQ (cabinet.getRebuildCount(), settled) << "no rebuilds once the drag is over";
    }

    //==============================================================================
    // A library of its own: three cabinets (one empty), microphones numbered
    // past 9, one microphone two cabinets share, and what is not a
    // microphone: another kind of file, a folder named like one.
    juce::File writeLibrary()
    {
        const auto common = freshFolder ("library");
        // The path below the common folder has to be the one the platform code looks under, since
        // the tests reach these files through Platform once CommonData points at the folder.
        const auto cabinets = common.getChildFile ("Halvex/Libraries/Cabinets");
        // The files are written out of order on purpose, and the names are chosen so that natural
        // order differs from plain text order: 2 against 10, and a small "other" against a capital
        // "Shared".
        for (const auto* path : { "Cab 2/Mic 10.dat", "Cab 2/Mic 2.dat", "Cab 2/Shared.dat", "Cab 10/Shared.dat",
                                  "Cab 10/other.dat" })
            CabinetFiles::write (cabinets.getChildFile (path), CabinetFiles::syntheticSample);
        // A cabinet is a folder, with or without microphones in it. Its small c also tests that
        // case does not matter when the names are sorted.
        cabinets.getChildFile ("cab 1").createDirectory();
        cabinets.getChildFile ("Cab 2/readme.txt").replaceWithText ("not a microphone");
        cabinets.getChildFile ("Cab 2/Folder.dat").createDirectory();
        return common;
    }

    // Plain character order would give "Cab 10", "Cab 2", "cab 1" and would put "Shared" before
    // "other", so the expected lists fail unless digits are compared as numbers and case is
    // ignored. Among the refused names, "../Cabinets/Cab 2" does lead to a real cabinet on disk,
    // so a lookup that merely checks whether the folder exists would wrongly accept it.
    TEST (CabinetLists, TheLibraryInNaturalOrderPlainNamesOnly)
    {
        const auto common = writeLibrary();
        const auto library = common.getChildFile ("Halvex/Libraries/Cabinets");
        EXPECT_EQ (CabinetLibrary::cabinets (library), juce::StringArray ({ "cab 1", "Cab 2", "Cab 10" }));
        EXPECT_EQ (CabinetLibrary::microphones (library, "Cab 2"), juce::StringArray ({ "Mic 2", "Mic 10", "Shared" }));
        EXPECT_EQ (CabinetLibrary::microphones (library, "Cab 10"), juce::StringArray ({ "other", "Shared" }));
        EXPECT_TRUE (CabinetLibrary::microphones (library, "cab 1").isEmpty());
        // A name leads nowhere but to a cabinet of the library.
        for (const auto* name : { "", "..", "../Cabinets/Cab 2", "Cab 2/..", "/Cab 2", "Cab 2/", "No Cabinet" })
            EXPECT_TRUE (CabinetLibrary::microphones (library, name).isEmpty()) << name;
        // A library folder that does not exist reads as an empty library, not as an error.
        EXPECT_TRUE (CabinetLibrary::cabinets (common.getChildFile ("none")).isEmpty());
    }

    // The table is one continuous session: each row starts from the choice the row before it left,
    // so rows cannot be reordered or removed without tracing the rest again. For each click it
    // checks the two stored texts, what the microphone list shows, and the single history entry.
    TEST (CabinetLists, ArrowsWrapEachChoiceIsOneEntryAndTheMicrophoneFollowsItsCabinet)
    {
        const auto common = writeLibrary();
        // Comes before the module and the panel, so that they find the test's library when they
        // are made, and outlives them, because locals are destroyed in reverse order.
        CommonData data (common);
        auto module = preparedModule (200);
        auto panel = facePanel (*module, 200);
        ASSERT_NE (panel, nullptr);
        GuiTest::Recorder recorder;
        panel->addActionListener (&recorder);
        auto& cabinetRow = control (*panel, "cabinetList", "CabTypeA");
        auto& micRow = control (*panel, "cabinetList", "MicTypeA");
        auto& cabinets = *CabinetLists::listOf (cabinetRow);
        auto& mics = *CabinetLists::listOf (micRow);
        EXPECT_EQ (itemsOf (cabinets), juce::StringArray ({ "cab 1", "Cab 2", "Cab 10" }));
        EXPECT_EQ (shownText (cabinets), CabinetLists::cabinetPlaceholder);
        EXPECT_EQ (mics.getNumItems(), 0);

        // An arrow on an empty list changes and records nothing.
        click (*CabinetLists::arrowOf (micRow, 1));
        click (*CabinetLists::arrowOf (micRow, 2));
        EXPECT_EQ (textOf (*module, "MicTypeA"), "");
        EXPECT_TRUE (recorder.take().empty());

        struct Step
        {
            FaceControl* list;
            int arrow; // 1 next, 2 previous
            const char* cabinet;
            const char* microphone;
            const char* shown; // the microphone list's text
            // The counts follow writeLibrary(): three microphones in Cab 2, two in Cab 10 and none
            // in cab 1. The text file and the folder named like a microphone in Cab 2 must not be
            // counted.
            int micItems;
        } steps[] = {
            { &cabinetRow, 1, "cab 1", "", CabinetLists::microphonePlaceholder, 0 },  // nothing chosen: next is the first
            { &cabinetRow, 2, "Cab 10", "", CabinetLists::microphonePlaceholder, 2 }, // before the first, the last
            { &cabinetRow, 1, "cab 1", "", CabinetLists::microphonePlaceholder, 0 },  // after the last, the first
            { &cabinetRow, 1, "Cab 2", "", CabinetLists::microphonePlaceholder, 3 },
            { &micRow, 2, "Cab 2", "Shared", "Shared", 3 }, // nothing chosen: previous is the last
            { &micRow, 1, "Cab 2", "Mic 2", "Mic 2", 3 },   // wraps round
            { &micRow, 1, "Cab 2", "Mic 10", "Mic 10", 3 }, // 10 after 2
            { &micRow, 1, "Cab 2", "Shared", "Shared", 3 },
            { &cabinetRow, 1, "Cab 10", "Shared", "Shared", 2 }, // the new cabinet has it
            { &cabinetRow, 1, "cab 1", "Shared", "Shared", 0 },  // one without it keeps the name
        };
        for (const auto& s : steps)
        {
            SCOPED_TRACE (juce::String (s.list->getRow().parameter) + " to " + s.cabinet + " / " + s.microphone);
            const auto key = s.list->getRow().parameter;
            // The old text has to be read before the click, because the history entry is expected
            // to carry both the old and the new one.
            const auto old = textOf (*module, key);
            click (*CabinetLists::arrowOf (*s.list, s.arrow));
            EXPECT_EQ (textOf (*module, "CabTypeA"), s.cabinet);
            EXPECT_EQ (textOf (*module, "MicTypeA"), s.microphone);
            EXPECT_EQ (shownText (mics), s.shown);
            EXPECT_EQ (mics.getNumItems(), s.micItems);
            // An item is selected when the list has items and a microphone is named. The last row
            // is the special case: cab 1 has no microphones, so nothing can be selected, yet the
            // name "Shared" is kept in the module and is shown as the list's placeholder.
            EXPECT_EQ (mics.getSelectedItemIndex() >= 0, s.micItems > 0 && juce::String (s.microphone).isNotEmpty());
            const auto sent = recorder.take();
            // One click is one entry, even when a new cabinet refills the microphone list as well:
            // the refill must not be recorded as a second choice.
            ASSERT_EQ (sent.size(), 1u);
            EXPECT_TRUE (sent[0].startsWith ("ModuleViewController addHistory "));
            EXPECT_TRUE (sent[0].endsWith (" ParamChanged:" + FaceTexts::textChange (CabinetLists::word, key, old, textOf (*module, key))))
                << sent[0];
        }
        // Choosing the shown cabinet again in the list changes nothing.
        cabinets.setSelectedItemIndex (0, juce::sendNotificationSync);
        // Gives the message loop time to deliver anything that was posted, so an empty recorder
        // afterwards means that nothing was sent and not that it was still on its way.
        GuiTest::pump (5);
        EXPECT_EQ (textOf (*module, "CabTypeA"), "cab 1");
        EXPECT_TRUE (recorder.take().empty());
        // A choice in the list is one entry too.
        cabinets.setSelectedItemIndex (1, juce::sendNotificationSync);
        GuiTest::pump (5);
        EXPECT_EQ (textOf (*module, "CabTypeA"), "Cab 2");
        EXPECT_EQ (historyEntries (recorder.take()), 1);
    }

    // The lists on the library this build generated, and what a choice does
    // to the sound: the first cabinet's first microphone against the second's.
    TEST (CabinetLists, TheGeneratedLibraryFillsTheListsAndAChoiceChangesTheSound)
    {
        CommonData data (generatedCommonData());
        const auto library = Platform::cabinetFolder();
        const auto names = CabinetLibrary::cabinets (library);
        // The loop below uses names[0] and names[1], so the test cannot go on with fewer than two
        // cabinets. The message names the folder that was searched.
        ASSERT_GE (names.size(), 2) << library.getFullPathName();
        auto module = preparedModule (200, 1);
        auto panel = facePanel (*module, 200);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getWarning(), nullptr);
        auto& cabinetRow = control (*panel, "cabinetList", "CabTypeA");
        auto& micRow = control (*panel, "cabinetList", "MicTypeA");
        EXPECT_EQ (itemsOf (*CabinetLists::listOf (cabinetRow)), names);
        // Switches the cabinet on through the face's own control. The check after it also makes
        // sure that this one click turned the switch on and not off, before any sound is compared.
        click (*dynamic_cast<juce::Button*> (control (*panel, "switch", "CabOnA").getComponent()));
        ASSERT_FLOAT_EQ (module->getParameter (Cabinet::cabOnA), 1.0f);

        // Feeds the module the same noise on each call, because the random generator is made anew
        // with the same seed; the two results can then differ through the module alone. The 38
        // blocks of 128 are 4864 samples, about a tenth of a second at 48 kHz. process() works in
        // place, so what is returned is the left output.
        auto render = [&] {
            juce::Random random (7);
            std::vector<float> left (38 * 128), right (left.size());
            for (auto& s : left)
                s = random.nextFloat() - 0.5f;
            right = left;
            for (size_t at = 0; at < left.size(); at += 128)
                module->process (left.data() + at, right.data() + at, 128);
            return left;
        };
        std::vector<std::vector<float>> renders;
        for (int k = 0; k < 2; ++k)
        {
            // With nothing chosen the first click selects names[0], and the second moves on to
            // names[1].
            click (*CabinetLists::arrowOf (cabinetRow, 1));
            EXPECT_EQ (textOf (*module, "CabTypeA"), names[k]);
            const auto mics = CabinetLibrary::microphones (library, names[k]);
            ASSERT_FALSE (mics.isEmpty()) << names[k];
            EXPECT_EQ (itemsOf (*CabinetLists::listOf (micRow)), mics);
            // The microphone's name is carried over from one cabinet to the next, so it may be
            // empty, missing from this cabinet or already the first one. The list is set to its
            // first item unless the name is that already, which puts both renders on their
            // cabinet's first microphone.
            if (textOf (*module, "MicTypeA") != mics[0])
            {
                CabinetLists::listOf (micRow)->setSelectedItemIndex (0, juce::sendNotificationSync);
                GuiTest::pump (5);
            }
            EXPECT_EQ (textOf (*module, "MicTypeA"), mics[0]);
            // Checked before rendering, because a module without its data would play silence and
            // the comparison below would then say nothing about the cabinets.
            EXPECT_FALSE (dynamic_cast<Cabinet&> (*module).hasMissingData());
            renders.push_back (render());
        }
        // Sums of squares over the whole render. Both outputs must carry sound first, so that the
        // comparison is between two cabinets and not between one cabinet and silence. The
        // difference is measured against the quieter of the two: with energies of 2 and 5 it has
        // to be above 0.002.
        double energy[2] = {}, difference = 0.0;
        for (size_t i = 0; i < renders[0].size(); ++i)
        {
            energy[0] += renders[0][i] * renders[0][i];
            energy[1] += renders[1][i] * renders[1][i];
            difference += (renders[0][i] - renders[1][i]) * (renders[0][i] - renders[1][i]);
        }
        EXPECT_GT (energy[0], 1e-3);
        EXPECT_GT (energy[1], 1e-3);
        EXPECT_GT (difference, 1e-3 * std::min (energy[0], energy[1])) << "two cabinets sound alike";
    }

    // Without the library every factory preset's cabinet plays silence: the
    // face says so and names the folder it looked in.
    TEST (CabinetLists, AMissingLibraryIsTheFacesWarningNamingTheFolder)
    {
        const auto empty = freshFolder ("no-library");
        {
            // Lives in a block of its own, so the variable is put back and the first module and
            // face are gone before the generated library is set up for the second half.
            CommonData data (empty);
            auto module = preparedModule (200);
            EXPECT_FALSE (module->areTablesLoaded());
            auto panel = facePanel (*module, 200);
            ASSERT_NE (panel, nullptr);
            auto* warning = panel->getWarning();
            ASSERT_NE (warning, nullptr);
            // JUCE draws the last child over the others. Together with the bounds equal to the
            // panel's, this means the warning covers the whole face.
            EXPECT_EQ (panel->getChildComponent (panel->getNumChildComponents() - 1), warning) << "the top child";
            EXPECT_EQ (warning->getBounds(), panel->getLocalBounds());
            // The folder is asked for while the empty one is still set, so the expected path is
            // the one this module looked in.
            EXPECT_TRUE (warning->getLabel().getText().contains (Platform::cabinetFolder().getFullPathName()))
                << warning->getLabel().getText();
            EXPECT_TRUE (warning->getLabel().getText().startsWith (HalvexAnchoredWarning::text));

            // Pictures for a person to look at, written only when the variable is set. A relative
            // path is taken from the working directory, an absolute one is used as it stands.
            if (const char* shots = std::getenv ("FDEK_REVIEW_SHOTS"))
                for (int scale : { 1, 2 })
                {
                    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (shots).getChildFile (
                        "cabinet-missing-library-" + juce::String (scale * 100) + ".png");
                    // An existing file has to go first: juce::FileOutputStream opens it at its
                    // end, and the new picture would be appended to the old one.
                    file.deleteFile();
                    juce::FileOutputStream out (file);
                    juce::PNGImageFormat().writeImageToStream (GuiTest::render (*panel, (float) scale), out);
                }
        }
        // The counterpart: with the generated library in place a new module and a new face show no
        // warning, so the first half cannot pass through a warning that is always there.
        CommonData data (generatedCommonData());
        auto module = preparedModule (200);
        EXPECT_TRUE (module->areTablesLoaded());
        auto panel = facePanel (*module, 200);
        EXPECT_EQ (panel->getWarning(), nullptr);
    }

    //==============================================================================
    // A response of a few samples: `peak` at sample `at`, a smaller tail after it.
    juce::File response (const juce::String& name, double rate, int at, float peak)
    {
        // Writes 64 stereo frames that are silent but for two. With `at` 0 and a peak of 0.8 the
        // left channel starts 0.8, 0.4 and the right one 0.8, -0.2, so a mix-up of the two
        // channels changes the data.
        return SpoolixFiles::writeWav (name, rate, 2, 64, [=] (int frame, int channel) {
            return frame == at ? peak : frame == at + 1 ? peak * (channel == 0 ? 0.5f : -0.25f)
                                                        : 0.0f;
        });
    }

    // The browser a panel opened, answering as its OK button does; the
    // answer arrives asynchronously, so this waits until `taken` holds.
    template <typename Condition>
    void answer (HalvexFileBrowser& browser, const juce::String& tagAndKind, const juce::File& file, Condition&& taken)
    {
        // Hides the browser before sending its message. The test of a failed save relies on this:
        // if the browser is visible afterwards, the panel must have shown it again.
        browser.hide();
        browser.sendActionMessage ("HalvexFileBrowser okButtonClicked " + tagAndKind + " path:" + file.getFullPathName());
        EXPECT_TRUE (GuiTest::pumpUntil (taken)) << "the panel did not take the answer";
    }

    TEST (IRQuadFace, SlotsLoadedThroughThePanelAreThePresetNamingThemAndShowTheirResponses)
    {
        // The two files differ in rate, in the place of the peak and in its sign, so swapped slots
        // would be noticed. The first runs at 44.1 kHz while the module runs at 48 kHz, which
        // keeps the file's rate and the module's apart.
        const auto first = response ("irquad-first.wav", 44100.0, 0, 0.8f);
        const auto second = response ("irquad-second.wav", 48000.0, 3, -0.5f);
        auto module = preparedModule (2105);
        auto panel = facePanel (*module, 2105);
        ASSERT_NE (panel, nullptr);
        GuiTest::Recorder recorder;
        panel->addActionListener (&recorder);
        const std::pair<const char*, juce::File> loads[] = { { "IR1Path", first }, { "IR2Path", second } };
        for (const auto& [key, file] : loads)
        {
            auto& slot = control (*panel, "irFile", key);
            click (*IrFiles::browseButtonOf (slot));
            auto* browser = IrFiles::browserOf (slot);
            ASSERT_NE (browser, nullptr);
            // The tag is made from the slot's text index, so that the answer is for this slot and
            // not for another one with a browser of its own.
            answer (*browser, IrFiles::tagOf (slot.getTextIndex()) + " openFile", file,
                    [&] { return textOf (*module, key) == Platform::toStoredPath (file); });
            EXPECT_EQ (textOf (*module, key), Platform::toStoredPath (file));
            EXPECT_EQ (historyEntries (recorder.take()), 1);
        }
        // The list names the file's own rate, whatever rate the module runs at.
        EXPECT_EQ (IrFiles::listOf (control (*panel, "irFile", "IR1Path"))->getTooltip(), "44100 Hz");
        EXPECT_EQ (IrFiles::listOf (control (*panel, "irFile", "IR2Path"))->getTooltip(), "48000 Hz");

        // A preset naming the same files.
        auto state = module->createModuleStateXml();
        // Two more modules are needed: `fresh` supplies a default state whose two paths are
        // rewritten by hand, and `preset` reads that state. Neither has a panel, so they show what
        // the module does with the file names alone.
        auto preset = preparedModule (2105);
        auto fresh = preparedModule (2105);
        auto written = fresh->createModuleStateXml();
        for (auto* child : written->getChildIterator())
        {
            const auto property = child->getStringAttribute ("property");
            if (property == "IR1Path" || property == "IR2Path")
            {
                // The old text has to be removed first, because addTextElement adds to what the
                // element holds and the path would end up behind it.
                child->deleteAllTextElements();
                child->addTextElement (Platform::toStoredPath (property == "IR1Path" ? first : second));
            }
        }
        preset->readModuleStateXml (written->getFirstChildElement(), nullptr, true);
        const auto format = juce::XmlElement::TextFormat().withoutHeader().singleLine();
        // Compares the whole state and not just the two paths, so a load through the panel may not
        // leave any other saved setting different from what the preset gives. The single-line
        // format makes a difference easy to print.
        EXPECT_EQ (preset->createModuleStateXml()->toString (format), state->toString (format));

        // Thumbnails show the responses built from the files: bars where the
        // panel's module has them, the same as from the preset's.
        auto& builder = dynamic_cast<IRQuadEngine&> (*module).getBuilder();
        auto& presetBuilder = dynamic_cast<IRQuadEngine&> (*preset).getBuilder();
        for (int slot = 0; slot < 2; ++slot)
            for (int channel = 0; channel < 2; ++channel)
            {
                auto& thumbnail = *IrThumbnails::thumbnailOf (control (*panel, "irThumbnail", slot == 0 ? "impulseA_" : "impulseB_"), channel);
                // A second thumbnail fed from the preset's module serves as the expected picture.
                // It gets the same size, since bars laid out for another size could not be
                // compared with the panel's.
                IRThumbnail expected;
                expected.setRightChannel (channel == 1);
                expected.setBounds (thumbnail.getBounds());
                expected.setThumbnailData (presetBuilder.getSlotOutput (slot, channel));
                // Checked before the comparison, because two thumbnails without any bars would
                // have equal bounds and pass.
                EXPECT_FALSE (thumbnail.makeBars().isEmpty()) << slot << " " << channel;
                EXPECT_EQ (thumbnail.makeBars().getBounds(), expected.makeBars().getBounds()) << slot << " " << channel;
                EXPECT_EQ (builder.getSlot (slot).sampleRate, presetBuilder.getSlot (slot).sampleRate);
            }
    }

    // A loaded response is drawn bright on its slot's dark box: the left
    // channel in green, the right one in red over it (stereo on), so a
    // player sees at once which slots hold what.
    TEST (IRQuadFace, ALoadedResponseDrawsBrightOnItsSlotsBox)
    {
        // A room-like start: a decaying ring, different on the two channels.
        const auto file = SpoolixFiles::writeWav ("irquad-ring.wav", 48000.0, 2, 256, [] (int frame, int channel) {
            // A sine that fades from 0.9 to below 0.01 over the 256 frames. The right channel is
            // shifted by 1.3 radians, so its bars do not coincide with the left one's and both
            // colours can be seen although red is drawn over green.
            return 0.9f * std::exp (-0.02f * (float) frame) * std::sin (0.7f * (float) frame + (channel == 0 ? 0.0f : 1.3f));
        });
        auto module = preparedModule (2105);
        auto panel = facePanel (*module, 2105);
        ASSERT_NE (panel, nullptr);
        module->setParameter (FaceKinds::parameterIndex (*module, "StereoOn"), 1.0f);
        module->parameterChanged (FaceKinds::parameterIndex (*module, "StereoOn"));
        auto& slot = control (*panel, "irFile", "IR1Path");
        click (*IrFiles::browseButtonOf (slot));
        auto* browser = IrFiles::browserOf (slot);
        ASSERT_NE (browser, nullptr);
        answer (*browser, IrFiles::tagOf (slot.getTextIndex()) + " openFile", file,
                [&] { return textOf (*module, "IR1Path") == Platform::toStoredPath (file); });
        // Stereo was switched on in the module directly and not through the face, so the face is
        // brought up to date before its picture is taken.
        panel->updateAllFromModel();

        const auto picture = GuiTest::render (*panel);
        const auto boxOf = [&] (const char* key) {
            return IrThumbnails::thumbnailOf (control (*panel, "irThumbnail", key), 0)->getBoundsInParent();
        };
        struct Counts
        {
            int brightest = 0, green = 0, red = 0;
        };
        // Counts a pixel as green when green is at least 110 and more than 50 above red, and as
        // red the other way round. (40, 160, 60) is green, while (200, 180, 0) is neither, being
        // only 20 apart. Grey and white parts of the box therefore do not count as bars.
        const auto count = [&] (juce::Rectangle<int> box) {
            Counts c;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto p = picture.getPixelAt (x, y);
                    c.brightest = juce::jmax (c.brightest, (int) p.getRed(), (int) p.getGreen(), (int) p.getBlue());
                    c.green += p.getGreen() >= 110 && p.getGreen() > p.getRed() + 50 ? 1 : 0;
                    c.red += p.getRed() >= 110 && p.getRed() > p.getGreen() + 50 ? 1 : 0;
                }
            return c;
        };
        const auto loaded = count (boxOf ("impulseA_"));
        EXPECT_GE (loaded.brightest, 120) << "the loaded slot's response is dark on its box";
        EXPECT_GE (loaded.green, 20) << "no green left channel to be seen";
        EXPECT_GE (loaded.red, 20) << "no red right channel to be seen";
        // An empty slot shows its centre line only: no bars of either colour.
        const auto empty = count (boxOf ("impulseC_"));
        // The comparison is relative and not with zero, so the centre line of the empty slot may
        // have a few coloured pixels of its own.
        EXPECT_LT (empty.green + empty.red, loaded.green + loaded.red);
    }

    // Arrow 2 goes back and arrow 1 goes forward, in steps of a quarter. From the first setting,
    // 0, one step back wraps to 1.0 and another gives 0.75; forward again gives 1.0, wraps to 0
    // and then reaches 0.25. Each row depends on the one before.
    TEST (IRQuadFace, TheRoutingStepperWrapsBothWays)
    {
        auto module = preparedModule (2105);
        auto panel = facePanel (*module, 2105);
        ASSERT_NE (panel, nullptr);
        auto& stepper = control (*panel, "stepper", "IRType");
        const int routing = FaceKinds::parameterIndex (*module, "IRType");
        struct Step
        {
            int arrow;
            float value;
        } steps[] = { { 2, 1.0f }, { 2, 0.75f }, { 1, 1.0f }, { 1, 0.0f }, { 1, 0.25f } };
        for (const auto& s : steps)
        {
            click (*Steppers::arrowOf (stepper, s.arrow));
            EXPECT_FLOAT_EQ (module->getParameter (routing), s.value);
        }
    }

    //==============================================================================
    struct Player
    {
        // The panel pointer is used at once, without a check, so a face that could not be made
        // ends the test here. The recorder listens from the start and sees whatever the panel
        // reports in the test.
        Player() : module (preparedModule (2104)), player (dynamic_cast<SpoolixPlayer&> (*module)), panel (facePanel (*module, 2104))
        {
            panel->addActionListener (&recorder);
        }

        juce::Button& button (const char* key) { return *Transports::buttonOf (control (*panel, "transport", key)); }
        AudioCursor& cursor() { return *Cursors::cursorOf (control (*panel, "cursor", "audioCursor_")); }

        // Blocks of the given input, as the audio thread would run them; the output.
        std::vector<float> run (int blocks, float (*input) (int))
        {
            // Both channels get the same input, and the index handed to `input` starts at 0 on
            // each call, so two calls with ramp play the same samples.
            std::vector<float> left ((size_t) blocks * 128), right (left.size());
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = input ((int) i);
            for (int b = 0; b < blocks; ++b)
            {
                module->process (left.data() + b * 128, right.data() + b * 128, 128);
                // Lets the message loop run between blocks, so that timers and posted messages get
                // their turn while the audio goes on, as they would in the running program.
                GuiTest::pump (1);
            }
            return left;
        }

        // The order of the members matters: `player` and `panel` are both made from *module, so
        // the module has to come first. In destruction the order turns round and the panel goes
        // before the module it shows.
        std::unique_ptr<ModuleModel> module;
        SpoolixPlayer& player;
        std::unique_ptr<FacePanel> panel;
        GuiTest::Recorder recorder;
    };

    float silence (int) { return 0.0f; }
    // A sawtooth from -0.25 up to just below 0.25 that repeats after 200 samples: sample 0 is
    // -0.25, sample 150 is 0.125, sample 200 is -0.25 again. As 200 is no multiple of 128, the
    // eight blocks of the recording test all differ, and a lost or swapped block would show.
    float ramp (int i) { return (float) ((i % 200) - 100) / 400.0f; }

    TEST (PlayerFace, LoadPlayStopLoopAndTheCursorFollowsThePlayer)
    {
        const auto file = SpoolixFiles::writeWav ("player-face.wav", 48000.0, 2, 48000,
                                                  [] (int frame, int) { return 0.25f * std::sin ((float) frame * 0.05f); });
        Player p;
        auto& load = control (*p.panel, "fileLoad", "AudioFilePath");
        click (*dynamic_cast<juce::Button*> (load.getComponent()));
        auto* browser = FileLoads::browserOf (load);
        ASSERT_NE (browser, nullptr);
        answer (*browser, "openFile", file, [&] { return textOf (*p.module, "AudioFilePath").isNotEmpty(); });
        // The path being stored does not mean that the audio is there yet, so the test waits for
        // the load separately before it uses the transport.
        ASSERT_TRUE (SpoolixFiles::waitFor ([&] { return p.player.isLoaded(); }));
        EXPECT_EQ (textOf (*p.module, "AudioFilePath"), Platform::toStoredPath (file));
        EXPECT_EQ (historyEntries (p.recorder.take()), 1);
        auto* name = p.panel->findControl ("fileName", "fileName_");
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (dynamic_cast<juce::Label&> (*name->getComponent()).getText(), file.getFileName());

        // The marker's place at rest, taken after loading and before playing; the checks after the
        // stop compare with it.
        const int start = p.cursor().markerX();
        EXPECT_GE (start, 0);
        click (p.button ("playButton_"));
        EXPECT_TRUE (p.player.isPlaying());
        EXPECT_TRUE (p.button ("playButton_").getToggleState());
        // Playback draws on frames prepared ahead. Blocks processed before any are ready would
        // leave the cursor where it is, and the test would fail for a reason of timing.
        ASSERT_TRUE (SpoolixFiles::waitFor ([&] { return p.player.getPlaybackFramesReady() > 0; }));
        // 190 blocks of 128 are 24320 samples, 0.51 seconds at 48 kHz, so the one-second file is
        // still playing when the cursor is looked at.
        p.run (190, silence); // about half a second
        // The tick is called by hand so that the marker is up to date for the next line, whenever
        // the cursor's own timer last ran.
        p.cursor().tick();
        const int moved = p.cursor().markerX();
        EXPECT_GT (moved, start) << "the cursor moves while playing";

        click (p.button ("stopButton_"));
        EXPECT_FALSE (p.player.isPlaying());
        EXPECT_FALSE (p.button ("playButton_").getToggleState());
        // Blocks go on after the stop, since the player moves on in process(); the marker is then
        // checked twice, to see that it is back at the start and does not creep away again.
        p.run (40, silence);
        p.cursor().tick();
        EXPECT_EQ (p.cursor().markerX(), start) << "stopped and rewound";
        p.run (40, silence);
        p.cursor().tick();
        EXPECT_EQ (p.cursor().markerX(), start) << "and stays";
        // At rest nothing it shows moves: it is not drawn again.
        const int asked = p.cursor().getRepaintsAsked();
        p.cursor().tick();
        p.cursor().tick();
        EXPECT_EQ (p.cursor().getRepaintsAsked(), asked) << "a resting cursor is drawn again and again";

        click (p.button ("loopButton_"));
        EXPECT_TRUE (p.player.isLooping());
        EXPECT_TRUE (p.button ("loopButton_").getToggleState());
        click (p.button ("loopButton_"));
        EXPECT_FALSE (p.player.isLooping());
        // The recorder was last emptied after the file was loaded, so this covers play, stop and
        // both clicks on loop.
        EXPECT_TRUE (p.recorder.take().empty()) << "the transport is no history";
    }

    // Follows a recording from the temporary file to the place the user picks, and then checks
    // that a second one takes another name and that cancelling removes it. The save browser is
    // answered by message, as a click on its buttons would do.
    TEST (PlayerFace, ARecordingSavedAsAFileReadsBackWithTheRecordedSamples)
    {
        Player p;
        const auto target = SpoolixFiles::folder ("player-face-saves").getChildFile ("take.wav");
        click (p.button ("recordingButton_"));
        ASSERT_TRUE (p.player.isRecording());
        // Read while the recording runs, because the test needs the path later to see that the
        // file has been moved away.
        const auto temporary = p.player.getRecordingTarget();
        EXPECT_EQ (temporary.getParentDirectory(), Platform::userMakerFolder());
        EXPECT_TRUE (temporary.getFileName().startsWith (PlayerSession::recordingStem));
        // Keeps the output of the 8 blocks, 1024 samples, as the expected contents. The saved file
        // is held against what the player put out, not against the ramp itself.
        const auto recorded = p.run (8, ramp);
        click (p.button ("recordingButton_"));
        EXPECT_FALSE (p.player.isRecording());
        auto* session = Transports::sessionOf (control (*p.panel, "transport", "recordingButton_"));
        ASSERT_NE (session, nullptr);
        ASSERT_NE (session->getSaveBrowser(), nullptr) << "the save browser asks where it goes";
        answer (*session->getSaveBrowser(), "saveFile", target,
                [&] { return textOf (*p.module, "RecordedAudioFilePath").isNotEmpty(); });
        ASSERT_TRUE (target.existsAsFile());
        EXPECT_FALSE (temporary.exists()) << "the temporary recording is moved, not left behind";
        EXPECT_EQ (textOf (*p.module, "RecordedAudioFilePath"), Platform::toStoredPath (target));

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (target));
        ASSERT_NE (reader, nullptr);
        // The length must match exactly, so samples lost at the stop, or padding added there,
        // would fail here before any value is compared.
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) recorded.size());
        juce::AudioBuffer<float> back (2, (int) recorded.size());
        reader->read (&back, 0, (int) recorded.size(), 0, true, true);
        // The tolerance is one and a half steps of a 16-bit sample, enough for the rounding on the
        // way to the file and back but far below the ramp's own step of 1/400.
        for (size_t i = 0; i < recorded.size(); ++i)
            ASSERT_NEAR (back.getSample (0, (int) i), recorded[i], 1.5f / 32768.0f) << i;

        // A second recording never overwrites the first: the temporary name
        // is the next free one while the first is still there.
        temporary.replaceWithText ("a file of the player's own");
        click (p.button ("recordingButton_"));
        EXPECT_NE (p.player.getRecordingTarget(), temporary);
        p.run (2, ramp);
        click (p.button ("recordingButton_"));
        // The text placed under the first temporary name must still be there after the second
        // recording, which shows that the file was not opened for writing.
        EXPECT_EQ (temporary.loadFileAsString(), "a file of the player's own");
        // Cancelling the save deletes the new recording.
        const auto second = p.player.getRecordingTarget();
        // Answers the browser as its Cancel button would. The deletion follows from a message and
        // so may take a moment, which is why the test waits for it.
        session->getSaveBrowser()->hide();
        session->getSaveBrowser()->sendActionMessage ("HalvexFileBrowser cancelButtonClicked saveFile");
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return ! second.exists(); })) << "the cancelled recording is deleted";
        // Removes the test's own text file, which lies in the user's folder and would otherwise
        // keep that temporary name taken for later tests.
        temporary.deleteFile();
    }

    TEST (PlayerFace, AFailedSaveKeepsTheRecordingAndAsksAgain)
    {
        Player p;
        click (p.button ("recordingButton_"));
        p.run (4, ramp);
        click (p.button ("recordingButton_"));
        const auto temporary = p.player.getRecordingTarget();
        ASSERT_TRUE (temporary.existsAsFile());
        // The size is kept so that the test can tell afterwards that the recording is whole and
        // not merely that some file exists.
        const auto size = temporary.getSize();
        // A target inside a file cannot be written.
        const auto blocker = SpoolixFiles::folder ("player-face-blocked").getChildFile ("plain file");
        // "plain file" is a file and not a folder, so the path "plain file/take.wav" cannot be
        // created on any machine, whatever the rights of the user running the test.
        blocker.replaceWithText ("x");
        auto* session = Transports::sessionOf (control (*p.panel, "transport", "recordingButton_"));
        // answer() hides the browser before it sends the message, so waiting for it to be visible
        // waits until the panel has tried to save, failed and opened it again.
        answer (*session->getSaveBrowser(), "saveFile", blocker.getChildFile ("take.wav"),
                [&] { return session->getSaveBrowser()->isVisible(); });
        EXPECT_TRUE (temporary.existsAsFile());
        EXPECT_EQ (temporary.getSize(), size);
        EXPECT_TRUE (session->getSaveBrowser()->isVisible()) << "the browser comes back with its alert";
        // The module must not name a file that was never written, so its text stays empty until a
        // save succeeds.
        EXPECT_EQ (textOf (*p.module, "RecordedAudioFilePath"), "");
        temporary.deleteFile();
    }

    //==============================================================================
    // With FDEK_FACE_SHOTS set to a folder: the three faces at 100 % and
    // 200 % (cabinet-, cabinet-stereo-, irquad-, player-*.png), the cabinet
    // on the generated library.
    TEST (CabinetFaceShots, TheFacesAtBothScales)
    {
        // Without the variable the test is skipped and not passed, so a normal run writes nothing
        // and the report says why.
        const char* target = std::getenv ("FDEK_FACE_SHOTS");
        if (target == nullptr)
            GTEST_SKIP() << "set FDEK_FACE_SHOTS to a folder to write the pictures of the faces";
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (target);
        folder.createDirectory();
        CommonData data (generatedCommonData());
        // Makes the face, lets `set` change it if one was given, brings it up to date and writes
        // it at both scales. An empty function, passed as {}, means the module was already set up
        // by the caller.
        auto shoot = [&] (ModuleModel& module, int id, const juce::String& name, const std::function<void (FacePanel&)>& set) {
            auto panel = facePanel (module, id);
            if (set)
                set (*panel);
            panel->updateAllFromModel();
            for (int scale : { 1, 2 })
            {
                const auto file = folder.getChildFile (name + "-" + juce::String (scale * 100) + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (GuiTest::render (*panel, (float) scale), out);
            }
        };
        auto cabinet = preparedModule (200);
        // The order of the keys matters: a microphone list has no items until its cabinet is
        // chosen, and an arrow on an empty list does nothing. From no choice, one click on the
        // next arrow picks the first cabinet.
        auto choose = [] (FacePanel& panel) {
            for (const auto* key : { "CabTypeA", "MicTypeA", "CabTypeB", "MicTypeB" })
                click (*CabinetLists::arrowOf (control (panel, "cabinetList", key), 1));
        };
        shoot (*cabinet, 200, "cabinet", choose);
        auto stereo = preparedModule (200);
        // These settings go straight into the module before shoot() makes the face, so the face
        // opens with them; side B takes the library's DI box in place of a cabinet from a folder.
        stereo->setParameter (Cabinet::stereoOn, 1.0f);
        stereo->setParameter (Cabinet::micAngleA, 1.0f);
        dynamic_cast<Cabinet&> (*stereo).setCabTypeB (CabinetLibrary::diBox);
        shoot (*stereo, 200, "cabinet-stereo", {});
        auto loader = preparedModule (2105);
        // One response in slot 1 (text 0; slot 1 is the one on at first).
        dynamic_cast<TextParameterModel&> (*loader).setText (0, response ("irquad-shot.wav", 48000.0, 2, 0.7f).getFullPathName());
        // Setting the text is one call and telling the module about it another; the second is what
        // lets it act on the new path before the picture is taken.
        dynamic_cast<TextParameterModel&> (*loader).textChanged (0);
        shoot (*loader, 2105, "irquad", {});
        auto player = preparedModule (2104);
        shoot (*player, 2104, "player", {});
    }
}

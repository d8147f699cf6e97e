// What panels and insert points send: menu results and drops as exact
// messages, and which drags each target accepts (hand-made drag details).

#include "Gui/GuiTestSupport.h"

#include "Gui/Floor/AddModuleMenuBuilder.h"
#include "Gui/Floor/InsertView.h"
#include "Gui/Floor/ModuleViewController.h"
#include "Gui/Panels/ModuleContainerViewController.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <map>

namespace FDEK_FILE_NAMESPACE
{
    // A panel without a model, placed by hand at a floor and column. Its listener callback does
    // nothing, so the messages recorded in these tests come from the panel itself and not from its
    // children.
    struct Panel : ModuleViewController
    {
        Panel (int floor, int column) : ModuleViewController (nullptr, nullptr, "panel")
        {
            setFloorId (floor);
            setColumnId (column);
            moduleId = 304;
        }
        void actionListenerCallback (const juce::String&) override { }
    };

    using Details = juce::DragAndDropTarget::SourceDetails;

    // Builds the details JUCE would hand to a drop target. The default null source stands for a
    // drag whose source component no longer exists.
    Details drag (const juce::String& description, juce::Component* source = nullptr, juce::Point<int> at = {})
    {
        return Details (juce::var (description), source, at);
    }

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys shiftCtrl (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys noKeys;

    TEST (PanelMessages, ContextMenuResultsGiveTheirExactMessages)
    {
        // Results 1 and 2 are commands on the panel. Larger ones carry a band: 10000 inserts after
        // the panel (column + 1), 20000 before it (its own column), and 30000 replaces it. A
        // further 5000 pairs the module with 200: 15105 is 10000 + 5000 + 105, so at column 0 it
        // gives insertPlus at column 1. The results 0, -1 and 5 send nothing.
        struct Case
        {
            int result, floor, column;
            const char* expected;
        } cases[] = {
            { 0, 0, 3, "" },
            { -1, 0, 3, "" },
            { 1, 0, 3, "ModuleViewController duplicate floorId:0 column:3" },
            { 2, 4, 1, "ModuleViewController remove floorId:4 column:1" },
            { 5, 0, 3, "" },
            { 10302, 0, 3, "InsertView insert floorId:0 column:4 moduleId:302" },
            { 15105, 2, 0, "InsertView insertPlus floorId:2 column:1 moduleId:105 secondmoduleId:200" },
            { 20300, 0, 3, "InsertView insert floorId:0 column:3 moduleId:300" },
            { 25105, 0, 3, "InsertView insertPlus floorId:0 column:3 moduleId:105 secondmoduleId:200" },
            { 30100, 0, 3, "ModuleViewController replace noWarning floorId:0 column:3 moduleId:100" },
            { 32201, 0, 0, "ModuleViewController replace noWarning floorId:0 column:0 moduleId:2201" },
            { 35112, 1, 2, "ModuleViewController replacePlus noWarning floorId:1 column:2 moduleId:112 secondmoduleId:200" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ModuleViewController::contextMenuMessage (c.result, c.floor, c.column), juce::String (c.expected))
                << c.result;
    }

    // A floor target's menu keeps it highlighted while it shows; the menu's
    // result, chosen or dismissed, ends that and a drop's highlight, and only
    // a choice sends its message.
    template <class Target>
    void expectMenuResultEndsTheHighlight (Target& target, void (Target::*result) (int), int choice, const char* expected)
    {
        // The recorder lives only as long as this call while the target belongs to the caller,
        // which is why it is removed again at the end.
        GuiTest::Recorder recorder;
        target.addActionListener (&recorder);

        // First round: a right press opens the menu and a result of 0 stands for dismissing it.
        // The result is handed in directly, so no real choice in the menu is needed.
        target.mouseDown (GuiTest::mouse (target, { 10, 10 }, GuiTest::right()));
        EXPECT_TRUE (target.isHighlighted());
        (target.*result) (0);
        EXPECT_FALSE (target.isHighlighted());
        EXPECT_TRUE (recorder.take().empty());

        target.mouseDown (GuiTest::mouse (target, { 10, 10 }, GuiTest::right()));
        // Second round: the highlight now has two causes, the open menu and a drag hovering over
        // the target. One result must end both, or the target would stay highlighted after the
        // choice.
        target.itemDragEnter (drag ("IconFxView moduleId:300"));
        EXPECT_TRUE (target.isHighlighted());
        (target.*result) (choice);
        EXPECT_FALSE (target.isHighlighted());
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { expected });
        target.removeActionListener (&recorder);
        // The right presses opened real menus that never received a choice, so they are closed
        // here before the next test.
        juce::PopupMenu::dismissAllActiveMenus();
    }

    TEST (PanelMessages, AMenuResultIsSentAndTheDarkeningEndsEvenWhenDismissed)
    {
        Panel panel (0, 3);
        // The template argument is spelled out because deduction would fail: the first argument
        // suggests Panel, while the member pointer belongs to its base class ModuleViewController.
        expectMenuResultEndsTheHighlight<ModuleViewController> (panel, &ModuleViewController::contextMenuResult, 10302,
                                                                "InsertView insert floorId:0 column:4 moduleId:302");
    }

    TEST (PanelMessages, DropsOnAPanelAcceptIconsOnlyAndShiftPairsOnlyAmps)
    {
        // Shift pairs an amp with module 200, and Ctrl held as well cancels the pairing. Shift has
        // no effect on 300, which is not an amp. An icon without a moduleId is still accepted and
        // yields id 0. A container icon fits on floor 0 but not on a line, and panels dragged from
        // the floor are refused.
        struct Case
        {
            const char* description;
            juce::ModifierKeys mods;
            int floor;
            bool accepted;
            const char* expected;
        } cases[] = {
            { "IconFxView moduleId:107", shift, 0, true,
              "ModuleViewController replacePlus floorId:0 column:2 moduleId:107 secondmoduleId:200" },
            { "IconFxView moduleId:107", shiftCtrl, 0, true, "ModuleViewController replace floorId:0 column:2 moduleId:107" },
            { "IconFxView moduleId:300", shift, 0, true, "ModuleViewController replace floorId:0 column:2 moduleId:300" },
            { "IconFxView moduleId:127", noKeys, 3, true, "ModuleViewController replace floorId:3 column:2 moduleId:127" },
            { "IconFxView", noKeys, 0, true, "ModuleViewController replace floorId:0 column:2 moduleId:0" },
            { "IconContainerView moduleId:2201", noKeys, 0, true,
              "ModuleViewController replace floorId:0 column:2 moduleId:2201" },
            { "IconContainerView moduleId:2201", noKeys, 1, false, "" },
            { "ModuleFxViewController moduleId:300", noKeys, 0, false, "" },
            { "ModuleContainerViewController moduleId:2201", noKeys, 0, false, "" },
            // A word later in the text does not make a description an icon.
            { "Other IconFxView moduleId:300", noKeys, 0, false, "" },
        };
        for (const auto& c : cases)
        {
            // Acceptance and message are checked side by side because they must agree: each
            // refused row also gives an empty message.
            Panel panel (c.floor, 2);
            EXPECT_EQ (panel.isInterestedInDragSource (drag (c.description)), c.accepted) << c.description;
            EXPECT_EQ (ModuleViewController::dropMessage (c.description, c.mods, c.floor, 2), juce::String (c.expected))
                << c.description;
        }
    }

    TEST (PanelMessages, DragMessageOncePerPressAndHighlightFollowsIcons)
    {
        Panel panel (0, 1);
        GuiTest::Recorder recorder;
        panel.addActionListener (&recorder);
        GuiTest::expectOneDragMessagePerPress (panel, recorder, { 20, 20 }, { 30, 20 }, { 10, 10 }, "ModuleViewController");

        panel.itemDragEnter (drag ("IconFxView moduleId:300"));
        EXPECT_TRUE (panel.isHighlighted());
        panel.itemDragExit (drag ("IconFxView moduleId:300"));
        EXPECT_FALSE (panel.isHighlighted());
        // A panel dragged over another panel is not a valid drop there, so it must not light up
        // the target either.
        panel.itemDragEnter (drag ("ModuleFxViewController moduleId:300"));
        EXPECT_FALSE (panel.isHighlighted());
    }

    TEST (PanelMessages, MacroIndexFromAPanelIsClampedToTheMacroTable)
    {
        // Opens the handler to the test: it inherits the constructors and passes each incoming
        // text straight to handleMacroIndexMessage, as a panel would for its own controls.
        struct Forwarder : ModuleViewController
        {
            using ModuleViewController::ModuleViewController;
            void actionListenerCallback (const juce::String& m) override { handleMacroIndexMessage (m); }
        };
        auto module = createModule (100);
        ASSERT_NE (module, nullptr);
        // The cases below use parameter 2, so the module needs at least three parameters.
        ASSERT_GT (module->getNumParameters(), 2);
        const juce::String second = module->getParameterName (2);

        Forwarder panel (module.get(), nullptr, "amp");
        panel.setFloorId (1);
        panel.setColumnId (4);
        GuiTest::Recorder recorder;
        panel.addActionListener (&recorder);

        // The rows give the requested index, the parameter that receives it and the value stored.
        // Requests are held within 0 to 20, so 25 is stored as 20 and -3 as 0. They run in order
        // on one module, and each row differs from the value the previous one left in its
        // parameter.
        struct Case
        {
            juce::String key;
            int requested, parameter, stored;
        } cases[] = {
            { second, 7, 2, 7 },
            { second, 25, 2, 20 }, // past the 20 macros
            { second, -3, 2, 0 },
            { "NoSuchKnob", 5, 0, 5 }, // an unknown key falls to parameter 0
        };
        for (const auto& c : cases)
        {
            const auto message = "MacroParameterIndexMenu paramName:" + c.key + " oldIndex:0 curIndex:"
                                 + juce::String (c.requested);
            panel.actionListenerCallback (message);
            EXPECT_EQ (module->getMacroIndex (c.parameter), c.stored) << c.key << " " << c.requested;
            // The history entry names the panel's place and repeats the incoming message word for
            // word. After a request of 25 the text therefore still says curIndex:25, although 20
            // was stored.
            EXPECT_EQ (recorder.take(), std::vector<juce::String> { "ModuleViewController addHistory oldFloorId:1 "
                                                                    "oldColumnId:4 MacroParamIndexChanged:"
                                                                    + message });
        }
    }

    TEST (InsertPointMessages, MenuResultsOfBothKinds)
    {
        // A plain insert point lies between panels, so its result has no band and goes in at its
        // own column: 5107 is 5000 + 107, a pair at column 3. A strip belongs to a panel and needs
        // the band to tell before from after: 20300 goes to column 3 and 10300 to column 4. The
        // replace band, as in 30300, means nothing on a strip.
        struct Case
        {
            bool strip;
            int result, floor, column;
            const char* expected;
        } cases[] = {
            { false, 300, 0, 3, "InsertView insert floorId:0 column:3 moduleId:300" },
            { false, 5107, 0, 3, "InsertView insertPlus floorId:0 column:3 moduleId:107 secondmoduleId:200" },
            { false, 2201, 0, 0, "InsertView insert floorId:0 column:0 moduleId:2201" },
            { false, 0, 0, 3, "" },
            { true, 20300, 0, 3, "InsertView insert floorId:0 column:3 moduleId:300" },
            { true, 10300, 0, 3, "InsertView insert floorId:0 column:4 moduleId:300" },
            { true, 15107, 0, 3, "InsertView insertPlus floorId:0 column:4 moduleId:107 secondmoduleId:200" },
            { true, 25107, 2, 0, "InsertView insertPlus floorId:2 column:0 moduleId:107 secondmoduleId:200" },
            { true, 0, 0, 3, "" },
            { true, 30300, 0, 3, "" },
        };
        for (const auto& c : cases)
        {
            const auto message = c.strip ? InsertViewTB::menuResultMessage (c.result, c.floor, c.column)
                                         : InsertView::menuResultMessage (c.result, c.floor, c.column);
            EXPECT_EQ (message, juce::String (c.expected)) << c.result;
        }
    }

    TEST (InsertPointMessages, PanelDragsAreRefusedNextToThemselvesAndMovesCarryBothPlaces)
    {
        // One source sits on the main floor and one in a line, so the cases cover moves within a
        // floor, between the two levels, and from line to line.
        Panel onMain (0, 2);
        Panel inLine (1, 1);
        // A panel at column 2 lies between points 2 and 3, and dropping it on either would change
        // nothing, so both are refused. That holds on its own floor alone: point 2 on floor 1
        // accepts the same panel.
        struct Case
        {
            Panel* source;
            int floor, column;
            bool accepted;
            const char* expected;
        } cases[] = {
            { &onMain, 0, 0, true, "InsertView move floorId:0 column:2 tofloorId:0 tocolumn:0" },
            { &onMain, 0, 1, true, "InsertView move floorId:0 column:2 tofloorId:0 tocolumn:1" },
            { &onMain, 0, 2, false, nullptr },
            { &onMain, 0, 3, false, nullptr },
            { &onMain, 0, 4, true, "InsertView move floorId:0 column:2 tofloorId:0 tocolumn:4" },
            { &onMain, 1, 2, true, "InsertView move floorId:0 column:2 tofloorId:1 tocolumn:2" },
            { &inLine, 0, 2, true, "InsertView move floorId:1 column:1 tofloorId:0 tocolumn:2" },
            { &inLine, 1, 1, false, nullptr },
            { &inLine, 2, 1, true, "InsertView move floorId:1 column:1 tofloorId:2 tocolumn:1" },
        };
        for (const auto& c : cases)
        {
            InsertView point ({});
            point.setFloorId (c.floor);
            point.setColumnId (c.column);
            // The description carries just the module id. The place the panel comes from, as in
            // floorId:0 column:2, is read from the source component, so a move depends on that
            // pointer.
            const auto details = drag ("ModuleFxViewController moduleId:304", c.source);
            EXPECT_EQ (point.isInterestedInDragSource (details), c.accepted) << c.floor << "/" << c.column;
            if (c.accepted)
                EXPECT_EQ (point.dropMessage (details, noKeys), juce::String (c.expected));
        }

        // A panel drag whose panel is gone is refused and sends nothing.
        InsertView point ({});
        EXPECT_FALSE (point.isInterestedInDragSource (drag ("ModuleFxViewController moduleId:304")));
        EXPECT_TRUE (point.dropMessage (drag ("ModuleFxViewController moduleId:304"), noKeys).isEmpty());
    }

    TEST (InsertPointMessages, IconsAndContainersAtInsertPoints)
    {
        // The container drag needs a real container panel as its source, because the move message
        // takes floor 0 and column 3 from it.
        ModuleContainerViewController containerPanel (nullptr, nullptr, "Container");
        containerPanel.setFloorId (0);
        containerPanel.setColumnId (3);
        struct Case
        {
            const char* description;
            juce::Component* source;
            juce::ModifierKeys mods;
            int floor;
            bool accepted;
            const char* expected;
        } cases[] = {
            { "IconFxView moduleId:300", nullptr, shift, 0, true, "InsertView insert floorId:0 column:1 moduleId:300" },
            { "IconFxView moduleId:107", nullptr, shift, 0, true,
              "InsertView insertPlus floorId:0 column:1 moduleId:107 secondmoduleId:200" },
            { "IconFxView moduleId:107", nullptr, shiftCtrl, 0, true, "InsertView insert floorId:0 column:1 moduleId:107" },
            { "IconContainerView moduleId:2201", nullptr, shift, 0, true,
              "InsertView insert floorId:0 column:1 moduleId:2201" },
            { "IconContainerView moduleId:2201", nullptr, noKeys, 1, false, nullptr },
            { "ModuleContainerViewController moduleId:2201", &containerPanel, noKeys, 2, false, nullptr },
            { "ModuleContainerViewController moduleId:2201", &containerPanel, noKeys, 0, true,
              "InsertView move floorId:0 column:3 tofloorId:0 tocolumn:1" },
            { "SomethingElse moduleId:300", nullptr, noKeys, 0, false, nullptr },
        };
        for (const auto& c : cases)
        {
            InsertView point ({});
            point.setFloorId (c.floor);
            point.setColumnId (1);
            const auto details = drag (c.description, c.source);
            EXPECT_EQ (point.isInterestedInDragSource (details), c.accepted) << c.description << " on " << c.floor;
            // The message is compared for accepted drags alone; refused rows carry no expected
            // text.
            if (c.accepted)
                EXPECT_EQ (point.dropMessage (details, c.mods), juce::String (c.expected));
        }
    }

    TEST (InsertPointMessages, DroppingSendsTheMessageAndClearsTheHighlight)
    {
        InsertView point ({});
        // The floor id is left unset, and the message below shows that it starts at 0.
        point.setColumnId (1);
        GuiTest::Recorder recorder;
        point.addActionListener (&recorder);
        point.itemDragEnter (drag ("IconFxView moduleId:300"));
        EXPECT_TRUE (point.isHighlighted());
        // Module 300 is not an amp and would not be paired under Shift, so the expected text does
        // not depend on the keys held while the test runs.
        point.itemDropped (drag ("IconFxView moduleId:300"));
        EXPECT_FALSE (point.isHighlighted());
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "InsertView insert floorId:0 column:1 moduleId:300" });
    }

    TEST (InsertPointMessages, AMenuResultIsSentAndTheHighlightEndsEvenWhenDismissed)
    {
        // The builder is declared before the insert point, which gets its address, so it outlives
        // the point.
        AddModuleMenuBuilder builder;
        InsertView point ({});
        point.setColumnId (2);
        point.setAddModuleMenu (&builder);
        // Both arguments name InsertView here, so the template argument can be deduced.
        expectMenuResultEndsTheHighlight (point, &InsertView::addModuleMenuResult, 300,
                                          "InsertView insert floorId:0 column:2 moduleId:300");
    }

    TEST (AddModuleMenu, EveryCatalogueModuleOnceWithItsBandAndContainerOnlyOnTheMainFloor)
    {
        AddModuleMenuBuilder builder;
        // Floor 0 is the main floor and 3 stands for a container line. Each is combined with the
        // four bands that insert points, strips and panels add to the ids, so the same content
        // must appear under shifted ids.
        for (int floor : { 0, 3 })
        {
            for (int band : { 0, 10000, 20000, 30000 })
            {
                const auto menu = builder.buildAddModuleMenu (floor, band);
                std::map<int, int> seen;
                std::map<int, bool> enabled;
                juce::StringArray ampNames, pairNames;
                // The iterator is told to descend into submenus. Their headings and the separators
                // are skipped, which leaves the entries a user can choose.
                for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                {
                    const auto& item = it.getItem();
                    if (item.subMenu != nullptr || item.isSeparator)
                        continue;
                    ++seen[item.itemID];
                    enabled[item.itemID] = item.isEnabled;
                    // Taking the band off gives the plain result: above 5000 it is an amp paired
                    // with module 200, and 100 to 127 are the amps themselves. With band 10000,
                    // item 15107 becomes 5107, whose label must be the name of 5107 - 5000 = 107.
                    const int k = item.itemID - band;
                    if (k > 5000)
                        pairNames.add (item.text);
                    else if (k >= 100 && k <= 127)
                        ampNames.add (item.text);
                    if (k != 2201)
                        EXPECT_EQ (item.text, moduleNameForId (k > 5000 ? k - 5000 : k));
                }
                // The container twice (at the top and at the end of "Other"),
                // every other catalogue row once.
                for (const auto& row : ModuleCatalogue::entries())
                {
                    if (row.id == ModuleCatalogue::notAvailableId)
                        continue;
                    const int expected = row.id == ModuleCatalogue::containerId ? 2 : 1;
                    // Looking up an id that never appeared creates an entry of 0. That fails this
                    // check but adds nothing to the total below.
                    EXPECT_EQ (seen[band + row.id], expected) << row.displayName;
                }
                EXPECT_EQ (enabled[band + 2201], floor == 0);
                EXPECT_EQ (ampNames.size(), 28);
                // The lists are compared in order, so the pairs must follow the same sequence as
                // the single amps.
                EXPECT_EQ (pairNames, ampNames);
                int total = 0;
                for (auto& entry : seen)
                    total += entry.second;
                // The sum is the catalogue without its not-available row (-1), plus the
                // container's second entry (+1), plus 28 pairs. It catches items that belong to no
                // catalogue row, which the loop over the rows cannot see.
                EXPECT_EQ (total, (int) ModuleCatalogue::entries().size() - 1 + 1 + 28);
            }
        }
    }
}

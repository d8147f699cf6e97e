// The floor's geometry: panel places, insert points, line numbering, the
// panel factory's choices, and the auto-scroll zones.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Faces/FacePanel.h"
#include "Gui/Panels/PanelFactory.h"
#include "support/FileNamespace.h"

namespace FDEK_FILE_NAMESPACE
{
    using R = juce::Rectangle<int>;

    // A panel 100 wide whatever faces land: the blank spacer.
    constexpr int standInId = 2103;

    // A main floor view in a window of the given width, with stand-in panels
    // of the given widths (0 for a container panel).
    struct Floor
    {
        // Members are destroyed in reverse order, so the models in modules die before view, and
        // view dies before window. The panels are built from raw pointers to those models, which
        // is why the destructor below has to clear the floor first.
        juce::Component window;
        FloorView view { "floorView_" };
        std::vector<std::unique_ptr<ModuleModel>> modules;

        // Builds the floor the way a user would fill it, left to right on floor 0, then runs one
        // layout pass, so a test can read target rectangles and insert point bounds straight after
        // construction.
        Floor (int windowWidth, std::initializer_list<int> widths)
        {
            window.setSize (windowWidth, 548);
            window.addAndMakeVisible (view);
            view.setBounds (0, 0, windowWidth, FloorView::floorHeight);
            for (int w : widths)
            {
                // A width of 0 is a marker, not a size: it asks for a container, whose width comes
                // from its lines.
                const int id = w == 0 ? ModuleCatalogue::containerId : standInId;
                modules.push_back (createModule (id));
                auto* panel = view.appendModuleViewByName (modules.back().get(), 0, moduleNameForId (id), nullptr);
                // Widening keeps the height the panel was built with, since the layout centres a
                // panel by that height. It must come before computeLayout, which works from the
                // widths the panels have at that moment.
                if (w > 0)
                    panel->setSize (w, panel->getHeight());
            }
            view.computeLayout();
        }

        // Takes the panels off the main floor while their models still exist; without it they
        // would outlive the models, which are the first member to be destroyed.
        ~Floor()
        {
            view.clearFloor (0);
        }
    };

    TEST (FloorLayout, EmptyFloorIsOneInsertPointOverTheWholeWidth)
    {
        Floor floor (1000, {});
        EXPECT_EQ (floor.view.getNumInsertViews(), 1);
        EXPECT_EQ (floor.view.getInsertView (0)->getBounds(), R (0, 0, 1000, 542));
        EXPECT_EQ (floor.view.getNumTopInsertViews(), 0);
        // The preferred width is not the window's width: an empty floor reports 850 although the
        // view is 1000 wide.
        EXPECT_EQ (floor.view.getPreferredWidth(), 850);
    }

    // Widths 400 and 100 make 500, so in a window of 1000 the row starts at (1000 - 500) / 2 =
    // 250. Panels are 244 high on a floor of 542, so they start at (542 - 244) / 2 = 149.
    TEST (FloorLayout, TwoPanelsAreCentredWithInsertPointsAroundAndBetween)
    {
        Floor floor (1000, { 400, 100 });
        auto& v = floor.view;
        EXPECT_EQ (v.getTotalWidth(), 500);
        EXPECT_EQ (v.getTargetRectangle (0), R (250, 149, 400, 244));
        EXPECT_EQ (v.getTargetRectangle (1), R (650, 149, 100, 244));
        ASSERT_EQ (v.getNumInsertViews(), 3);
        // Insert points overlap their neighbouring panels by 10 pixels. The first runs from the
        // window edge to 250 + 10 = 260, the middle one straddles the joint at 650 from 640 to
        // 660, and the last starts at 750 - 10 = 740 and fills the rest of the window.
        EXPECT_EQ (v.getInsertView (0)->getBounds(), R (0, 0, 260, 542));
        EXPECT_EQ (v.getInsertView (1)->getBounds(), R (640, 0, 20, 542));
        EXPECT_EQ (v.getInsertView (2)->getBounds(), R (740, 0, 260, 542));
        ASSERT_EQ (v.getNumTopInsertViews(), 2);
        // The strips fill the space above and below a panel at exactly its width: 149 above, and
        // below it from 149 + 244 = 393 down to 542. Unlike the insert points there is one pair
        // per panel, so two here against three.
        EXPECT_EQ (v.getTopInsertView (0)->getBounds(), R (250, 0, 400, 149));
        EXPECT_EQ (v.getTopInsertView (1)->getBounds(), R (650, 0, 100, 149));
        EXPECT_EQ (v.getBottomInsertView (0)->getBounds(), R (250, 393, 400, 149));
        EXPECT_EQ (v.getBottomInsertView (1)->getBounds(), R (650, 393, 100, 149));
        EXPECT_EQ (v.getTopInsertView (1)->getColumnId(), 1);
        EXPECT_TRUE (v.getTopInsertView (1)->getIsTop());
        EXPECT_FALSE (v.getBottomInsertView (1)->getIsTop());

        // What was checked so far are computed targets; after applyLayout the panel itself must
        // stand on its target.
        v.applyLayout();
        EXPECT_EQ (v.getModuleView (1)->getBounds(), R (650, 149, 100, 244));
    }

    TEST (FloorLayout, AFloorWiderThanItsWindowStartsAtZeroAndTakesItsWidth)
    {
        // Three panels of 400 make 1200 in a window of 1000. Centring would give a start of -100,
        // so the row is held at 0 and the view grows from the 1000 set by the fixture to 1200.
        Floor floor (1000, { 400, 400, 400 });
        EXPECT_EQ (floor.view.getTargetRectangle (0).getX(), 0);
        EXPECT_EQ (floor.view.getWidth(), 1200);
        // With no free space to the right, the last insert point keeps just its 10 pixel overlap,
        // 1190 to 1200.
        EXPECT_EQ (floor.view.getInsertView (3)->getBounds(), R (1190, 0, 10, 542));
    }

    TEST (FloorLayout, ContainersNumberTheirLinesInChainOrderAndStandFullHeight)
    {
        // Two containers with an ordinary panel before each, so the numbering has to skip plain
        // panels. Each container has two lines: the first takes ids 1 and 2, the second 3 and 4,
        // while 0 stays the main floor.
        Floor floor (1600, { 100, 0, 100, 0 });
        auto& v = floor.view;
        auto* first = dynamic_cast<ModuleContainerViewController*> (v.getModuleView (1));
        auto* second = dynamic_cast<ModuleContainerViewController*> (v.getModuleView (3));
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (first->getLineView (0)->getFloorId(), 1);
        EXPECT_EQ (first->getLineView (1)->getFloorId(), 2);
        EXPECT_EQ (second->getLineView (0)->getFloorId(), 3);
        EXPECT_EQ (second->getLineView (1)->getFloorId(), 4);
        // Lookup by floor id spans both containers. The count of 5 is the main floor plus four
        // lines, so 4 is the last valid id and 5 gives null.
        EXPECT_EQ (v.getSubFloorView (3), second->getLineView (0));
        EXPECT_EQ (v.getNumSubFloorViews(), 5);
        EXPECT_EQ (v.getSubFloorView (5), nullptr);

        const int x1 = v.getTargetRectangle (1).getX();
        // An empty container is 100 wide and takes the whole height of 542 from y 0, while the
        // ordinary panel next to it is still centred at 149.
        EXPECT_EQ (v.getTargetRectangle (1), R (x1, 0, 100, 542));
        EXPECT_EQ (v.getTargetRectangle (0).getY(), 149);
        // Containers have no strips above and below; separators frame them.
        EXPECT_EQ (v.getNumTopInsertViews(), 2);
        ASSERT_EQ (v.getSeparators().size(), 4u);
        // There are two separators per container, each 2 pixels wide and centred on an edge. The
        // left one starts at x1 - 1, and the right one at x1 + 100 - 1 = x1 + 99.
        EXPECT_EQ (v.getSeparators()[0], R (x1 - 1, 0, 2, 542));
        EXPECT_EQ (v.getSeparators()[1], R (x1 + 99, 0, 2, 542));

        // A line's end points reach 20 pixels into its panels.
        auto module = createModule (standInId);
        first->getLineView (0)->appendModuleViewByName (module.get(), 1, moduleNameForId (standInId), nullptr);
        auto* line = first->getLineView (0);
        EXPECT_EQ (line->getInsertView (0)->getBounds(), R (0, 0, 20, 244));
        EXPECT_EQ (line->getInsertView (1)->getBounds(), R (80, 0, 20, 244));
        // The line must let go of its panel before module goes out of scope, because module is
        // declared after the fixture and is destroyed ahead of it.
        line->clearFloor (1);
    }

    TEST (FloorLayout, ContainerWidthFollowsTheWiderLine)
    {
        Floor floor (1600, { 0 });
        auto* container = dynamic_cast<ModuleContainerViewController*> (floor.view.getModuleView (0));
        ASSERT_NE (container, nullptr);
        std::vector<std::unique_ptr<ModuleModel>> modules;
        // The first module goes to floor 2, the lower line, and the next two to floor 1, the upper
        // line. The main view takes the appends and passes them on by floor id, so the lines hold
        // 200 and 100 pixels of panels.
        for (int i = 0; i < 3; ++i)
        {
            modules.push_back (createModule (standInId));
            floor.view.appendModuleViewByName (modules.back().get(), i == 0 ? 2 : 1, moduleNameForId (standInId), nullptr);
        }
        EXPECT_EQ (container->getWidth(), 200);
        // Both lines get the container's full 200, including the one that holds just 100. They are
        // stacked without a gap: 27 + 244 = 271, and 271 + 244 = 515 leaves 27 at the bottom of
        // the 542.
        EXPECT_EQ (container->getLineView (0)->getBounds(), R (0, 27, 200, 244));
        EXPECT_EQ (container->getLineView (1)->getBounds(), R (0, 271, 200, 244));
        // Clearing the lines also protects the models, which are destroyed before the fixture.
        // Once empty, the container falls back to its width of 100.
        floor.view.clearFloor (1);
        floor.view.clearFloor (2);
        EXPECT_EQ (container->getWidth(), 100);
    }

    TEST (FloorLayout, MovesWithinALineLandLeftOfTheDropPoint)
    {
        struct Case
        {
            // The second number is an insert point, counted before the panel is taken out. Moving
            // 0 to point 2 therefore puts it between 1 and 2, at index 1. Points 0 and 1 both
            // touch panel 0 and change nothing, and 9 lies past the end and lands last.
            int from, to;
            const char* order;
        } cases[] = {
            { 0, 2, "1 0 2" },
            { 0, 0, "0 1 2" },
            { 0, 1, "0 1 2" },
            { 2, 0, "2 0 1" },
            { 0, 3, "1 2 0" },
            { 1, 9, "0 2 1" },
        };
        for (const auto& c : cases)
        {
            // The widths serve as labels: 100, 101 and 102 minus 100 give back 0, 1 and 2, so the
            // order can be read from the panels after the move.
            Floor floor (1000, { 100, 101, 102 });
            floor.view.moveModuleView (0, c.from, 0, c.to);
            juce::StringArray order;
            for (int i = 0; i < 3; ++i)
                order.add (juce::String (floor.view.getModuleView (i)->getWidth() - 100));
            EXPECT_EQ (order.joinIntoString (" "), c.order) << c.from << " -> " << c.to;
            // A move must leave one insert point more than there are panels, with none lost or
            // doubled.
            EXPECT_EQ (floor.view.getNumInsertViews(), 4);
        }
    }

    // A module that plays keeps its id and its live switch on the stand-in.
    void expectStandIn (ModuleStandInViewController& standIn, int id)
    {
        EXPECT_EQ (standIn.getModuleId(), id);
        EXPECT_TRUE (standIn.getTextLabel().getText().contains ("panel not built yet"));
        EXPECT_FALSE (standIn.getTextLabel().getText().contains ("NOT AVAILABLE"));
    }

    TEST (PanelFactory, EveryCatalogueIdGivesItsPanelOrTheStandIn)
    {
        GuiTest::Recorder listener;
        for (const auto& row : ModuleCatalogue::entries())
        {
            // The entry for a missing module is left to the next test, which checks that panel by
            // itself.
            if (row.id == ModuleCatalogue::notAvailableId)
                continue;
            auto module = createModule (row.id);
            auto panel = createViewController (module.get(), nullptr, row.id, &listener);
            ASSERT_NE (panel, nullptr);
            EXPECT_EQ (panel->getName(), juce::String::fromUTF8 (module->getName())) << row.id;

            if (Faces::find (row.id) != nullptr)
            {
                auto* face = dynamic_cast<FacePanel*> (panel.get());
                ASSERT_NE (face, nullptr) << row.id;
                EXPECT_EQ (face->getModuleId(), row.id);
            }
            else if (row.id == 2103)
                EXPECT_NE (dynamic_cast<ModuleFxBlankPanelViewController*> (panel.get()), nullptr);
            else if (row.id == ModuleCatalogue::containerId)
            {
                auto* container = dynamic_cast<ModuleContainerViewController*> (panel.get());
                ASSERT_NE (container, nullptr);
                // The leading insert points of both lines already reach the listener.
                for (int line = 0; line < 2; ++line)
                    container->getLineView (line)->getInsertView (0)->sendActionMessage ("line " + juce::String (line));
                EXPECT_EQ (listener.take(), (std::vector<juce::String> { "line 0", "line 1" }));
                EXPECT_TRUE (container->isContainer());
                EXPECT_EQ (container->getDragDescription(), "ModuleContainerViewController moduleId:2201");
            }
            else if (ModuleCatalogue::isBuilt (row.id))
            {
                auto* standIn = dynamic_cast<ModuleStandInViewController*> (panel.get());
                ASSERT_NE (standIn, nullptr) << row.id;
                expectStandIn (*standIn, row.id);
            }
            else
            {
                EXPECT_NE (dynamic_cast<ModuleFxNotAvailableViewController*> (panel.get()), nullptr) << row.id;
            }
        }

        // Every built kind has its face now; a kind built before its panel would
        // get the stand-in, which is still the factory's.
        auto cabinet = createModule (200);
        ModuleStandInViewController standIn (cabinet.get(), nullptr, "Cabinet", 200);
        expectStandIn (standIn, 200);
    }

    TEST (PanelFactory, UnknownIdsAndMismatchedModelsGiveTheNotAvailablePanel)
    {
        auto amp = createModule (100);
        auto pedal = createModule (300);
        ModuleFxNotAvailableModel unknown ("Flux Capacitor");
        // The id and the model have to agree. Ids 0, 150 and 9999 name no module to show, and the
        // next rows pair a real model with another kind's id; even amp 100 under id 101 is
        // refused. A null model is allowed and gives the same panel.
        struct Case
        {
            ModuleModel* module;
            int id;
        } cases[] = {
            { &unknown, 0 },
            { &unknown, 150 },
            { &unknown, 9999 },
            { amp.get(), 2201 },
            { pedal.get(), 100 },
            { amp.get(), 101 },
            { nullptr, 100 },
        };
        for (const auto& c : cases)
        {
            auto panel = createViewController (c.module, nullptr, c.id, nullptr);
            auto* notAvailable = dynamic_cast<ModuleFxNotAvailableViewController*> (panel.get());
            ASSERT_NE (notAvailable, nullptr) << c.id;
            // The panel reports 9999 whatever id was asked for, so the requested id cannot be read
            // back from it.
            EXPECT_EQ (notAvailable->getModuleId(), 9999);
            EXPECT_FALSE (notAvailable->getLiveSwitchEditor().getOnSwitchButton()->isVisible());
            // The text lets clicks through to the panel.
            bool self = true, children = true;
            // Both flags start as true, so the check passes just when the call really writes false
            // to each.
            notAvailable->getTextLabel().getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children);
        }

        auto byName = createViewControllerByName (pedal.get(), nullptr, "No Such Module", nullptr);
        EXPECT_NE (dynamic_cast<ModuleFxNotAvailableViewController*> (byName.get()), nullptr);
        // A name is resolved back to its id: the name of 100 gives a panel with id 100, while an
        // unknown name ends in the not-available panel above even though its model is valid.
        auto amp2 = createViewControllerByName (amp.get(), nullptr, moduleNameForId (100), nullptr);
        EXPECT_EQ (amp2->getModuleId(), 100);
    }

    TEST (PanelFactory, TheNotAvailableTextNamesTheMissingModuleFirst)
    {
        auto floor = std::make_unique<FloorModel>();
        // A module description with an unknown name still yields a model, which carries the name
        // from the XML so that the panel can show it.
        auto xml = juce::parseXML ("<FILTER><MODULEDESC name=\"Flux Capacitor\"/></FILTER>");
        floor->setFloorId (0);
        auto* module = floor->addModuleFromXml (0, *xml, nullptr);
        ASSERT_NE (module, nullptr);
        auto panel = createViewControllerByName (module, nullptr, juce::String::fromUTF8 (module->getName()), nullptr);
        auto* notAvailable = dynamic_cast<ModuleFxNotAvailableViewController*> (panel.get());
        ASSERT_NE (notAvailable, nullptr);
        EXPECT_TRUE (notAvailable->getTextLabel().getText().startsWith ("Flux Capacitor is NOT AVAILABLE"))
            << notAvailable->getTextLabel().getText();
        // The panel goes first, while the module it was built from still exists.
        panel.reset();
        FloorTest::drainTrash (*floor);
    }

    TEST (AutoScroll, ZonesShowWhereTheFloorCanScrollAndStepTwentyFivePixels)
    {
        FloorGuiTest::RealRig rig;
        rig.floorComponent.setSize (1000, 552);
        // Twelve panels of 100 make a floor of 1200 in a window of 1000, which leaves 200 pixels
        // to scroll, or eight steps of 25.
        for (int i = 0; i < 12; ++i)
            rig.floor.addModule (0, standInId, &rig.controller);
        rig.controller.loadView();
        rig.view().applyLayout();
        ASSERT_EQ (rig.view().getWidth(), 1200);

        auto* a = rig.floorComponent.getAutoScrollZoneA();
        auto* b = rig.floorComponent.getAutoScrollZoneB();
        // Starting an icon drag brings up the zones. The view is at position 0, so zone A has
        // nowhere to scroll and stays hidden.
        rig.send ("IconView mouseDrag");
        EXPECT_FALSE (a->isVisible());
        EXPECT_TRUE (b->isVisible());

        b->itemDragEnter ({ juce::var ("IconFxView moduleId:300"), nullptr, {} });
        EXPECT_TRUE (b->isScrolling());
        // The zone's own timer steps the floor and the viewport follows its
        // scroll bar asynchronously; on a busy machine the timer may fire more
        // than once per look, so the walk is watched until the zone hands over:
        // every position seen is a whole number of 25-pixel steps, rising to the
        // end (200).
        std::vector<int> seen;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        // The deadline of ten seconds keeps a zone that never stops from hanging the run. Only
        // changes of position are recorded, which lets the later check demand a strict rise.
        while (b->isScrolling() && juce::Time::getMillisecondCounterHiRes() - t0 < 10000.0)
        {
            GuiTest::pump (5);
            const int x = rig.floorComponent.getViewport().getViewPositionX();
            if (seen.empty() || seen.back() != x)
                seen.push_back (x);
        }
        // The zone can stop before the viewport has caught up with the last step, so the messages
        // are pumped once more before the end position is read.
        GuiTest::pump (20);
        EXPECT_EQ (rig.floorComponent.getViewport().getViewPositionX(), 200);
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ (seen[i] % 25, 0) << seen[i];
            if (i > 0)
                EXPECT_GT (seen[i], seen[i - 1]);
        }
        EXPECT_TRUE (a->canScroll());
        // At the end it hands over to the other zone.
        EXPECT_FALSE (b->isVisible());
        EXPECT_TRUE (a->isVisible());
        EXPECT_FALSE (b->isScrolling());

        // A panel already on the floor starts the scrolling just as an icon does, and leaving the
        // zone stops it at once.
        a->itemDragEnter ({ juce::var ("ModuleFxViewController moduleId:100"), nullptr, {} });
        EXPECT_TRUE (a->isScrolling());
        a->itemDragExit ({ juce::var ("ModuleFxViewController moduleId:100"), nullptr, {} });
        EXPECT_FALSE (a->isScrolling());
        EXPECT_FALSE (a->isInterestedInDragSource ({ juce::var ("Files"), nullptr, {} }));

        rig.send ("IconView mouseUp");
        EXPECT_FALSE (a->isVisible());
        EXPECT_FALSE (b->isVisible());
    }

    TEST (AutoScroll, AFloorNarrowerThanTheWindowShowsNoZone)
    {
        FloorGuiTest::RealRig rig;
        rig.floor.addModule (0, 100, &rig.controller);
        rig.controller.loadView();
        // Dragging a panel from the floor also shows the trash until the button is released,
        // whether or not the floor can scroll.
        rig.send ("ModuleViewController mouseDrag");
        EXPECT_FALSE (rig.floorComponent.getAutoScrollZoneA()->isVisible());
        EXPECT_FALSE (rig.floorComponent.getAutoScrollZoneB()->isVisible());
        EXPECT_TRUE (rig.editor.trashShown);
        rig.send ("ModuleViewController mouseUp");
        EXPECT_FALSE (rig.editor.trashShown);
    }
}

// The module browser, its icons and the trash target.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Floor/FloorViewHost.h"
#include "Gui/Floor/FxListView.h"
#include "Gui/Floor/IconTrashView.h"
#include "Gui/Floor/ModuleIconTable.h"
#include "Gui/Floor/ModuleViewController.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <set>

namespace FDEK_FILE_NAMESPACE
{
    // Carries the two answers an icon asks of its editor as plain members, so a test can change
    // them between two makeDragImage calls on the same icon.
    struct Host : juce::Component
        , FloorViewHost
    {
        float scale = 1.0f;
        bool opaque = false;
        float getViewScale() const override { return scale; }
        bool needsOpaqueDragImage() const override { return opaque; }
    };

    // A panel with just enough state for the trash target: its floor and column come back in the
    // drop message, so Panel (0, 2) is reported as "floorId:0 column:2".
    struct Panel : ModuleViewController
    {
        Panel (int floor, int column) : ModuleViewController (nullptr, nullptr, "panel")
        {
            setFloorId (floor);
            setColumnId (column);
        }
        void actionListenerCallback (const juce::String&) override { }
    };

    // The text becomes the drag description and the position is the origin. Without a source the
    // details carry a null component, which the trash target refuses even when the text names a
    // panel.
    juce::DragAndDropTarget::SourceDetails drag (const juce::String& text, juce::Component* source = nullptr)
    {
        return { juce::var (text), source, {} };
    }

    TEST (ModuleIcons, OneIconPerCatalogueKindWithItsPictureNameAndDescription)
    {
        std::set<int> ids;
        // The count is static and may already be above zero from earlier tests in the process, so
        // it is compared with its value at the start, not with 0.
        const int unknownBefore = HalvexArtwork::getUnknownNameCount();
        for (int i = 0; i < ModuleIconTable::numRows(); ++i)
        {
            const auto& row = ModuleIconTable::rows()[i];
            // insert().second is false for an id already in the set, so a duplicated table row
            // fails here.
            EXPECT_TRUE (ids.insert (row.moduleId).second) << row.moduleId;
            IconView icon ({}, row.moduleId);
            EXPECT_EQ (icon.getModuleName(), moduleNameForId (row.moduleId));
            EXPECT_EQ (icon.getTooltip(), icon.getModuleName());
            const int length = juce::String (row.description).length();
            EXPECT_TRUE (length >= 24 && length <= 83) << row.moduleId << " " << length;
            EXPECT_EQ (icon.getIconHeight(), 52);
            EXPECT_EQ (icon.getIconWidth(), ModuleIconTable::pictureWidth (row.moduleId));
            EXPECT_EQ (icon.getWidth(), icon.getIconWidth());
            // Icons start drags but take none: even another icon's description is refused.
            EXPECT_FALSE (icon.isInterestedInDragSource (drag ("IconFxView moduleId:300")));
        }
        EXPECT_EQ (HalvexArtwork::getUnknownNameCount(), unknownBefore) << "an icon asked for a missing picture";
        // Every catalogue row but the placeholder has its icon.
        for (const auto& row : ModuleCatalogue::entries())
            EXPECT_EQ (ids.count (row.id), row.id == ModuleCatalogue::notAvailableId ? 0u : 1u) << row.id;

        // Width belongs to the single id, not to its group of a hundred: 1800 is 43 wide and 1801
        // is 85.
        struct Width
        {
            int id, width;
        } widths[] = { { 100, 85 }, { 200, 85 }, { 300, 21 }, { 405, 43 }, { 700, 21 }, { 1103, 43 }, { 1104, 21 }, { 1801, 85 }, { 1800, 43 }, { 2104, 43 }, { 2105, 85 }, { 2201, 85 }, { 2103, 21 } };
        for (const auto& w : widths)
            EXPECT_EQ (ModuleIconTable::pictureWidth (w.id), w.width) << w.id;

        // The trailing space is part of the stored text, and the comparison is exact.
        EXPECT_EQ (IconView ({}, 401).getDescription(), "Penetrates from mild to heavy. ");
        // With no module id the icon falls back to 30 by 40, not the 52 height of the table's
        // icons.
        IconView bare ({});
        EXPECT_EQ (bare.getIconWidth(), 30);
        EXPECT_EQ (bare.getIconHeight(), 40);
    }

    TEST (ModuleIcons, DragDescriptionsAndNotifications)
    {
        IconView blues ({}, 300), container ({}, 2201);
        EXPECT_EQ (blues.getDragDescription(), "IconFxView moduleId:300");
        EXPECT_EQ (container.getDragDescription(), "IconContainerView moduleId:2201");

        GuiTest::Recorder recorder;
        blues.addActionListener (&recorder);
        GuiTest::expectOneDragMessagePerPress (blues, recorder, { 5, 5 }, { 6, 5 }, { 2, 2 }, "IconView");
        // The release must add exactly one message; a drag message left over from the presses
        // above would make the vector longer and fail the comparison.
        blues.mouseUp (GuiTest::mouse (blues, { 6, 5 }, GuiTest::none()));
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "IconView mouseUp" });
    }

    TEST (ModuleIcons, DragImagesFollowTheEditorsScaleAndStyle)
    {
        // Declared before the icon, which is given its address, so that it is destroyed after it.
        Host host;
        IconView icon ({}, 300);
        icon.setEditor (&host);
        host.scale = 1.2f;
        auto translucent = icon.makeDragImage();
        // A ScaledImage is drawn at its pixel size divided by its scale, so 1 / 1.2 = 0.833
        // enlarges the picture 1.2 times, in step with the editor.
        EXPECT_NEAR (translucent.getScale(), 1.0 / 1.2, 1e-6);
        host.opaque = true;
        auto opaque = icon.makeDragImage();
        // The picture's transparent corner shows the ink colour.
        EXPECT_EQ (opaque.getImage().getPixelAt (0, 0).withAlpha ((juce::uint8) 255), juce::Colour (18, 16, 17));
        EXPECT_EQ (opaque.getImage().getPixelAt (0, 0).getAlpha(), 255);
        host.scale = 0.0f; // a broken scale never divides by zero
        EXPECT_NEAR (icon.makeDragImage().getScale(), 1.0, 1e-6);
    }

    TEST (ModuleIcons, ListRowsCentreThePictureAndSplitTheText)
    {
        struct Case
        {
            // The positions agree with a column 100 wide and halves rounded to the even neighbour:
            // (100 - 85) / 2 = 7.5 gives 8, (100 - 43) / 2 = 28.5 gives 28, (100 - 21) / 2 = 39.5
            // gives 40.
            int id, x;
        } cases[] = { { 100, 8 }, { 405, 28 }, { 300, 40 } };
        for (const auto& c : cases)
        {
            IconView icon ({}, c.id);
            icon.setListMode (true);
            icon.setSize (262, 52);
            EXPECT_EQ (icon.pictureX(), c.x);
            // Name and description share one column, 16 + 36 = 52 high, that ends 3 short of the
            // row's right edge: 103 + 156 = 259 of 262.
            EXPECT_EQ (icon.nameArea(), juce::Rectangle<int> (103, 0, 156, 16));
            EXPECT_EQ (icon.descriptionArea(), juce::Rectangle<int> (103, 16, 156, 36));
        }
    }

    TEST (ModuleBrowser, CategoriesHoldTheirIconsAndSwitchWithTheButtons)
    {
        GuiTest::Recorder listener;
        FxListView browser (nullptr, &listener);
        // Construction makes no lists; rebuildLists must run before any list or item is fetched.
        EXPECT_EQ (browser.getNumLists(), 0);
        browser.rebuildLists();
        ASSERT_EQ (browser.getNumLists(), 8);
        // The first list holds as many icons as the other seven together: 29 + 19 + 4 + 8 + 14 +
        // 11 + 7 = 92. A module added to a category therefore changes two of these numbers.
        const int counts[] = { 92, 29, 19, 4, 8, 14, 11, 7 };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (browser.getList (i)->getNumItems(), counts[i]) << i;
        // One past the end gives nullptr, for lists (0 to 7) as for items (0 to 91).
        EXPECT_EQ (browser.getList (8), nullptr);
        EXPECT_EQ (browser.getList (0)->getItem (92), nullptr);

        // Fuzzes in name order, not id order.
        auto* drives = browser.getList (2);
        const int fuzzes[] = { 500, 503, 501, 502, 504 };
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (drives->getItem (11 + k)->getModuleId(), fuzzes[k]);

        EXPECT_TRUE (browser.getCategoryButton (0)->getToggleState());
        EXPECT_TRUE (browser.getList (0)->isVisible());
        // triggerClick posts its click as a message, so the category changes only once the pump
        // has delivered it.
        browser.getCategoryButton (7)->triggerClick();
        GuiTest::pump();
        EXPECT_EQ (browser.getCurrentCategory(), 7);
        EXPECT_TRUE (browser.getList (7)->isVisible());
        EXPECT_FALSE (browser.getList (0)->isVisible());
        EXPECT_FALSE (browser.getCategoryButton (0)->getToggleState());

        // The icons report to the listener.
        browser.getList (7)->getItem (0)->sendActionMessage ("IconView mouseUp");
        EXPECT_EQ (listener.take(), std::vector<juce::String> { "IconView mouseUp" });
    }

    TEST (ModuleBrowser, StripAndColumnLayouts)
    {
        FxListView browser (nullptr, nullptr);
        browser.rebuildLists();

        struct Case
        {
            int width, height;
            bool vertical;
            int x0;
            // A strip's list ends 6 before the right edge, whatever the width: 278 + 796 = 1074 of
            // 1080, 252 + 242 = 494 of 500. In the column it lies below the buttons instead.
            juce::Rectangle<int> list;
        } cases[] = {
            { 1080, 76, false, 16, { 278, 6, 796, 64 } },
            { 690, 76, false, 3, { 252, 6, 432, 64 } },
            { 500, 76, false, 3, { 252, 6, 242, 64 } },
            { 278, 550, true, 16, { 4, 76, 270, 466 } },
        };
        for (const auto& c : cases)
        {
            browser.setVerticalLayout (c.vertical);
            browser.setSize (c.width, c.height);
            // setSize calls resized only when the size changes; the direct call lays the browser
            // out in either case.
            browser.resized();
            EXPECT_EQ (FxListView::buttonGridX (c.width, c.vertical), c.x0) << c.width;
            EXPECT_EQ (browser.getCategoryButton (0)->getBounds(), juce::Rectangle<int> (c.x0 - 2, 13, 64, 24));
            // Button 7 is the fourth of the second row: three steps of 62 to the right (186) and
            // one of 26 down (13 + 26 = 39).
            EXPECT_EQ (browser.getCategoryButton (7)->getBounds(), juce::Rectangle<int> (c.x0 - 2 + 186, 39, 64, 24));
            EXPECT_EQ (browser.getList (3)->getBounds(), c.list) << c.width;
        }

        // Column: rows 52 high, 5 apart; content 5 + 57 n high.
        auto* all = browser.getList (0);
        // Relies on the last case having left the browser in its column layout with a list 270
        // wide. Item 1 starts at 5 + 52 + 5 = 62.
        EXPECT_EQ (all->getItem (1)->getBounds(), juce::Rectangle<int> (5, 62, 270 - 16, 52));
        EXPECT_EQ (all->getContent().getHeight(), 5 + 57 * 92);
        EXPECT_TRUE (all->getItem (0)->isListMode());

        // Strip: tiles as wide as the picture plus 65, 3 apart.
        browser.setVerticalLayout (false);
        browser.setSize (1080, 76);
        browser.resized();
        // The first picture is 85 wide, so its tile is 85 + 65 = 150 and the next one starts at 3
        // + 150 + 3 = 156.
        EXPECT_EQ (all->getItem (0)->getBounds(), juce::Rectangle<int> (3, 3, 150, 52));
        EXPECT_EQ (all->getItem (1)->getX(), 156);
        EXPECT_FALSE (all->getItem (0)->isListMode());
    }

    TEST (TrashTarget, TakesPanelsOnlyAndNamesTheirPlace)
    {
        IconTrashView trash ("iconTrash_");
        Panel main (0, 2), inLine (1, 0);
        struct Case
        {
            const char* description;
            juce::Component* source;
            // An empty text stands for a refused drag, and interest must agree with it. The fourth
            // case repeats the first without a source: there is no panel to read a place from, so
            // it is refused.
            const char* expected;
        } cases[] = {
            { "ModuleFxViewController moduleId:300", &main, "IconTrashView remove floorId:0 column:2" },
            { "ModuleFxViewController moduleId:300", &inLine, "IconTrashView remove floorId:1 column:0" },
            { "ModuleContainerViewController moduleId:2201", &main, "IconTrashView remove floorId:0 column:2" },
            { "ModuleFxViewController moduleId:300", nullptr, "" },
            { "IconFxView moduleId:300", nullptr, "" },
            { "IconContainerView moduleId:2201", nullptr, "" },
        };
        for (const auto& c : cases)
        {
            const auto details = drag (c.description, c.source);
            EXPECT_EQ (IconTrashView::dropMessage (details), juce::String (c.expected));
            EXPECT_EQ (trash.isInterestedInDragSource (details), juce::String (c.expected).isNotEmpty());
        }

        GuiTest::Recorder recorder;
        trash.addActionListener (&recorder);
        trash.itemDragEnter (drag ("IconFxView moduleId:300"));
        EXPECT_FALSE (trash.isHighlighted());
        trash.itemDragEnter (drag ("ModuleFxViewController moduleId:300", &main));
        EXPECT_TRUE (trash.isHighlighted());
        // The drop both clears the highlight and sends the message. The recorder holds just that
        // one, so neither of the two enters sent anything.
        trash.itemDropped (drag ("ModuleFxViewController moduleId:300", &main));
        EXPECT_FALSE (trash.isHighlighted());
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "IconTrashView remove floorId:0 column:2" });
    }
}

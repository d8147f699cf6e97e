// The container panel's own controls: type menu, side bars, balance and its
// flip, all writing the container and reporting history; refreshing writes
// nothing.

#include "Gui/GuiTestSupport.h"

#include "Gui/Panels/ModuleContainerViewController.h"
#include "Gui/Panels/PanelFactory.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    // A container module with its panel and a recorder for the panel's messages. The members
    // initialise in declaration order, so the two references can bind to objects that already
    // exist, and a wrong type throws from the cast. The module stands before its panel and is
    // therefore destroyed after it.
    struct Rig
    {
        std::unique_ptr<ModuleModel> module = createModule (ModuleCatalogue::containerId);
        ModuleContainerModel& model = dynamic_cast<ModuleContainerModel&> (*module);
        std::unique_ptr<ModuleViewController> owner = createViewController (module.get(), nullptr, 2201, nullptr);
        ModuleContainerViewController& panel = dynamic_cast<ModuleContainerViewController&> (*owner);
        GuiTest::Recorder recorder;
        const juce::String head = "ModuleViewController addHistory oldFloorId:0 oldColumnId:0 ParamChanged:";
        Rig() { panel.addActionListener (&recorder); }
    };

    TEST (ContainerPanel, TheTypeMenuWritesTheTypeAndShowsItsFaders)
    {
        Rig r;
        // Item ids are the type plus one, and the type is stored as half its index: id 3 is type
        // 2, stored as 1.0, and id 2 is type 1, stored as 0.5. Choosing the type already set, or
        // dismissing with 0, keeps the value and sends nothing.
        struct Case
        {
            int result, opened;
            float type;
            const char* message;
        } cases[] = {
            { 3, 0, 1.0f, "PopupMenuNumber paramName:Type oldValue:0 curValue:2" },
            { 3, 2, 1.0f, nullptr },
            { 0, 2, 1.0f, nullptr },
            { 2, 2, 0.5f, "PopupMenuNumber paramName:Type oldValue:2 curValue:1" },
        };
        for (const auto& c : cases)
        {
            r.panel.typeMenuResult (c.result, c.opened);
            EXPECT_FLOAT_EQ (r.model.getParameter (1), c.type);
            const auto sent = r.recorder.take();
            if (c.message == nullptr)
                EXPECT_TRUE (sent.empty());
            else
                EXPECT_EQ (sent, std::vector<juce::String> { r.head + c.message });
        }

        // Side bars: the panel widens by 100 and the faders of the type appear.
        EXPECT_EQ (r.panel.getWidth(), 100);
        EXPECT_FALSE (r.panel.getBalanceSlider().isVisible());
        // Item 4 is not a type. It toggles the side bars, stored in parameter 6, and leaves the
        // type at 1, so the balance slider shows but the crossover slider does not.
        r.panel.typeMenuResult (4, 1);
        EXPECT_FLOAT_EQ (r.model.getParameter (6), 1.0f);
        EXPECT_EQ (r.panel.getWidth(), 200);
        // Each bar is 50 wide, which accounts for the growth from 100 to 200 and puts the line
        // view at x 50.
        EXPECT_EQ (r.panel.getLineView (0)->getBounds(), juce::Rectangle<int> (50, 27, 100, 244));
        EXPECT_TRUE (r.panel.getInputKnob().isVisible());
        EXPECT_TRUE (r.panel.getBalanceSlider().isVisible());
        EXPECT_FALSE (r.panel.getCrossoverSlider().isVisible());
        EXPECT_EQ (r.recorder.take(),
                   std::vector<juce::String> { r.head + "HalvexTrueFalseArrangeView paramName:ShowSideBarOn oldValue:false curValue:true" });
        // Type 2 brings in the crossover slider while the bars are already open.
        r.panel.typeMenuResult (3, 1);
        EXPECT_TRUE (r.panel.getCrossoverSlider().isVisible());
        r.recorder.take();
    }

    TEST (ContainerPanel, TheBalanceRunsUpsideDownAndTheFlipJumpsToTheOtherEnd)
    {
        Rig r;
        // The slider's top is the parameter's 0, so the parameter is one minus the slider: 0.8
        // becomes 0.2. The comparison allows for float rounding.
        r.panel.getBalanceSlider().setValue (0.8, juce::sendNotificationSync);
        EXPECT_NEAR (r.model.getParameter (5), 0.2f, 1e-6f);

        // The thumb in the upper half jumps to the bottom: ParallelMix 1.
        r.panel.getFlipButton().triggerClick();
        GuiTest::pump();
        EXPECT_NEAR (r.model.getParameter (5), 1.0f, 1e-6f);
        // Only the flip is in the recorder. Setting the slider from code, without a mouse gesture,
        // wrote the parameter but reported nothing.
        EXPECT_EQ (r.recorder.take(),
                   std::vector<juce::String> { r.head + "HalvexVerticalSlider paramName:ParallelMix oldValue:0.20000 curValue:1.00000" });
        // The thumb now stands at the bottom, so the second flip takes it to the top, where the
        // parameter is 0.
        r.panel.getFlipButton().triggerClick();
        GuiTest::pump();
        EXPECT_NEAR (r.model.getParameter (5), 0.0f, 1e-6f);
        r.recorder.take();
    }

    TEST (ContainerPanel, RefreshingWritesNothingAndFollowsTheModel)
    {
        Rig r;
        r.model.setParameter (0, 0.0f);
        r.model.setParameter (5, 0.25f);
        r.model.setParameter (2, 0.9f);
        r.model.setMacroIndex (2, 10);
        // Filled after the setup writes and compared exactly, so even a value rounded on its way
        // through a control and back would fail.
        std::vector<float> before;
        for (int i = 0; i < r.model.getNumParameters(); ++i)
            before.push_back (r.model.getParameter (i));
        r.panel.updateAllFromModel();
        for (int i = 0; i < r.model.getNumParameters(); ++i)
            EXPECT_EQ (r.model.getParameter (i), before[(size_t) i]) << i;
        EXPECT_TRUE (r.recorder.take().empty());
        EXPECT_FALSE (r.panel.getPowerSwitch().getToggleState());
        // The balance is inverted on reading too: the model's 0.25 puts the slider at 0.75.
        EXPECT_NEAR (r.panel.getBalanceSlider().getValue(), 0.75, 1e-6);
        EXPECT_NEAR (r.panel.getInputKnob().getValue(), 0.9, 1e-6);
        EXPECT_EQ (r.panel.getInputKnob().macroIndex, 10);
    }

    // The side bars show the routing of the type as pictures: every type's pair
    // exists at the bar's size, the pairs differ where the routing does, and a
    // wire meets the upper line (at its middle, panel y 149) on the left and
    // leaves it on the right.
    TEST (ContainerPanel, SideBarsShowTheRoutingOfTheType)
    {
        Rig r;
        r.panel.typeMenuResult (4, 0); // Show Container Settings
        r.recorder.take();
        std::vector<std::pair<juce::Image, juce::Image>> seen;
        for (int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (type);
            // Types 0, 1 and 2 are written as 0, 0.5 and 1, straight into the model, so the
            // pictures have to follow from the refresh alone.
            r.model.setParameter (1, (float) type * 0.5f);
            r.panel.updateAllFromModel();
            const auto pictures = r.panel.getSidePictures();
            for (const auto& picture : { pictures.first, pictures.second })
            {
                ASSERT_TRUE (picture.isValid());
                EXPECT_EQ (picture.getWidth(), 50);
                // One picture spans both lines, 2 x 244 = 488.
                EXPECT_EQ (picture.getHeight(), 488);
            }
            seen.push_back (pictures);

            const juce::Image image = GuiTest::render (r.panel);
            const int w = r.panel.getWidth();
            // A pixel counts as wire when it is clearly brighter than the background; the
            // threshold leaves room for smoothed edges.
            auto lit = [&image] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.35f; };
            // With the panel 200 wide, x 47 lies near the inner edge of the left bar and w - 46 =
            // 154 near the inner edge of the right one, where the wire has to touch the line view.
            EXPECT_TRUE (lit (47, 27 + 122)) << "no way into the upper line";
            EXPECT_TRUE (lit (w - 46, 27 + 122)) << "no way out of the upper line";
        }
        // juce::Image compares the shared pixel data it refers to, not pixel by pixel. Equality
        // below therefore means that both types hand out the same picture object.
        EXPECT_FALSE (seen[0].first == seen[1].first);
        EXPECT_FALSE (seen[1].first == seen[2].first);
        EXPECT_FALSE (seen[0].second == seen[1].second);
        EXPECT_TRUE (seen[1].second == seen[2].second); // parallel and crossover both mix

        r.panel.typeMenuResult (4, 0); // hidden again: no pictures
        EXPECT_FALSE (r.panel.getSidePictures().first.isValid());
        r.recorder.take();
    }
}

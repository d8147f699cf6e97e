// The drive settings page: its controls, both layouts, the meter following
// a level published by an engine (a fake one here), and presses reaching the
// panel behind it.

#include "Gui/GuiTestSupport.h"

#include "Gui/Floor/ModuleViewController.h"
#include "Gui/Panels/DistortionModuleSettingComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

// Checks the drive page from three sides: its controls and their bounds, the meter frame worked
// out from an atomic level, and a drag on the page that has to come out of the panel around it.
// Each test builds its own page, so no state carries over. The meter is pulled, not pushed: the
// page keeps the address of the level, and a call to updateMeter reads it and sets the frame.
TEST (DriveSettings, FifteenControlsWithOneRadioGroupAndTheirResets)
{
    DistortionModuleSettingComponent page (nullptr, "settingComponent_");
    EXPECT_EQ (page.getNumChildComponents(), 15);
    for (auto* child : page.getChildren())
        EXPECT_TRUE (child->isVisible());
    EXPECT_EQ (page.getSlider (2), nullptr);
    EXPECT_EQ (page.getButton (5), nullptr);
    EXPECT_EQ (page.getButton (4)->getName(), "closeSwitch_");
    EXPECT_DOUBLE_EQ (page.getSlider (0)->getDoubleClickReturnValue(), 0.5);
    EXPECT_DOUBLE_EQ (page.getSlider (1)->getDoubleClickReturnValue(), 1.0);

    // Button 0 is turned on silently first, so the click on button 2 also has to turn it off.
    // triggerClick is delivered through the message queue, hence the pump before the states are
    // read.
    page.getButton (0)->setToggleState (true, juce::dontSendNotification);
    page.getButton (2)->triggerClick();
    GuiTest::pump();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (page.getButton (k)->getToggleState(), k == 2) << k;

    DistortionModuleSettingComponentWide wide (nullptr, "settingComponent_");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (wide.getButton (k)->getBounds(), juce::Rectangle<int> (10 + 45 * k, 110, 20, 20));
    EXPECT_EQ (wide.getSlider (1)->getBounds(), juce::Rectangle<int> (165, 55, 20, 20));
    EXPECT_EQ (wide.getInputMeter().getBounds(), page.getInputMeter().getBounds());
}

TEST (DriveSettings, TheMeterFollowsThePublishedLevelInsideItsStrip)
{
    DistortionModuleSettingComponent page (nullptr, "settingComponent_");
    std::atomic<float> level { 0.0f };
    page.updateMeter(); // no source yet: nothing happens
    page.setLevelSource (&level);
    // The frame is the level times ten, rounded and held in 0 to 10: 0.26 gives 2.6 and so 3, 2.0
    // stops at 10, and both -1.0 and NaN give 0.
    struct Case
    {
        float level;
        int frame;
    } cases[] = { { 0.0f, 0 }, { 0.5f, 5 }, { 1.0f, 10 }, { 2.0f, 10 }, { -1.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { 0.26f, 3 } };
    for (const auto& c : cases)
    {
        level.store (c.level);
        page.updateMeter();
        EXPECT_EQ (page.getInputMeter().getCurrentFrame(), c.frame) << c.level;
    }
}

TEST (DriveSettings, PressesOnThePageMoveThePanel)
{
    struct Panel : ModuleViewController
    {
        Panel() : ModuleViewController (nullptr, nullptr, "panel") { }
        void actionListenerCallback (const juce::String&) override { }
    } panel;
    DistortionModuleSettingComponent page (nullptr, "settingComponent_");
    panel.addAndMakeVisible (page);
    page.setBounds (panel.getLocalBounds());
    GuiTest::Recorder recorder;
    panel.addActionListener (&recorder);
    // The page covers the panel, so the press lands on the page, while the recorder listens to the
    // panel.
    EXPECT_EQ (GuiTest::dragAndRelease (page, { 40, 200 }, { 50, 200 }, recorder), GuiTest::panelMoveMessages);
}

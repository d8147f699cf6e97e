// The amp face template on the Lattora amps: every parameter has exactly
// one control named after it, inside the face; gestures write the module
// and become one undoable history entry; refreshing writes nothing.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Panels/AmpPanelViewController.h"
#include "Gui/Panels/PanelFactory.h"
#include "support/FileNamespace.h"

#include <set>

namespace FDEK_FILE_NAMESPACE
{
    // Builds the panel through the same factory call that serves other module ids, then narrows it
    // to the amp type. If the factory gave another type, the cast yields null, the local pointer
    // still owns that panel and deletes it on return, and the caller gets null to assert on.
    std::unique_ptr<AmpPanelViewController> makePanel (ModuleModel& module, int id)
    {
        auto panel = createViewController (&module, nullptr, id, nullptr);
        auto* amp = dynamic_cast<AmpPanelViewController*> (panel.get());
        if (amp == nullptr)
            return nullptr;
        // The cast succeeded, so ownership moves to the typed pointer. Without the release, both
        // pointers would own one panel and it would be deleted twice.
        panel.release();
        return std::unique_ptr<AmpPanelViewController> (amp);
    }

    // Takes a snapshot of the parameter values in index order, so a test can compare the whole
    // module before and after an action with a single vector comparison.
    std::vector<float> parametersOf (ModuleModel& module)
    {
        std::vector<float> values;
        for (int i = 0; i < module.getNumParameters(); ++i)
            values.push_back (module.getParameter (i));
        return values;
    }

TEST (AmpPanel, EveryParameterHasOneControlNamedAfterItInsideTheFace)
{
    for (int id : { 100, 101, 102 })
    {
        auto module = createModule (id);
        auto panel = makePanel (*module, id);
        ASSERT_NE (panel, nullptr) << id;
        EXPECT_EQ (panel->getBounds().getWidth(), 400);
        EXPECT_EQ (panel->getBounds().getHeight(), 244);

        // Which parameter each control drives, read from the controls themselves.
        std::multiset<int> covered;
        const auto face = panel->getLocalBounds();
        // Maps a control's name back to its parameter index. A name that matches no parameter
        // gives -1, which goes into the set like any index and is caught by the count of -1 below.
        auto indexOf = [&module] (const juce::String& key) {
            for (int i = 0; i < module->getNumParameters(); ++i)
                if (key == module->getParameterName (i))
                    return i;
            return -1;
        };
        std::vector<juce::Component*> controls { &panel->getPowerSwitch(), &panel->getOversamplingButton() };
        for (int k = 0; k < panel->getNumKnobs(); ++k)
            controls.push_back (panel->getKnob (k));
        // The set keeps duplicates, so two controls named after one parameter show up as a count
        // of 2, and a parameter without a control as 0.
        for (auto* control : controls)
        {
            covered.insert (indexOf (control->getName()));
            EXPECT_TRUE (face.contains (control->getBounds())) << control->getName();
        }
        // The three channel buttons share one parameter. They are checked one by one here but left
        // out of the set, where they would count as three controls.
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_NE (panel->getChannelButton (k), nullptr);
            EXPECT_EQ (indexOf (panel->getChannelButton (k)->getName()), AmpPanelViewController::channelParameter);
            EXPECT_TRUE (face.contains (panel->getChannelButton (k)->getBounds()));
        }
        // Stands for the whole group of channel buttons, so that the channel parameter also
        // reaches a count of exactly one.
        covered.insert (AmpPanelViewController::channelParameter);
        for (int i = 0; i < module->getNumParameters(); ++i)
            EXPECT_EQ (covered.count (i), 1u) << id << " parameter " << module->getParameterName (i);
        EXPECT_EQ (covered.count (-1), 0u);
        EXPECT_EQ (panel->getModuleId(), id);
        // Knobs return to the module's default.
        EXPECT_DOUBLE_EQ (panel->getKnob (0)->getDoubleClickReturnValue(), 0.5);
    }
}

TEST (AmpPanel, ChannelLampsReadTheNearestStepHalvesToEven)
{
    auto module = createModule (100);
    auto panel = makePanel (*module, 100);
    // The expected lamp is the value times 2, rounded, with halves going to the even step: 0.25
    // gives 0.5 and lights lamp 0, 0.26 gives 0.52 and lights lamp 1, and 0.75 gives 1.5 and
    // lights lamp 2. Rounding halves up would light lamp 1 at 0.25.
    struct Case
    {
        float value;
        int lit;
    } cases[] = { { 0.0f, 0 }, { 0.25f, 0 }, { 0.26f, 1 }, { 0.74f, 1 }, { 0.75f, 2 }, { 1.0f, 2 } };
    for (const auto& c : cases)
    {
        module->setParameter (1, c.value);
        panel->updateAllFromModel();
        // All three lamps are read each time, so a lamp left on from the previous case fails as
        // well.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (panel->getChannelButton (k)->getToggleState(), k == c.lit) << c.value << " lamp " << k;
    }
}

TEST (AmpPanel, ControlsWriteTheModuleAndReportOneHistoryMessage)
{
    auto module = createModule (100);
    auto panel = makePanel (*module, 100);
    // The floor and column ids set here come back in every message as oldFloorId and oldColumnId,
    // which is why the expected head below carries 0 and 2.
    panel->setFloorId (0);
    panel->setColumnId (2);
    GuiTest::Recorder recorder;
    panel->addActionListener (&recorder);
    const juce::String head = "ModuleViewController addHistory oldFloorId:0 oldColumnId:2 ParamChanged:";

    panel->getChannelButton (2)->triggerClick();
    // triggerClick posts the click as a message, so the module changes only once the message loop
    // has run.
    GuiTest::pump();
    EXPECT_FLOAT_EQ (module->getParameter (1), 1.0f);
    EXPECT_EQ (recorder.take(), std::vector<juce::String> { head + "RadioButtons paramName:Channel oldValue:0 curValue:2" });
    EXPECT_TRUE (panel->getChannelButton (2)->getToggleState());
    EXPECT_FALSE (panel->getChannelButton (0)->getToggleState());
    // The lit lamp again: nothing.
    panel->getChannelButton (2)->triggerClick();
    EXPECT_TRUE (recorder.take().empty());

    // Each row gives the chosen item id, the choice that was current when the menu opened, and the
    // parameter expected afterwards. Item ids are the choice plus one, because 0 means dismissed:
    // id 4 is choice 3, written as 3/3 = 1, and id 3 is choice 2, written as 2/3. The rows build
    // on each other, so their order matters.
    struct Case
    {
        int result, opened;
        float written;
        const char* message;
    } menu[] = {
        { 4, 0, 1.0f, "PopupMenuNumber paramName:Oversampling oldValue:0 curValue:3" },
        { 4, 3, 1.0f, nullptr }, // the ticked item again
        { 0, 3, 1.0f, nullptr }, // dismissed
        { 3, 3, 2.0f / 3.0f, "PopupMenuNumber paramName:Oversampling oldValue:3 curValue:2" },
    };
    for (const auto& c : menu)
    {
        // The result handler is called directly, so no popup has to be opened or clicked.
        panel->oversamplingMenuResult (c.result, c.opened);
        EXPECT_FLOAT_EQ (module->getParameter (7), c.written);
        const auto sent = recorder.take();
        if (c.message == nullptr)
            EXPECT_TRUE (sent.empty());
        else
            EXPECT_EQ (sent, std::vector<juce::String> { head + c.message });
    }
    // The menu ticks the current choice.
    int ticked = -1;
    const auto oversamplingMenu = panel->buildOversamplingMenu(); // the iterator keeps a reference
    for (juce::PopupMenu::MenuItemIterator it (oversamplingMenu); it.next();)
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID;
    // The last row left choice 2 selected, which is item id 3.
    EXPECT_EQ (ticked, 3);

    // A knob drag writes on every move and reports once, on release.
    auto* gain = panel->getKnob (0);
    gain->mouseDown (GuiTest::mouse (*gain, { 30, 36 }, GuiTest::left()));
    // The synchronous notification makes the module write happen inside the call, so the value can
    // be checked before the button is released.
    gain->setValue (0.6, juce::sendNotificationSync);
    gain->setValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (module->getParameter (2), 0.7f);
    gain->mouseUp (GuiTest::mouse (*gain, { 30, 36 }, GuiTest::none()));
    // The old value is the one from before the press, 0.5. The step through 0.6 leaves no message
    // of its own.
    EXPECT_EQ (recorder.take(), std::vector<juce::String> { head + "HalvexKnob paramName:Gain oldValue:0.50000 curValue:0.70000" });
}

TEST (AmpPanel, RefreshingFromTheModelWritesAndSendsNothing)
{
    auto module = createModule (100);
    auto panel = makePanel (*module, 100);
    GuiTest::Recorder recorder;
    panel->addActionListener (&recorder);
    module->setParameter (0, 0.0f);
    module->setParameter (4, 0.9f);
    module->setMacroIndex (4, 9);
    // The snapshot comes after the setup writes, so it sees only what the two refresh calls do.
    const auto before = parametersOf (*module);
    panel->updateAllFromModel();
    // Macro 9 is the one assigned to parameter 4, so this call does address that knob. The knob
    // must still show the module's 0.9 afterwards, not the 0.3 passed here.
    panel->updateMacroControlledFromModel (9, 0.3f);
    EXPECT_EQ (parametersOf (*module), before);
    EXPECT_TRUE (recorder.take().empty());
    EXPECT_FALSE (panel->getPowerSwitch().getToggleState());
    EXPECT_NEAR (panel->getKnob (2)->getValue(), 0.9, 1e-6);
    EXPECT_EQ (panel->getKnob (2)->macroIndex, 9);
}

TEST (AmpPanel, TheLiveOverlaySwitchSetsTheSceneAndThePowerWithoutHistory)
{
    auto module = createModule (100);
    auto panel = makePanel (*module, 100);
    GuiTest::Recorder recorder;
    panel->addActionListener (&recorder);
    // The power starts off, so that the overlay's switch has a visible change to make.
    module->setParameter (0, 0.0f);
    panel->updateAllFromModel();
    panel->showLiveSwitchEditor (2, false);
    EXPECT_TRUE (panel->getLiveSwitchEditor().isVisible());
    EXPECT_EQ (panel->getLiveSwitchEditor().getBounds(), panel->getLocalBounds());
    panel->getLiveSwitchEditor().getOnSwitchButton()->triggerClick();
    GuiTest::pump();
    // The 2 passed when the editor was shown is the index of the live switch that the button sets.
    // The same click also turns on the power parameter and its switch, yet reports no history.
    EXPECT_TRUE (module->getLiveSwitch (2));
    EXPECT_FLOAT_EQ (module->getParameter (0), 1.0f);
    EXPECT_TRUE (panel->getPowerSwitch().getToggleState());
    EXPECT_TRUE (recorder.take().empty());
}

TEST (AmpPanel, AKnobGestureOnTheFloorIsOneUndoEntryAndUndoMovesTheKnobBack)
{
    FloorGuiTest::RealRig rig;
    rig.floor.addModule (0, 100, &rig.controller);
    rig.controller.loadView();
    auto* panel = dynamic_cast<AmpPanelViewController*> (rig.view().getModuleView (0));
    ASSERT_NE (panel, nullptr);
    auto* gain = panel->getKnob (0);
    // The count before the gesture is also the index of the entry that the gesture adds.
    const int before = rig.history.getNumEntries();

    gain->mouseDown (GuiTest::mouse (*gain, { 30, 36 }, GuiTest::left()));
    gain->setValue (0.8);
    gain->mouseUp (GuiTest::mouse (*gain, { 30, 36 }, GuiTest::none()));
    // The pump delivers what the gesture posted before the history is counted.
    GuiTest::pump();
    ASSERT_EQ (rig.history.getNumEntries(), before + 1);
    EXPECT_EQ (rig.history.getEntry (before)->getTagName(), "ParamChanged");
    EXPECT_FLOAT_EQ (rig.floor.getModule (0, 0)->getParameter (2), 0.8f);

    // The history hands back the entry to revert and the replay applies it to the floor; both
    // steps are needed for the parameter to move.
    ASSERT_TRUE (rig.replay.undo (*rig.history.undo()));
    GuiTest::pump();
    EXPECT_FLOAT_EQ (rig.floor.getModule (0, 0)->getParameter (2), 0.5f);
    // The test makes no refresh call of its own, so the knob has to follow the undone parameter
    // through the controller.
    EXPECT_DOUBLE_EQ (gain->getValue(), 0.5);
}
}

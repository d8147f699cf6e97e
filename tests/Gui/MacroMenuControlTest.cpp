// The macro-assignable controls share one right-press rule: a right press
// opens the macro menu (the five-state button's also while disabled), a left
// press is the control's own and opens none.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnob.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    struct Case
    {
        const char* control;
        std::function<std::unique_ptr<juce::Component>()> make;
        bool offersWhileDisabled;
    };

    const Case cases[] = {
        { "knob", [] { return std::make_unique<HalvexKnobMI> ("Gain"); }, false },
        { "two-state button", [] { return std::make_unique<Halvex2StateButtonMI> ("OnBypass"); }, false },
        { "five-state button", [] { return std::make_unique<Halvex5StateButtonMI> ("Mode"); }, true },
    };

    // Presses the control and reports whether a menu window opened (and
    // closes it).
    bool pressOpensMenu (juce::Component& control, juce::ModifierKeys mods)
    {
        control.mouseDown (mouse (control, { 5, 5 }, mods));
        control.mouseUp (mouse (control, { 5, 5 }, mods));
        const bool opened = juce::PopupMenu::dismissAllActiveMenus();
        pump();
        return opened;
    }

    TEST (MacroMenuControl, ARightPressOpensTheMenuWhereTheControlOffersIt)
    {
        for (const auto& c : cases)
        {
            auto control = c.make();
            control->setBounds (0, 0, 40, 40);
            EXPECT_TRUE (pressOpensMenu (*control, right())) << c.control;
            EXPECT_FALSE (pressOpensMenu (*control, left())) << c.control;
            control->setEnabled (false);
            EXPECT_EQ (pressOpensMenu (*control, right()), c.offersWhileDisabled) << c.control;
        }
    }
}

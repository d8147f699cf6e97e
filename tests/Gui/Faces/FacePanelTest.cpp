// The face table against the catalogue: every face binds each parameter of
// its module to exactly one control named after it, inside its picture;
// refreshing writes and sends nothing; a gesture on each kind of control
// writes the value its rule gives and is one undoable history entry; the
// value rules as one table; and that every built kind has a face.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnob.h"
#include "Gui/Controls/XYPadComponent.h"
#include "Gui/Faces/FacePanel.h"
#include "Gui/Faces/Kinds/BitsKind.h"
#include "Gui/Faces/Kinds/CabinetListKind.h"
#include "Gui/Faces/Kinds/CogKind.h"
#include "Gui/Faces/Kinds/OptionsKind.h"
#include "Gui/Faces/Kinds/SettingsKind.h"
#include "Gui/Faces/Kinds/StepDisplayKind.h"
#include "Gui/Panels/DistortionModuleSettingComponent.h"
#include "Gui/Faces/Kinds/FileLoadKind.h"
#include "Gui/Faces/Kinds/IrFileKind.h"
#include "Gui/Faces/Kinds/PadKind.h"
#include "Gui/Faces/Kinds/StepperKind.h"
#include "Gui/Panels/ImpulseResponseWidgets.h"
#include "Gui/Panels/PanelFactory.h"
#include "Gui/Panels/PanelSliders.h"
#include "Gui/Faces/FaceTestSupport.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"
#include "Dsp/Base/TextParameterModel.h"
#include "support/FileNamespace.h"
#include "support/SpoolixFiles.h"

#include <map>
#include <set>

namespace FDEK_FILE_NAMESPACE
{
    using FaceTest::facePanel;
    using FaceTest::moduleOnFace;

    // Returns the position of the first parameter whose name equals the key. A null key ends the
    // loop before its first pass, so it gives -1 just like an unknown name. The callers that check
    // the result read a negative number as "no such parameter".
    int indexOf (ModuleModel& module, const char* key)
    {
        for (int i = 0; key != nullptr && i < module.getNumParameters(); ++i)
            if (juce::String (module.getParameterName (i)) == key)
                return i;
        return -1;
    }

    // Takes a copy of the values in index order, so two calls can be compared as whole vectors,
    // and one entry can be looked up later by its parameter index, as the undo check does with its
    // values from before the gesture.
    std::vector<float> parametersOf (ModuleModel& module)
    {
        std::vector<float> values;
        for (int i = 0; i < module.getNumParameters(); ++i)
            values.push_back (module.getParameter (i));
        return values;
    }

    // A module that stores no texts gives an empty array, so a before-and-after comparison holds
    // for it without a special case.
    juce::StringArray textsOf (ModuleModel& module)
    {
        juce::StringArray texts;
        if (auto* t = dynamic_cast<TextParameterModel*> (&module))
            for (int i = 0; i < t->getNumTexts(); ++i)
                texts.add (t->getText (i));
        return texts;
    }

    // Accepts the text index of whatever control is at hand: a negative index, or a module that
    // stores no texts, gives an empty string. The upper end isn't checked here, so an index of
    // zero or more has to come from a lookup on the same module.
    juce::String textOf (ModuleModel& module, int index)
    {
        auto* t = dynamic_cast<TextParameterModel*> (&module);
        return t != nullptr && index >= 0 ? t->getText (index) : juce::String();
    }

    // Brings a table box into the rectangle type of the widgets and pictures, so the tests can use
    // contains and equality on it.
    juce::Rectangle<int> rect (const Faces::Box& b) { return { b.x, b.y, b.width, b.height }; }

    // The options of the kinds that name further pictures of a control.
    const char* const pictureOptions[] = { "upPicture", "downPicture", "browsePicture", "angled", "di", "framePicture" };

    // The parameters a face lists as having no control, by key.
    std::map<juce::String, juce::String> withoutControl (const Faces::FaceRow& face)
    {
        // The list is a run of "key: reason" entries parted by semicolons. "A: drawn only; B:
        // fixed" gives A with "drawn only" and B with "fixed". An entry without a colon becomes a
        // key with an empty reason, which the first test reports. Blank entries, such as one after
        // a closing semicolon, are skipped, and a key listed twice keeps its last reason.
        std::map<juce::String, juce::String> out;
        for (auto entry : juce::StringArray::fromTokens (face.noControl != nullptr ? face.noControl : "", ";", ""))
            if (entry.trim().isNotEmpty())
                out[entry.upToFirstOccurrenceOf (":", false, false).trim()] =
                    entry.fromFirstOccurrenceOf (":", false, false).trim();
        return out;
    }

    // What a control shows, read from its widget: a knob its value, a switch
    // or lamp whether it is lit; nothing for the cog.
    ::testing::AssertionResult showsModel (FaceControl& control, ModuleModel& module)
    {
        // The widget's type is tried before the kind's name, so whatever is built on a slider is
        // compared as a number. A kind that has no branch below passes unchecked, so a new kind
        // needs its own branch here before the refresh and undo tests can say anything about it.
        const auto& row = control.getRow();
        // A control that drives no parameter has no value to compare and passes.
        if (control.getParameter() < 0)
            return ::testing::AssertionSuccess();
        const float value = module.getParameter (control.getParameter());
        const juce::String kind (row.kind);
        if (auto* slider = dynamic_cast<juce::Slider*> (control.getComponent()))
        {
            // A step knob shows the step nearest the value.
            const double interval = slider->getInterval();
            // With an interval of 0.25 a value of 0.3 gives 1.2, rounded to 1, so the knob must
            // stand at 0.25. The cap matters where the interval doesn't divide 1 evenly: at 0.35 a
            // value of 1 rounds to 3 intervals, which is 1.05, and is held at 1. An interval of 0
            // means a continuous slider, which shows the value itself.
            const double shown = interval > 0.0 ? juce::jmin (1.0, juce::roundToInt (value / interval) * interval) : (double) value;
            // The model holds floats and the slider doubles, so a small tolerance stands in for
            // equality.
            if (std::abs (slider->getValue() - shown) > 1e-5)
                return ::testing::AssertionFailure() << row.parameter << " shows " << slider->getValue() << " for " << value;
        }
        else if (kind == "lamp")
        {
            const int steps = FaceValueRules::stepsOf (module, control.getParameter(), 1);
            // Halves go to the even step. With 2 steps a value of 0.25 gives 0.5 and lights lamp
            // 0, while 0.75 gives 1.5 and lights lamp 2. The lamp of any other step must be dark,
            // so the check covers unlit lamps as well.
            const bool lit = ModuleXml::roundHalfEven ((double) (value * (float) steps)) == row.step;
            if (dynamic_cast<juce::Button*> (control.getComponent())->getToggleState() != lit)
                return ::testing::AssertionFailure() << "lamp " << row.step << " of " << value;
        }
        else if (kind == "bits")
        {
            // The value is first turned into a whole step, then toggle b is compared with bit b of
            // that step. Step 5 is binary 101, so toggles 0 and 2 must be lit and toggle 1 dark.
            const int step = ModuleXml::roundHalfEven ((double) (value * (float) FaceValueRules::stepsOf (module, control.getParameter(), 1)));
            const auto toggles = BitToggles::of (control);
            for (size_t b = 0; b < toggles.size(); ++b)
                if (toggles[b]->getToggleState() != ((step >> b) & 1))
                    return ::testing::AssertionFailure() << "toggle " << b << " of step " << step;
        }
        else if (kind == "switch")
        {
            // A value of exactly 0.5 counts as off. The switch gesture below uses the same
            // threshold to decide which way a click goes.
            if (dynamic_cast<juce::Button*> (control.getComponent())->getToggleState() != (value > 0.5f))
                return ::testing::AssertionFailure() << row.parameter << " switch for " << value;
        }
        else if (kind == "settings")
        {
            // The page: its two knobs and the lit radio button.
            auto* page = SettingsPage::of (control);
            // The page hands out its knobs by number, so the order here has to match: knob 0 goes
            // with the row's "input" option and knob 1 with its "mix" option.
            const int sliders[] = { indexOf (module, FaceOptions::text (row, "input").toRawUTF8()),
                                    indexOf (module, FaceOptions::text (row, "mix").toRawUTF8()) };
            for (int i = 0; i < 2; ++i)
                if (std::abs (page->getSlider (i)->getValue() - module.getParameter (sliders[i])) > 1e-5)
                    return ::testing::AssertionFailure() << "page knob " << i << " shows " << page->getSlider (i)->getValue();
            // Four radio buttons stand for the choices 0 to 3 at the values 0, 1/3, 2/3 and 1. A
            // value of 0.5 gives 1.5, which rounds to the even 2, so button 2 must be lit and the
            // other three dark.
            for (int k = 0; k < 4; ++k)
                if (page->getButton (k)->getToggleState() != (ModuleXml::roundHalfEven (value * 3.0) == k))
                    return ::testing::AssertionFailure() << "radio " << k << " for " << value;
        }
        return ::testing::AssertionSuccess();
    }

    // Works in two passes for each face. The first tallies the rows of the table against a fresh
    // module, the second builds the panel and compares its widgets with the same rows. An ASSERT
    // ends the whole test at that face and is used where the following lines couldn't run; an
    // EXPECT goes on, so one run can report several faults.
    TEST (Faces, EachParameterHasOneControlNamedAfterItInsideTheFacePicture)
    {
        // With an empty table the loop below would run no checks and the test would pass without
        // having looked at anything.
        ASSERT_FALSE (Faces::all().empty());
        std::set<int> ids;
        for (const auto* face : Faces::all())
        {
            SCOPED_TRACE (face->moduleId);
            EXPECT_TRUE (ids.insert (face->moduleId).second) << "two faces for one id";
            // Checked before createModule, since the rest of the pass works on the module made
            // from this id.
            ASSERT_TRUE (ModuleCatalogue::isBuilt (face->moduleId));
            auto module = createModule (face->moduleId);
            const auto background = HalvexArtwork::get (face->background);
            // The picture's size is the frame that the rows' boxes are measured against below, so
            // without a valid picture those checks would mean nothing.
            ASSERT_TRUE (background.isValid()) << face->background;
            const auto picture = background.getBounds();

            // Tallies by index. Reading an index that no row has touched creates a zero, so a
            // forgotten parameter shows up as 0 in the sums further down. Parameters and texts
            // have separate maps because both number from 0 and would otherwise be mixed up.
            std::map<int, int> controlsOf, textControlsOf;
            // A multiset keeps duplicates, so two rows that take the same step can be told apart
            // from one.
            std::map<int, std::multiset<int>> stepsOf; // grouped kinds: the steps their rows take
            for (int i = 0; i < face->numControls; ++i)
            {
                const auto& row = face->controls[i];
                SCOPED_TRACE (juce::String (row.kind) + " " + juce::String (row.parameter));
                const auto* kind = FaceKinds::find (row.kind);
                ASSERT_NE (kind, nullptr) << "unknown kind";
                EXPECT_FALSE (row.bounds.isEmpty());
                EXPECT_TRUE (picture.contains (rect (row.bounds))) << rect (row.bounds).toString();
                // A kind without a create function makes no control, so a parameter named on such
                // a row would look bound in the table while nothing on the face could change it.
                if (kind->create == nullptr)
                {
                    EXPECT_EQ (row.parameter, nullptr);
                    continue;
                }
                // Every picture the row names, by its own column or an option.
                if (row.picture != nullptr)
                {
                    const auto pictureName = Faces::pictureFor (*face, row.picture);
                    EXPECT_TRUE (HalvexArtwork::get (juce::String (pictureName)).isValid()) << pictureName;
                }
                for (const auto* option : pictureOptions)
                    if (FaceOptions::has (row, option))
                    {
                        const auto pictureName = Faces::pictureFor (*face, FaceOptions::text (row, option).toRawUTF8());
                        EXPECT_TRUE (HalvexArtwork::get (juce::String (pictureName)).isValid()) << pictureName;
                    }
                // A row shown or enabled by a rule names a switch of its
                // module ("Key") or one of its texts ("Key=Text").
                for (const char* rule : { "when", "unless", "enabledWhen", "enabledUnless" })
                    if (FaceOptions::has (row, rule))
                    {
                        const auto condition = FaceOptions::text (row, rule);
                        const auto key = FaceRules::keyOf (condition);
                        // A condition on a text is only checked for the text's name; the value
                        // it's compared with isn't looked at. It has to leave the loop here,
                        // because the check below looks its key up among the parameters.
                        if (FaceRules::readsText (condition))
                        {
                            EXPECT_GE (FaceKinds::textIndex (*module, key.toRawUTF8()), 0) << rule << " names no text";
                            continue;
                        }
                        const auto* ruleSpec = module->getParameterSpec (indexOf (*module, key.toRawUTF8()));
                        ASSERT_NE (ruleSpec, nullptr) << rule << " names no parameter";
                        EXPECT_EQ (ruleSpec->kind, ParameterKind::toggle) << rule;
                    }
                if (kind->binds == FaceKind::Binds::nothing)
                    continue;
                // Text rows are counted on their own and leave the loop here, as the lookups below
                // search the parameters.
                if (kind->binds == FaceKind::Binds::text)
                {
                    const int t = FaceKinds::textIndex (*module, row.parameter);
                    ASSERT_GE (t, 0) << "no such text";
                    ++textControlsOf[t];
                    continue;
                }
                if (row.parameter == nullptr)
                    continue; // a widget that drives none (the options gear): on the panel below
                const int p = indexOf (*module, row.parameter);
                ASSERT_GE (p, 0) << "no such parameter";
                // An options menu item is drawn by the menu; every other
                // parameter's control by its picture.
                if (std::string (row.kind) != "option")
                {
                    const auto pictureName = Faces::pictureFor (*face, row.picture);
                    EXPECT_TRUE (HalvexArtwork::get (juce::String (pictureName)).isValid()) << pictureName;
                }
                const auto* spec = module->getParameterSpec (p);
                // Several rows share one parameter in a grouped kind, so counting rows would
                // report too many controls. Their steps are gathered instead, and the whole group
                // counts as one control in the sum below.
                if (kind->grouped)
                {
                    ASSERT_NE (spec, nullptr);
                    EXPECT_EQ (spec->kind, ParameterKind::choice);
                    EXPECT_GE (row.step, 0);
                    // The highest step is itself a valid choice: a spec with 2 steps has the
                    // choices 0, 1 and 2.
                    EXPECT_LE (row.step, spec->steps);
                    stepsOf[p].insert (row.step);
                }
                else
                {
                    ++controlsOf[p];
                    // A legend the face prints is the label the module gives its
                    // parameter (a control drawn without one, a picture switch
                    // or a value display, prints none).
                    if (spec != nullptr && spec->label != nullptr && row.legend != nullptr
                        && std::string (row.kind) != "cog")
                        EXPECT_STREQ (row.legend, spec->label);
                }
                // The further parameters the control drives (the settings page's
                // knobs, a pad's vertical axis).
                for (const auto& key : FaceKinds::parametersOf (row))
                    if (key != row.parameter)
                    {
                        // The row's own parameter was counted just above and is skipped by the
                        // condition. Without that it would reach 2 whenever the list of keys
                        // includes it.
                        const int q = indexOf (*module, key.toRawUTF8());
                        ASSERT_GE (q, 0) << key;
                        ++controlsOf[q];
                    }
            }

            // A group takes every step of its choice once: N lamps for N channels.
            for (const auto& [p, steps] : stepsOf)
            {
                // A choice with 2 steps needs 3 rows, for the steps 0, 1 and 2. The total and the
                // single counts work together: the loop finds a missing or doubled step, and the
                // total also catches a row whose step lies outside the range the loop visits.
                const int n = module->getParameterSpec (p)->steps + 1;
                EXPECT_EQ ((int) steps.size(), n) << module->getParameterName (p);
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ (steps.count (k), 1u) << module->getParameterName (p) << " step " << k;
            }

            const auto listed = withoutControl (*face);
            for (const auto& [key, reason] : listed)
            {
                // A key has to exist as a parameter or as a text, so an entry left behind after a
                // rename or removal is reported.
                EXPECT_TRUE (indexOf (*module, key.toRawUTF8()) >= 0 || FaceKinds::textIndex (*module, key.toRawUTF8()) >= 0)
                    << key;
                EXPECT_TRUE (reason.isNotEmpty()) << key << " is listed without its reason";
            }
            for (int p = 0; p < module->getNumParameters(); ++p)
            {
                // The three sources must add up to exactly 1. A sum of 0 is a parameter that the
                // face neither shows nor lists; 2 is one with two controls, or one that has a
                // control and is still listed as having none. A group adds 1 however many rows it
                // has.
                const int count = controlsOf[p] + (stepsOf.count (p) ? 1 : 0) + (listed.count (module->getParameterName (p)) ? 1 : 0);
                EXPECT_EQ (count, 1) << module->getParameterName (p);
            }
            // Every text the module stores (a cabinet's name, a file's path) too.
            if (auto* texts = dynamic_cast<TextParameterModel*> (module.get()))
                for (int t = 0; t < texts->getNumTexts(); ++t)
                {
                    const auto key = texts->getTextName (t);
                    // The same sum as for the parameters, without the group term, since texts have
                    // no grouped rows.
                    EXPECT_EQ (textControlsOf[t] + (listed.count (key) ? 1 : 0), 1) << key;
                }

            // The panel built from the face: its picture's size, each control named
            // after its parameter, where its row puts it.
            auto panel = facePanel (*module, face->moduleId);
            ASSERT_NE (panel, nullptr);
            // Also fixes the panel's scale: row boxes are in pixels of the background picture, so
            // they can be compared with widget positions directly only while the two sizes agree.
            EXPECT_EQ (panel->getLocalBounds(), picture);
            EXPECT_EQ (panel->getModuleId(), face->moduleId);
            for (int c = 0; c < panel->getNumControls(); ++c)
            {
                auto& control = panel->getControl (c);
                auto* widget = control.getComponent();
                if (widget == nullptr)
                {
                    // An item another control's widget reaches (a menu item of the
                    // options gear) stands where that widget stands.
                    bool reached = false;
                    // Looks for a widget whose bounds equal this row's box exactly. An item row
                    // therefore has to carry the same box as the gear that opens its menu; a box
                    // that is off by a pixel fails here.
                    for (int o = 0; o < panel->getNumControls(); ++o)
                        if (auto* other = panel->getControl (o).getComponent())
                            reached = reached || other->getBounds() == rect (control.getRow().bounds);
                    EXPECT_TRUE (reached) << control.getRow().kind << " " << control.getRow().parameter;
                    continue;
                }
                const auto* key = control.getRow().parameter;
                // A row without a parameter must supply its widget's name through the "name"
                // option, as the next check accepts no empty name.
                EXPECT_EQ (widget->getName(), key != nullptr ? juce::String (key) : FaceOptions::text (control.getRow(), "name"));
                EXPECT_TRUE (widget->getName().isNotEmpty());
                // On the face, or on a layer over it (the settings overlay), in face pixels.
                EXPECT_TRUE (panel->isParentOf (widget));
                // A widget on a layer has bounds relative to that layer. They are converted to the
                // panel's coordinates first, so the comparison holds whichever parent the widget
                // has.
                EXPECT_EQ (panel->getLocalArea (widget->getParentComponent(), widget->getBounds()),
                           rect (control.getRow().bounds));
                if (auto* knob = dynamic_cast<juce::Slider*> (widget))
                {
                    // A double click goes to the row's "reset" value where it has one and
                    // otherwise to the module's default for that parameter.
                    EXPECT_DOUBLE_EQ (knob->getDoubleClickReturnValue(),
                                      FaceOptions::number (control.getRow(), "reset",
                                                           module->getDefaultValue (control.getParameter())));
                    // With the wheel off, scrolling while the pointer is over a knob leaves its
                    // value alone.
                    EXPECT_FALSE (knob->isScrollWheelEnabled());
                }
            }
        }
    }

    // The recorder listens before any value is set, so a message sent at any moment up to the
    // check is caught, not just one sent by the refresh itself.
    TEST (Faces, RefreshingFromTheModelWritesNothingAndSendsNothing)
    {
        for (const auto* face : Faces::all())
        {
            SCOPED_TRACE (face->moduleId);
            auto [module, panel] = moduleOnFace (face->moduleId);
            ASSERT_NE (panel, nullptr);
            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            // Values away from the defaults, and macros on every other parameter.
            for (int p = 0; p < module->getNumParameters(); ++p)
            {
                // The two values lie on either side of 0.5, so switches are seen both off and on.
                // They also fall between steps: with 2 steps 0.3 belongs to step 1, and a refresh
                // that wrote its rounded position back would turn it into 0.5 and fail the
                // comparison.
                module->setParameter (p, p % 2 == 0 ? 0.3f : 0.7f);
                module->setMacroIndex (p, p % 2 == 0 ? 9 : 0);
            }
            // Read back after the setting loop, so the comparison is with what the module really
            // holds and not with the numbers passed in.
            const auto before = parametersOf (*module);
            const auto textsBefore = textsOf (*module);
            panel->updateAllFromModel();
            // Macro 9 is the one given to the even parameters, and 0.3 is the value they already
            // have. The widgets must therefore still agree with the model when showsModel looks at
            // them below.
            panel->updateMacroControlledFromModel (9, 0.3f);
            EXPECT_EQ (parametersOf (*module), before);
            EXPECT_EQ (textsOf (*module), textsBefore);
            EXPECT_TRUE (recorder.take().empty());
            for (int c = 0; c < panel->getNumControls(); ++c)
            {
                auto& control = panel->getControl (c);
                EXPECT_TRUE (showsModel (control, *module));
                if (control.getParameter() < 0)
                    continue;
                const int macro = module->getMacroIndex (control.getParameter());
                // The macro number lives in three unrelated widget classes, so each is tried by
                // its type. A widget of another class carries none that could be compared and goes
                // by unchecked.
                if (auto* knob = dynamic_cast<HalvexKnobMI*> (control.getComponent()))
                    EXPECT_EQ (knob->macroIndex, macro);
                if (auto* button = dynamic_cast<Halvex2StateButtonMI*> (control.getComponent()))
                    EXPECT_EQ (button->macroIndex, macro);
                if (auto* fader = dynamic_cast<HalvexVerticalSliderMI*> (control.getComponent()))
                    EXPECT_EQ (fader->macroIndex, macro);
            }
        }
    }

    // A press and a release inside a button, as the mouse makes them.
    void click (juce::Button& b)
    {
        // juce::Button makes its mouse methods protected while Component has them public. The cast
        // gets past that, and the calls still reach the button's own code because the methods are
        // virtual.
        static_cast<juce::Component&> (b).mouseDown (GuiTest::mouse (b, { 5, 5 }, GuiTest::left()));
        static_cast<juce::Component&> (b).mouseUp (GuiTest::mouse (b, { 5, 5 }, GuiTest::none()));
    }

    // What a gesture wrote: parameters with their values, or a text.
    struct Written
    {
        juce::String message; // the control message it must produce
        std::vector<std::pair<int, float>> values;
        // A negative index says that the gesture wrote parameters only; the caller then skips its
        // two text comparisons.
        int text = -1;
        juce::String newText;
    };

    // A press, a drag by (dx, dy) and a release on the thumb of a pad, as the
    // mouse makes them; the pad's listener runs asynchronously.
    void dragPad (XYPadComponent& pad, int dx, int dy)
    {
        // The thumb is read at the moment of the press, so the drag is relative to where the last
        // value left it. The release stands at the end point of the drag and so adds no movement
        // of its own.
        const auto at = pad.getThumbRectangle().getCentre().toFloat();
        pad.mouseDown (GuiTest::mouse (pad, at, GuiTest::left()));
        pad.mouseDrag (GuiTest::mouse (pad, at + juce::Point<float> ((float) dx, (float) dy), GuiTest::left(), 1, true, at));
        pad.mouseUp (GuiTest::mouse (pad, at + juce::Point<float> ((float) dx, (float) dy), GuiTest::none()));
    }

    // A WAV the gestures load (a short response, a short file to play).
    juce::File gestureWav()
    {
        // Being static, the file is written on the first call and shared by later ones. Its
        // content is a single impulse: 0.9 in frame 0 and silence after it.
        static const auto file = SpoolixFiles::writeWav ("faceGesture.wav", 48000.0, 2, 64,
                                                         [] (int frame, int) { return frame == 0 ? 0.9f : 0.0f; });
        return file;
    }

    // A gesture on a control as a player makes it.
    Written gesture (FacePanel& panel, FaceControl& control, ModuleModel& module)
    {
        // Picks a branch by the row's kind, performs the gesture, and returns what the model and
        // the history should hold afterwards. Most expectations are worked out from the old value
        // by the rule of the kind, not read back from the module, so a wrong write can't confirm
        // itself. The caller does the comparing.
        const auto& row = control.getRow();
        const juce::String kind (row.kind), key (row.parameter);
        const int p = control.getParameter();
        // Has to be read before the gesture, as it decides the direction of the change and appears
        // as the old value in the expected message.
        const float old = p >= 0 ? module.getParameter (p) : 0.0f;
        Written w;
        // A turn pressed, passing 0.45 (written at once too) to its end, released.
        auto turn = [&] (juce::Slider& slider, const char* type) {
            // The target lies on the far side of 0.5, so it differs from the old value whatever
            // that was: 0.3 goes to 0.8, and 0.5 itself goes to 0.2.
            const float written = old < 0.5f ? 0.8f : 0.2f;
            slider.mouseDown (GuiTest::mouse (slider, { 5, 5 }, GuiTest::left()));
            slider.setValue (0.45, juce::sendNotificationSync);
            slider.setValue (written, juce::sendNotificationSync);
            slider.mouseUp (GuiTest::mouse (slider, { 5, 5 }, GuiTest::none()));
            w.values = { { p, written } };
            // The message names the value from before the press and the final one. The 0.45 passed
            // on the way must not appear, neither as the old value nor as an entry of its own.
            w.message = ControlMessage::change (type, key, ControlMessage::number (old), ControlMessage::number (written));
            return w;
        };
        if (kind == "knob")
            return turn (dynamic_cast<HalvexKnob&> (*control.getComponent()), "HalvexKnob");
        if (kind == "slider" || kind == "fader")
        {
            auto& slider = dynamic_cast<HalvexLinearSlider&> (*control.getComponent());
            // Both slider shapes share a base class but report differently. The horizontal one is
            // told apart by its type, not by the kind's name, and writes its numbers with
            // formatContinuous; the other takes the common path of the knobs.
            if (dynamic_cast<HalvexHorizontalSlider*> (&slider) != nullptr)
            {
                const float written = old < 0.5f ? 0.75f : 0.25f;
                slider.mouseDown (GuiTest::mouse (slider, { 5, 5 }, GuiTest::left()));
                slider.setValue (written, juce::sendNotificationSync);
                slider.mouseUp (GuiTest::mouse (slider, { 5, 5 }, GuiTest::none()));
                w.values = { { p, written } };
                w.message = ControlMessage::change ("HalvexHorizontalSlider", key, ModuleXml::formatContinuous (old),
                                                    ModuleXml::formatContinuous (written));
                return w;
            }
            return turn (slider, "HalvexVerticalSlider");
        }
        if (kind == "switch")
        {
            click (dynamic_cast<juce::Button&> (*control.getComponent()));
            // A click flips the side of 0.5 the value is on and always writes a full 0 or 1: 0.7
            // becomes 0, and 0.5, which counts as off, becomes 1.
            const float written = old > 0.5f ? 0.0f : 1.0f;
            w.values = { { p, written } };
            w.message = ControlMessage::change ("Halvex2StateButton", key, ControlMessage::boolean (old > 0.5f),
                                                ControlMessage::boolean (written > 0.5f));
            return w;
        }
        if (kind == "lamp")
        {
            const int steps = FaceValueRules::stepsOf (module, p, 1);
            click (dynamic_cast<juce::Button&> (*control.getComponent()));
            // A lamp writes its own step as a fraction of the range, so step 1 of 2 writes 0.5.
            // The message carries the whole step numbers instead, with the old one found by
            // rounding: 0.3 of 2 steps is reported as step 1.
            w.values = { { p, (float) row.step / (float) steps } };
            w.message = "RadioButtons paramName:" + key + " oldValue:" + juce::String (ModuleXml::roundHalfEven (old * steps))
                        + " curValue:" + juce::String (row.step);
            return w;
        }
        if (kind == "cog")
        {
            const int current = CogMenu::currentChoice (control);
            const int chosen = current == 2 ? 3 : 2; // a choice other than the ticked one
            // Menu items are numbered from 1, since a JUCE popup menu answers 0 when it's
            // dismissed. Choice 2 is therefore item 3, and it writes 2/3.
            CogMenu::choose (control, chosen + 1, current);
            w.values = { { p, (float) chosen / 3.0f } };
            w.message = "PopupMenuNumber paramName:" + key + " oldValue:" + juce::String (current)
                        + " curValue:" + juce::String (chosen);
            return w;
        }
        if (kind == "bits")
        {
            // The first toggle flips the lowest bit of the step.
            const int steps = FaceValueRules::stepsOf (module, control.getParameter(), 1);
            // Flipping the lowest bit moves between the two neighbours of a pair: step 2 becomes 3
            // and step 3 becomes 2. The other bits stay as they are, so only the first toggle
            // changes.
            const int from = ModuleXml::roundHalfEven (old * steps), to = from ^ 1;
            click (*BitToggles::of (control).front());
            w.values = { { p, (float) to / (float) steps } };
            w.message = "RadioButtons paramName:" + key + " oldValue:" + juce::String (from) + " curValue:" + juce::String (to);
            return w;
        }
        if (kind == "stepper")
        {
            const int steps = FaceValueRules::stepsOf (module, p, 1);
            const int oldStep = FaceValueRules::stepOf (old, steps);
            // The forward arrow wraps around: with 3 steps it goes from 1 to 2, and from 3 back to
            // 0.
            const int newStep = oldStep >= steps ? 0 : oldStep + 1;
            click (*Steppers::arrowOf (control, 1));
            w.values = { { p, FaceValueRules::stepValue (newStep, steps) } };
            w.message = FaceTexts::stepChange (FaceTexts::popupMenuNumberWord, key, oldStep, newStep);
            return w;
        }
        if (kind == "pad")
        {
            auto& pad = *PadControls::padOf (control);
            const int y = indexOf (module, FaceOptions::text (row, "y").toRawUTF8());
            const float oldY = module.getParameter (y);
            // Towards the middle from wherever the thumb stands.
            const int dx = pad.getThumbPosition().x < pad.getThumbArea().getCentreX() ? 20 : -20;
            // Moving towards the middle leaves the thumb room to travel on both axes. A fixed
            // direction could push a thumb that already stands at an edge against it, and the
            // value would then stay where it was.
            const int dy = pad.getThumbPosition().y < pad.getThumbArea().getCentreY() ? 20 : -20;
            dragPad (pad, dx, dy);
            // Until the listener has run, the module still has the old values. The messages are
            // pumped until both axes agree with the pad; only then can the caller's checks see the
            // result.
            EXPECT_TRUE (GuiTest::pumpUntil ([&] {
                return module.getParameter (p) == pad.getValueX() && module.getParameter (y) == pad.getValueY();
            })) << "the pad's listener wrote its values";
            // The pad owns the conversion from pixels to values, so its own figures serve as the
            // expectation. The two checks that follow are what proves that the drag moved anything
            // at all.
            w.values = { { p, pad.getValueX() }, { y, pad.getValueY() } };
            EXPECT_NE (pad.getValueX(), old);
            EXPECT_NE (pad.getValueY(), oldY);
            // Both axes go into one message, so a single undo step brings back the pair.
            w.message = "XYPadComponent paramName1:" + key + " oldValueX:" + ControlMessage::number (old) + " curValueX:"
                        + ControlMessage::number (pad.getValueX()) + " paramName2:" + module.getParameterName (y)
                        + " oldValueY:" + ControlMessage::number (oldY) + " curValueY:" + ControlMessage::number (pad.getValueY());
            return w;
        }
        if (kind == "stepDisplay")
        {
            // A step up, or down from the top.
            const int steps = FaceValueRules::stepsOf (module, control.getParameter(), 1);
            // With 4 steps, step 2 goes up to 3 and step 4 goes down to 3, which is written as
            // 0.75. The direction also picks the button: the flag passed to it is true when the
            // step rises.
            const int i = FaceValueRules::stepOf (old, steps), j = i < steps ? i + 1 : i - 1;
            click (*StepDisplay::button (control, j > i));
            w.values = { { p, (float) j / (float) steps } };
            // The message uses the knob's word, but its numbers are whole steps and not values
            // between 0 and 1.
            w.message = ControlMessage::change ("HalvexKnob", key, ControlMessage::number ((double) i),
                                                ControlMessage::number ((double) j));
            return w;
        }
        // The kinds handled so far have all returned with a text index of -1. The settings and
        // option kinds further down pass through here too, and they need a control without a text
        // to give a negative index, or the caller would go on to compare texts.
        w.text = control.getTextIndex();
        const auto oldText = textOf (module, w.text);
        if (kind == "cabinetList")
        {
            // The next arrow: the first cabinet of the library (the sandbox's one).
            click (*CabinetLists::arrowOf (control, 1));
            // The expected name is taken from the list itself, so the test doesn't depend on what
            // the cabinet is called.
            w.newText = CabinetLists::listOf (control)->getItemText (0);
            w.message = FaceTexts::textChange (CabinetLists::word, key, oldText, w.newText);
            return w;
        }
        if (kind == "irFile")
        {
            // A file the browser answers with, for the slot's tag.
            const auto file = gestureWav();
            // Feeds in the message the browser would send, so no dialog has to open. The tag made
            // from the text index ties the answer to this slot.
            IrFiles::answer (control, "HalvexFileBrowser okButtonClicked " + IrFiles::tagOf (w.text) + " openFile path:"
                                          + file.getFullPathName());
            // The module keeps the path in its stored form, not the full path that the browser
            // reports, so both the text and the message are compared in that form. The message
            // also names the file's folder, in escaped form.
            w.newText = Platform::toStoredPath (file);
            w.message = FaceTexts::textChange (IrFiles::word, key, oldText, w.newText) + " setLastFolder path:"
                        + ActionMessage::escape (Platform::toStoredPath (file.getParentDirectory()));
            return w;
        }
        if (kind == "fileLoad")
        {
            const auto file = gestureWav();
            // As for a response file, but the answer carries no slot tag.
            FileLoads::answer (control, "HalvexFileBrowser okButtonClicked openFile path:" + file.getFullPathName());
            w.newText = Platform::toStoredPath (file);
            w.message = FaceTexts::textChange (FileLoads::word, key, oldText, w.newText) + " setLastFolder path:"
                        + ActionMessage::escape (Platform::toStoredPath (file.getParentDirectory()));
            return w;
        }
        if (kind == "settings")
        {
            // Open the page with the gear, pick a radio button that is not lit, close it.
            auto* page = SettingsPage::of (control);
            click (dynamic_cast<juce::Button&> (*control.getComponent()));
            const int current = ModuleXml::roundHalfEven (old * 3.0);
            // Choice 3 is picked unless it's already lit, in which case choice 1 is, so the click
            // always changes something. Buttons 0 to 3 are the choices, and button 4 closes the
            // page.
            const int chosen = current == 3 ? 1 : 3;
            click (*page->getButton (chosen));
            click (*page->getButton (4));
            w.values = { { p, (float) chosen / 3.0f } };
            // The page reports its choice in the same form as the cog's menu: whole choice
            // numbers, with the old one taken from before the page was opened.
            w.message = "PopupMenuNumber paramName:" + key + " oldValue:" + juce::String (current)
                        + " curValue:" + juce::String (chosen);
            return w;
        }
        if (kind == "option")
        {
            // The options gear's menu, its item for this row chosen.
            for (int c = 0; c < panel.getNumControls(); ++c)
                if (juce::String (panel.getControl (c).getRow().kind) == "options")
                {
                    auto& options = panel.getControl (c);
                    // The item's number is known only from the opened menu, so it's found by the
                    // row's legend, and the states noted at opening are handed back with the
                    // choice. If no item bears the legend, nothing is chosen and the caller's
                    // value check fails.
                    const auto opened = OptionsMenu::open (options);
                    for (const auto& entry : GuiTest::entries (opened.menu))
                        if (entry.text == row.legend)
                            OptionsMenu::choose (options, entry.id, opened.states);
                }
            const float written = old > 0.5f ? 0.0f : 1.0f;
            w.values = { { p, written } };
            w.message = "PopupMenuBool paramName:" + key + " oldValue:" + ControlMessage::boolean (old > 0.5f)
                        + " curValue:" + ControlMessage::boolean (written > 0.5f);
            return w;
        }
        // Makes the test fail for a new kind that writes history until it has a gesture here;
        // otherwise it could pass untried.
        ADD_FAILURE() << "no gesture for the kind " << kind << ": add one here";
        return {};
    }

    // The kinds whose gestures go into the history.
    bool makesHistory (const FaceKind& kind) { return kind.create != nullptr && kind.messageWord != nullptr; }

    // Runs on a full rig, because the history entry is made by the controller and undone by the
    // replay, neither of which a lone panel has. Each gesture is followed from the model through
    // the message and the history entry to the undo and back to the widget.
    TEST (Faces, AGestureOnEachKindWritesItsValueIsOneHistoryEntryAndUndoPutsTheControlBack)
    {
        FloorGuiTest::RealRig rig;
        const auto faces = Faces::all();
        // Modules are added in the order of the faces, so a face's index is also its column. Both
        // the view lookup and the column number in the expected message rely on that.
        for (const auto* face : faces)
            rig.floor.addModule (0, face->moduleId, &rig.controller);
        rig.controller.loadView();
        for (int column = 0; column < (int) faces.size(); ++column)
        {
            auto* panel = dynamic_cast<FacePanel*> (rig.view().getModuleView (column));
            ASSERT_NE (panel, nullptr) << faces[(size_t) column]->moduleId;
            auto& module = *panel->getModule();
            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);

            // Each kind once: its first control, a lamp that is not lit; a
            // widget that drives nothing itself (the options gear) through
            // the items it reaches.
            std::set<juce::String> done, withHistory;
            for (int c = 0; c < panel->getNumControls(); ++c)
            {
                auto& control = panel->getControl (c);
                const juce::String kind (control.getRow().kind);
                const int p = control.getParameter();
                // Noted before the skips below, so a kind that gets passed over every time, for
                // instance because no unlit lamp was found, is still expected and shows up as
                // missing at the end.
                if (makesHistory (*FaceKinds::find (control.getRow().kind)))
                    withHistory.insert (kind);
                if (done.count (kind) > 0 || ! makesHistory (*FaceKinds::find (control.getRow().kind)))
                    continue;
                // A click on the lit lamp sends nothing and would leave no history entry to check,
                // so the search goes on to a lamp of another step.
                if (kind == "lamp" && ModuleXml::roundHalfEven (module.getParameter (p) * FaceValueRules::stepsOf (module, p, 1)) == control.getRow().step)
                    continue;
                done.insert (kind);
                SCOPED_TRACE (juce::String (module.getName()) + ": " + kind + " " + control.getRow().parameter);
                // The old state has to be copied here, since the gesture overwrites it and the
                // undo check needs it.
                const auto before = parametersOf (module);
                const auto oldText = textOf (module, control.getTextIndex());
                const int position = rig.history.getPosition();
                const auto w = gesture (*panel, control, module);
                for (const auto& [index, value] : w.values)
                    EXPECT_FLOAT_EQ (module.getParameter (index), value) << module.getParameterName (index);
                if (w.text >= 0)
                    EXPECT_EQ (textOf (module, w.text), w.newText);
                const juce::String history = "ModuleViewController addHistory oldFloorId:0 oldColumnId:" + juce::String (column)
                                             + " ParamChanged:" + w.message;
                // Comparing the whole list demands exactly one message: a second one, say for a
                // value passed on the way, fails just as a missing one does.
                EXPECT_EQ (recorder.take(), std::vector<juce::String> { history });
                // One entry more (a new one drops the redo tail).
                ASSERT_EQ (rig.history.getPosition(), position + 1);
                // Each round ends with an undo, which leaves its entry waiting as a redo. The next
                // gesture must replace that entry and not add to it: from position 0 the history
                // goes to 1, back to 0, and again to 1 with a single entry in it.
                ASSERT_EQ (rig.history.getNumEntries(), position + 1);
                EXPECT_EQ (rig.history.getEntry (position)->getTagName(), "ParamChanged");
                // The history only steps back and hands over the entry; the replay is what puts
                // its old values into the module.
                ASSERT_TRUE (rig.replay.undo (*rig.history.undo()));
                // The entry holds the old values as its message wrote them
                // (five decimals), a choice as its step, which comes back exactly.
                for (const auto& [index, value] : w.values)
                {
                    const auto* spec = module.getParameterSpec (index);
                    const bool stepped = spec != nullptr && spec->kind == ParameterKind::choice;
                    const float old = before[(size_t) index];
                    // An old value of 1/3 on a continuous parameter returns as 0.33333, which is
                    // too far off for a float comparison with the original. The expectation is
                    // therefore passed through the same text form. A choice is compared with the
                    // original value.
                    EXPECT_FLOAT_EQ (module.getParameter (index), stepped ? old : ControlMessage::number (old).getFloatValue())
                        << module.getParameterName (index);
                }
                if (w.text >= 0)
                    EXPECT_EQ (textOf (module, w.text), oldText);
                // The widget may follow the model only after pending messages have run, so they
                // are pumped first. The second check repeats the comparison to get its explanation
                // into the report.
                EXPECT_TRUE (GuiTest::pumpUntil ([&] { return (bool) showsModel (control, module); }));
                EXPECT_TRUE (showsModel (control, module));
            }
            // Every kind with history the face has was tried (the options
            // gear through the items it reaches).
            EXPECT_EQ (done, withHistory);
            // Two empty sets would be equal, so a face on which nothing was tried has to be caught
            // separately.
            EXPECT_FALSE (done.empty());
        }
    }

    TEST (Faces, ValueRules)
    {
        // Lamp groups (channels, a filter's type or slope) light the nearest
        // step, halves to the even one.
        struct LampCase
        {
            // The id of the module to build. The value goes to its parameter 1 in each of these
            // cases.
            int id;
            float value;
            // The value times the number of steps, rounded half to even. Module 100 has 2 steps,
            // so 0.74 gives 1.48 and lights 1. Module 103 has 1, so 0.5 lights 0 and 0.51 lights
            // 1. Module 1104 has 3, so 0.5 gives 1.5 and 5/6 gives 2.5, and both light 2, while
            // 0.84 gives 2.52 and lights 3.
            int lit;
        } lamps[] = {
            { 100, 0.25f, 0 },
            { 100, 0.26f, 1 },
            { 100, 0.74f, 1 },
            { 100, 0.75f, 2 },
            { 100, 1.0f, 2 },
            { 103, 0.25f, 0 },
            { 103, 0.5f, 0 },
            { 103, 0.51f, 1 },
            { 103, 0.74f, 1 },
            { 103, 0.75f, 1 },
            { 1103, 0.25f, 0 }, // the Mu filter's type: 0.5 of a step is step 0
            { 1103, 0.26f, 1 },
            { 1103, 0.75f, 2 },
            { 1104, 1.0f / 6.0f, 0 }, // the high-pass slope, four steps
            { 1104, 0.5f, 2 },
            { 1104, 0.51f, 2 },
            { 1104, 5.0f / 6.0f, 2 },
            { 1104, 0.84f, 3 },
        };
        for (const auto& c : lamps)
        {
            // Each case gets a fresh module and panel, so no lamp can still be lit from the case
            // before.
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            module->setParameter (1, c.value);
            panel->updateAllFromModel();
            // Counting as well as noting the step tells a dark group, with a count of 0, from one
            // with two lamps lit.
            int lit = -1, count = 0;
            for (int i = 0; i < panel->getNumControls(); ++i)
                if (juce::String (panel->getControl (i).getRow().kind) == "lamp" && panel->getControl (i).getParameter() == 1
                    && dynamic_cast<juce::Button*> (panel->getControl (i).getComponent())->getToggleState())
                {
                    lit = panel->getControl (i).getRow().step;
                    ++count;
                }
            EXPECT_EQ (count, 1) << c.id << " at " << c.value;
            EXPECT_EQ (lit, c.lit) << c.id << " at " << c.value;
        }

        // The oversampling menu ticks the nearest of value x 3.
        struct CogCase
        {
            float value;
            const char* ticked;
        } cogs[] = { { 0.0f, "No Oversampling" }, { 1.0f / 3.0f, "2x Oversampling" }, { 0.5f, "4x Oversampling" }, { 1.0f, "8x Oversampling" } };
        auto [module, panel] = moduleOnFace (100);
        auto* cog = panel->findControl ("cog", "Oversampling");
        ASSERT_NE (cog, nullptr);
        for (const auto& c : cogs)
        {
            // The panel isn't refreshed between the cases, so the current choice has to come from
            // the model at the time of the call. A value of 0.5 gives 1.5, rounded to the even 2,
            // which is the third item.
            module->setParameter (7, c.value);
            juce::StringArray ticked;
            for (const auto& entry : GuiTest::entries (CogMenu::build (CogMenu::currentChoice (*cog))))
                if (entry.ticked)
                    ticked.add (entry.text);
            EXPECT_EQ (ticked, juce::StringArray (c.ticked)) << c.value;
        }

        // A dismissed menu, the ticked item again and the lit lamp again send
        // nothing and write nothing.
        GuiTest::Recorder recorder;
        panel->addActionListener (&recorder);
        // Sets up the states that the repeats below rely on: 0.5 of 3 is choice 2 in the menu, and
        // 0.5 of 2 is lamp 1.
        module->setParameter (7, 0.5f);
        module->setParameter (1, 0.5f);
        panel->updateAllFromModel();
        // Item 0 is the answer of a dismissed menu. Item 3 in the next call is choice 2, the one
        // already ticked.
        CogMenu::choose (*cog, 0, 2);
        CogMenu::choose (*cog, 3, 2);
        for (int i = 0; i < panel->getNumControls(); ++i)
            if (panel->getControl (i).getRow().step == 1)
                click (*dynamic_cast<juce::Button*> (panel->getControl (i).getComponent()));
        EXPECT_FLOAT_EQ (module->getParameter (7), 0.5f);
        EXPECT_FLOAT_EQ (module->getParameter (1), 0.5f);
        EXPECT_TRUE (recorder.take().empty());
    }

    TEST (Faces, TheLiveOverlaySwitchSetsTheSceneAndThePowerWithoutHistory)
    {
        for (const auto* face : Faces::all())
        {
            SCOPED_TRACE (face->moduleId);
            if (withoutControl (*face).count ("OnBypass") > 0)
                continue; // a module without a power switch (the player)
            auto [module, panel] = moduleOnFace (face->moduleId);
            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            // Starts with the power off, so the 1 read further down can only come from the
            // overlay's switch.
            module->setParameter (0, 0.0f);
            panel->updateAllFromModel();
            panel->showLiveSwitchEditor (2, false);
            EXPECT_EQ (panel->getLiveSwitchEditor().getBounds(), panel->getLocalBounds());
            // triggerClick posts the click as a message instead of running it at once, which is
            // why the result is waited for.
            panel->getLiveSwitchEditor().getOnSwitchButton()->triggerClick();
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return module->getLiveSwitch (2); }));
            EXPECT_FLOAT_EQ (module->getParameter (0), 1.0f);
            auto* power = panel->findControl ("switch", "OnBypass");
            ASSERT_NE (power, nullptr);
            // Nothing here refreshes the panel after the click, so the power button has to have
            // followed the overlay's change without help.
            EXPECT_TRUE (dynamic_cast<juce::Button*> (power->getComponent())->getToggleState());
            // The history is fed by messages from the panel, so an empty recorder means that no
            // entry could be made from this switch.
            EXPECT_TRUE (recorder.take().empty());
        }
    }

    TEST (Faces, EveryBuiltKindHasAFace)
    {
        // The blank panel and the container have panels of their own.
        std::set<int> withoutFace;
        // The ids are gathered first and compared once, so a failure prints all the kinds that
        // lack a face and not just the first.
        for (const auto& row : ModuleCatalogue::entries())
            if (ModuleCatalogue::isBuilt (row.id) && Faces::find (row.id) == nullptr && row.id != 2103
                && row.id != ModuleCatalogue::containerId && row.id != ModuleCatalogue::notAvailableId)
                withoutFace.insert (row.id);
        EXPECT_EQ (withoutFace, std::set<int> {}) << "every built kind has a face";
    }
}

// The effect faces' two forms on every face that uses them: the drive
// form's settings page drives input volume, dry/wet and the oversampling
// choice (k / 3) and its meter runs on the panel's timer only while the
// page shows; the options form's menu lists its items with their states
// and writes the opposite of the state captured when it opened.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexKnob.h"
#include "Gui/Faces/FacePanel.h"
#include "Gui/Faces/Kinds/OptionsKind.h"
#include "Gui/Faces/Kinds/SettingsKind.h"
#include "Gui/Panels/DistortionModuleSettingComponent.h"
#include "Gui/Panels/PanelFactory.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Gui/Faces/FaceTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace FDEK_FILE_NAMESPACE
{
    using FaceTest::facePanel;
    using FaceTest::moduleOnFace;

    FaceControl* controlOfKind (FacePanel& panel, const char* kind)
    {
        for (int c = 0; c < panel.getNumControls(); ++c)
            if (juce::String (panel.getControl (c).getRow().kind) == kind)
                return &panel.getControl (c);
        return nullptr;
    }

    std::vector<const Faces::FaceRow*> facesOfForm (const char* form)
    {
        std::vector<const Faces::FaceRow*> out;
        for (const auto* face : Faces::all())
            if (face->form != nullptr && juce::String (face->form) == form)
                out.push_back (face);
        return out;
    }

    void click (juce::Button& b)
    {
        static_cast<juce::Component&> (b).mouseDown (GuiTest::mouse (b, { 5, 5 }, GuiTest::left()));
        static_cast<juce::Component&> (b).mouseUp (GuiTest::mouse (b, { 5, 5 }, GuiTest::none()));
    }

    // The history entries a panel sent, by their control word.
    int entriesWith (const std::vector<juce::String>& messages, const char* word)
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.contains (" ParamChanged:") && m.contains (word) ? 1 : 0;
        return n;
    }

    // The drive pedals: the page's parameters by index, as each engine lists
    // them (three knobs: 1, 5, 6; five knobs: 1, 7, 8).
    struct DrivePage
    {
        int id, input, mix, oversampling;
    };
    const DrivePage drivePages[] = {
        { 300, 1, 5, 6 },
        { 301, 1, 5, 6 },
        { 302, 1, 5, 6 },
        { 303, 1, 5, 6 },
        { 304, 1, 5, 6 },
        { 400, 1, 5, 6 },
        { 401, 1, 5, 6 },
        { 402, 1, 5, 6 },
        { 403, 1, 5, 6 },
        { 404, 1, 5, 6 },
        { 405, 1, 7, 8 },
        { 500, 1, 5, 6 },
        { 501, 1, 5, 6 },
        { 502, 1, 5, 6 },
        { 503, 1, 5, 6 },
        { 504, 1, 5, 6 },
        { 600, 1, 7, 8 },
        { 601, 1, 7, 8 },
    };

    TEST (EffectForms, TheDrivePagesSlidersAndRadioButtonsWriteTheirParameters)
    {
        std::set<int> drive;
        for (const auto* face : facesOfForm ("drive"))
            drive.insert (face->moduleId);
        std::set<int> listed;
        for (const auto& c : drivePages)
            listed.insert (c.id);
        EXPECT_EQ (drive, listed) << "every drive-form face has a row here";

        for (const auto& c : drivePages)
        {
            SCOPED_TRACE (c.id);
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            auto* settings = controlOfKind (*panel, "settings");
            ASSERT_NE (settings, nullptr);
            auto* page = SettingsPage::of (*settings);
            ASSERT_NE (page, nullptr);
            EXPECT_EQ (page->getName(), "settingComponent_");
            EXPECT_EQ (page->getBounds(), panel->getLocalBounds());
            EXPECT_EQ (juce::String (module->getParameterName (c.input)), "InputVolume");
            EXPECT_EQ (juce::String (module->getParameterName (c.mix)), "DryWet");
            EXPECT_EQ (juce::String (module->getParameterName (c.oversampling)), "Oversampling");
            // The wide page on the wide faces.
            EXPECT_EQ (dynamic_cast<DistortionModuleSettingComponentWide*> (page) != nullptr, panel->getWidth() == 200);

            // A new pedal: the page hidden, 1x lit, input 0.5, dry/wet 1.
            EXPECT_FALSE (page->isVisible());
            EXPECT_TRUE (page->getButton (0)->getToggleState());
            EXPECT_DOUBLE_EQ (page->getSlider (0)->getValue(), 0.5);
            EXPECT_DOUBLE_EQ (page->getSlider (1)->getValue(), 1.0);
            EXPECT_EQ (settings->getComponent()->getName(), "Oversampling");

            click (dynamic_cast<juce::Button&> (*settings->getComponent()));
            EXPECT_TRUE (page->isVisible());

            const int sliderParameter[] = { c.input, c.mix };
            for (int s = 0; s < 2; ++s)
            {
                EXPECT_EQ (page->getSlider (s)->getName(), module->getParameterName (sliderParameter[s]));
                page->getSlider (s)->setValue (0.25 + 0.5 * s, juce::sendNotificationSync);
                EXPECT_FLOAT_EQ (module->getParameter (sliderParameter[s]), 0.25f + 0.5f * (float) s) << s;
            }

            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            for (int k : { 3, 0, 2, 1 })
            {
                click (*page->getButton (k));
                EXPECT_FLOAT_EQ (module->getParameter (c.oversampling), (float) k / 3.0f) << k;
            }
            EXPECT_EQ (entriesWith (recorder.take(), "PopupMenuNumber"), 4);
            // The lit button again: nothing written, nothing sent.
            click (*page->getButton (1));
            EXPECT_FLOAT_EQ (module->getParameter (c.oversampling), 1.0f / 3.0f);
            EXPECT_EQ (entriesWith (recorder.take(), "PopupMenuNumber"), 0);

            // A stored 0.5 reads 4x (1.5 goes to the even step), and 4x then does nothing.
            module->setParameter (c.oversampling, 0.5f);
            panel->updateAllFromModel();
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (page->getButton (k)->getToggleState(), k == 2) << k;
            click (*page->getButton (2));
            EXPECT_FLOAT_EQ (module->getParameter (c.oversampling), 0.5f);
            EXPECT_EQ (entriesWith (recorder.take(), "PopupMenuNumber"), 0);
            panel->removeActionListener (&recorder);
        }
    }

    // The meter frame of a level, worked out here: the nearest of 10 x level
    // (exact, in double) with halves to even, clamped to the strip's 11 frames.
    int meterFrame (float level)
    {
        if (! (level > 0.0f))
            return 0;
        return juce::jlimit (0, 10, (int) std::nearbyint (10.0 * (double) level));
    }

    TEST (EffectForms, TheMeterShowsTheEnginesLevelAndItsTimerRunsOnlyWhileThePageShows)
    {
        for (const auto& c : drivePages)
        {
            SCOPED_TRACE (c.id);
            auto module = createModule (c.id);
            // The engine's published level, written here as the audio thread would.
            auto* level = const_cast<std::atomic<float>*> (module->getInputLevel());
            ASSERT_NE (level, nullptr);
            auto panel = facePanel (*module, c.id);
            auto* settings = controlOfKind (*panel, "settings");
            ASSERT_NE (settings, nullptr);
            auto* page = SettingsPage::of (*settings);
            auto& gear = dynamic_cast<juce::Button&> (*settings->getComponent());
            EXPECT_FALSE (SettingsPage::isMeterRunning (*settings));

            for (float v : { 0.0f, 0.05f, 0.25f, 0.34f, 0.5f, 0.75f, 0.96f, 1.0f, 1.7f })
            {
                level->store (v);
                SettingsPage::tick (*settings);
                EXPECT_EQ (page->getInputMeter().getCurrentFrame(), meterFrame (v)) << v;
            }

            // The timer itself moves the meter while the page shows.
            level->store (0.7f);
            click (gear);
            EXPECT_TRUE (SettingsPage::isMeterRunning (*settings));
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return page->getInputMeter().getCurrentFrame() == 7; }));

            // Closed by its switch: the timer stops, the meter keeps its frame.
            click (*page->getButton (4));
            EXPECT_FALSE (page->isVisible());
            EXPECT_FALSE (SettingsPage::isMeterRunning (*settings));
            level->store (0.2f);
            GuiTest::pump (60);
            EXPECT_EQ (page->getInputMeter().getCurrentFrame(), 7);

            // Opened again it runs again; hidden any other way it stops too.
            click (gear);
            EXPECT_TRUE (SettingsPage::isMeterRunning (*settings));
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return page->getInputMeter().getCurrentFrame() == 2; }));
            page->setVisible (false);
            EXPECT_FALSE (SettingsPage::isMeterRunning (*settings));

            // A panel that goes with its page open leaves no timer behind.
            click (gear);
            EXPECT_TRUE (SettingsPage::isMeterRunning (*settings));
            panel.reset();
            GuiTest::pump (30);
        }
    }

    // The options form: each face, its items in menu order.
    struct OptionsFace
    {
        int id;
        bool opensOnPress;
        std::vector<std::pair<const char*, const char*>> items; // key, menu text
        int separatorBefore = -1;                               // the item a line stands above
    };
    // The delays' menu: the two syncs with ping-pong between them, a line, the stereo modulation.
    const std::vector<std::pair<const char*, const char*>> delayItems {
        { "DelaySyncOn", "Delay Sync" }, { "PingpongOn", "Ping-Pong" }, { "RateSyncOn", "Rate Sync" }, { "StereoModOn", "Stereo Mod" }
    };
    const OptionsFace optionsFaces[] = {
        { 800, true, { { "LinkOn", "LR Envelope Link" } } },
        { 801, true, { { "LinkOn", "LR Envelope Link" } } },
        { 802, true, { { "LinkOn", "LR Envelope Link" } } },
        { 900, false, { { "LinkOn", "LR Envelope Link" } } },
        { 1800, true, { { "LinkOn", "LR Pitch Tracker Link" } } },
        { 1900, true, delayItems, 2 },
        { 1901, true, delayItems, 2 },
        { 1902, true, delayItems, 2 },
        { 1903, true, delayItems, 2 },
        { 1904, true, delayItems, 2 },
    };
    const std::vector<std::pair<const char*, const char*>> envelopeItems { { "SweepDownOn", "Sweep Down" },
                                                                           { "LinkOn", "LR Envelope Link" } },
        modulationItems { { "SyncOn", "Rate Sync" }, { "StereoOn", "Stereo Mod" } }, reverbItems { { "StereoOn", "Stereo" } };
    const int envelopeFaces[] = { 1100, 1101, 1102, 1103 },
              modulationFaces[] = { 1200, 1201, 1202, 1300, 1301, 1302, 1400, 1401, 1402, 1500, 1501, 1502 },
              reverbFaces[] = { 2000, 2001, 2002, 2003, 2004, 2005 };

    std::vector<OptionsFace> allOptionsFaces()
    {
        std::vector<OptionsFace> all (std::begin (optionsFaces), std::end (optionsFaces));
        for (int id : envelopeFaces)
            all.push_back ({ id, true, envelopeItems });
        for (int id : modulationFaces)
            all.push_back ({ id, true, modulationItems });
        for (int id : reverbFaces)
            all.push_back ({ id, true, reverbItems });
        return all;
    }

    int indexOf (ModuleModel& module, const char* key)
    {
        for (int i = 0; i < module.getNumParameters(); ++i)
            if (juce::String (module.getParameterName (i)) == key)
                return i;
        return -1;
    }

    TEST (EffectForms, TheOptionsMenuTogglesItsItemsFromTheStateCapturedWhenItOpened)
    {
        std::set<int> withGear, listed;
        for (const auto* face : Faces::all())
            for (int i = 0; i < face->numControls; ++i)
                if (juce::String (face->controls[i].kind) == "options")
                    withGear.insert (face->moduleId);
        for (const auto& c : allOptionsFaces())
            listed.insert (c.id);
        EXPECT_EQ (withGear, listed) << "every face with an options gear has a row here";

        for (const auto& c : allOptionsFaces())
        {
            SCOPED_TRACE (c.id);
            auto [module, panel] = moduleOnFace (c.id);
            ASSERT_NE (panel, nullptr);
            auto* options = controlOfKind (*panel, "options");
            ASSERT_NE (options, nullptr);
            auto& gear = dynamic_cast<juce::Button&> (*options->getComponent());
            EXPECT_EQ (gear.getName(), "prefButton_");
            EXPECT_EQ (gear.getTriggeredOnMouseDown(), c.opensOnPress);

            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            for (size_t i = 0; i < c.items.size(); ++i)
            {
                const int p = indexOf (*module, c.items[i].first);
                ASSERT_GE (p, 0);
                for (bool was : { false, true })
                {
                    module->setParameter (p, was ? 1.0f : 0.0f);
                    auto opened = OptionsMenu::open (*options);
                    std::vector<GuiTest::MenuEntry> entries;
                    int separator = -1;
                    for (const auto& entry : GuiTest::entries (opened.menu))
                        if (entry.separator)
                            separator = (int) entries.size();
                        else
                            entries.push_back (entry);
                    EXPECT_EQ (separator, c.separatorBefore);
                    ASSERT_EQ (entries.size(), c.items.size());
                    EXPECT_EQ (entries[i].text, c.items[i].second);
                    EXPECT_EQ (entries[i].id, (int) i + 1);
                    EXPECT_EQ (entries[i].ticked, was);

                    // Dismissed: nothing.
                    OptionsMenu::choose (*options, 0, opened.states);
                    EXPECT_FLOAT_EQ (module->getParameter (p), was ? 1.0f : 0.0f);
                    EXPECT_TRUE (recorder.take().empty());

                    // The parameter moves while the menu is open (a macro);
                    // the choice still writes the opposite of what the menu showed.
                    module->setParameter (p, was ? 0.0f : 1.0f);
                    OptionsMenu::choose (*options, (int) i + 1, opened.states);
                    EXPECT_FLOAT_EQ (module->getParameter (p), was ? 0.0f : 1.0f);
                    const auto sent = recorder.take();
                    ASSERT_EQ (sent.size(), 1u);
                    EXPECT_TRUE (sent[0].endsWith (juce::String (" ParamChanged:PopupMenuBool paramName:") + c.items[i].first
                                                   + " oldValue:" + (was ? "true" : "false")
                                                   + " curValue:" + (was ? "false" : "true")))
                        << sent[0];
                }
            }
            panel->removeActionListener (&recorder);
        }
    }
}

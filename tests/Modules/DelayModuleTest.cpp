// The delay modules: the stored list (out of index order, read in any
// order, the stepped encodings of DelaySync and RateSync), and the widening
// of a mono input by PingpongOn or StereoModOn with its arrangement message.

#include "Dsp/Effects/Delay/DelayEngine.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "support/CatalogueModules.h"
#include "support/FileNamespace.h"
#include "support/ModuleStates.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    const ModuleId delayIds[] = { 1900, 1901, 1902, 1903, 1904 };

    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    TEST (DelayModules, StoredListAtDefaults)
    {
        const juce::String expected = ModuleStates::state ("OnBypass=true Delay=0.50000 DelaySync=10 Feedback=0.50000 Rate=0.50000 WetLevel=0.50000 DryLevel=0.50000 "
                                                           "RateSync=3 Depth=0.00000 StereoModOn=false PingpongOn=false DelaySyncOn=false RateSyncOn=false");
        for (ModuleId id : delayIds)
        {
            if (! ModuleCatalogue::isBuilt (id))
                continue;
            auto m = createModule (id);
            EXPECT_EQ (toText (*m->createModuleStateXml()), expected) << id;
            EXPECT_EQ (m->getNumParameters(), 13);
        }
    }

    TEST (DelayModules, SteppedValuesAndAnyOrder)
    {
        struct Step
        {
            int parameter;
            float value;
            const char* text;
            float readBack;
        };
        const Step steps[] = {
            { DelayEngine::delaySync, 0.625f, "10", 0.625f },
            { DelayEngine::delaySync, 0.53125f, "8", 0.5f }, // 8.5 to the even 8
            { DelayEngine::rateSync, 0.5f, "9", 0.5f },
            { DelayEngine::rateSync, 1.0f, "18", 1.0f },
        };
        for (ModuleId id : delayIds)
        {
            if (! ModuleCatalogue::isBuilt (id))
                continue;
            for (const auto& st : steps)
            {
                auto m = createModule (id);
                m->setParameter (st.parameter, st.value);
                const auto state = m->createModuleStateXml();
                const auto* node = state->getChildByAttribute ("property", m->getParameterName (st.parameter));
                ASSERT_NE (node, nullptr);
                EXPECT_EQ (node->getAllSubText(), st.text);
                auto r = createModule (id);
                r->readModuleStateXml (state->getFirstChildElement(), nullptr, false);
                EXPECT_FLOAT_EQ (r->getParameter (st.parameter), st.readBack);
            }

            // Read in any order: switches first, knobs last.
            auto r = createModule (id);
            auto xml = juce::parseXML (ModuleStates::state ("RateSyncOn=true PingpongOn=true DryLevel=0.25000 Delay=0.75000"));
            r->readModuleStateXml (xml->getFirstChildElement(), nullptr, true);
            EXPECT_EQ (r->getParameter (DelayEngine::rateSyncOn), 1.0f);
            EXPECT_EQ (r->getParameter (DelayEngine::pingpongOn), 1.0f);
            EXPECT_EQ (r->getParameter (DelayEngine::dryLevel), 0.25f);
            EXPECT_EQ (r->getParameter (DelayEngine::delay), 0.75f);
        }
    }

    // A mono-fed delay gives two channels while PingpongOn or StereoModOn is on;
    // the floor is told once per change of need.
    TEST (DelayModules, WideningAndItsMessage)
    {
        for (ModuleId id : delayIds)
        {
            if (! ModuleCatalogue::isBuilt (id))
                continue;
            SCOPED_TRACE (id);
            auto m = createModule (id);
            auto* e = dynamic_cast<DelayEngine*> (m.get());
            ASSERT_NE (e, nullptr);
            m->setNumInputsUsed (1);
            e->timerCallback(); // one waiting from construction, if any
            const int atStart = e->getArrangeMessagesSent();

            struct Change
            {
                int parameter;
                float value;
                int outputs;
                int messages; // sent since the start
            };
            const Change changes[] = {
                { DelayEngine::pingpongOn, 1.0f, 2, 1 },
                { DelayEngine::stereoModOn, 1.0f, 2, 1 },
                { DelayEngine::pingpongOn, 0.0f, 2, 1 },
                { DelayEngine::stereoModOn, 0.0f, 1, 2 },
                { DelayEngine::stereoModOn, 1.0f, 2, 3 },
            };
            for (const auto& c : changes)
            {
                m->setParameter (c.parameter, c.value);
                e->timerCallback(); // off the message thread a message waits for the timer
                EXPECT_EQ (m->getNumOutputsUsed(), c.outputs);
                EXPECT_EQ (e->getArrangeMessagesSent() - atStart, c.messages);
            }
            m->setNumInputsUsed (2);
            EXPECT_EQ (m->getNumOutputsUsed(), 2);

            // A mono input widened: the left copied right, then both processed.
            CatalogueModules::prepare (*m, 48000.0f, 64, 1);
            float l[64], r[64];
            for (int i = 0; i < 64; ++i)
                l[i] = r[i] = 0.0f;
            l[0] = 1.0f;
            m->process (l, r, 64);
            EXPECT_EQ (l[0], r[0]); // dry unity in both
        }
    }
} // namespace

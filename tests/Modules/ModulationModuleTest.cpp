// The modulation modules: their stored lists at the defaults (switches
// first, the Jet's Delay before its Feedback), reading a step back, the
// output count that widens a mono chain while StereoOn is on, and the
// arrangement message sent once per real change.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Modules/ModuleFxModulationModels.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "support/FileNamespace.h"
#include "support/ModuleStates.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    // The modules built directly from their classes (they take their
    // identity from their catalogue rows).
    std::unique_ptr<ModuleModel> makeModule (ModuleId id)
    {
        // Each id used in the tests below needs a case here, because the modules are built without
        // going through the catalogue's own builder.
        switch (id)
        {
            case 1200: return std::make_unique<ModuleFxEnsembleChorusModel>();
            case 1201: return std::make_unique<ModuleFxDimensionChorusModel>();
            case 1202: return std::make_unique<ModuleFxTribunalChorusModel>();
            case 1300: return std::make_unique<ModuleFxRoyalFlangerModel>();
            case 1301: return std::make_unique<ModuleFxJetFlangerModel>();
            case 1302: return std::make_unique<ModuleFxElectroFlangerModel>();
            case 1400: return std::make_unique<ModuleFxPhaseOnePhaserModel>();
            case 1401: return std::make_unique<ModuleFxDualPhasePhaserModel>();
            case 1402: return std::make_unique<ModuleFxMultiPhasePhaserModel>();
            case 1500: return std::make_unique<ModuleFxSineTremoloModel>();
            case 1501: return std::make_unique<ModuleFxSquareTremoloModel>();
            case 1502: return std::make_unique<ModuleFxTriangleTremoloModel>();
            // An unlisted id gives null. The first test's loop asserts against that; the StereoOn
            // test dereferences the result unchecked.
            default: return nullptr;
        }
    }

    // The whole text is compared, so the order of the stored entries counts as much as their
    // values.
    juce::String stateText (ModuleModel& m)
    {
        return m.createModuleStateXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    TEST (ModulationModules, StoredListsAtTheDefaults)
    {
        // Switches are stored as true or false, continuous values with five decimals and RateSync
        // as a whole step number.
        const auto chorus = ModuleStates::state ("OnBypass=true StereoOn=false SyncOn=false Rate=0.20000 RateSync=3 Depth=0.20000 Mix=0.50000 Level=0.50000");
        const auto flanger = ModuleStates::state ("OnBypass=true StereoOn=false SyncOn=false Rate=0.20000 RateSync=3 Depth=0.20000 Delay=0.00000 Feedback=0.50000 Mix=0.50000 Level=0.50000");
        const auto phaser = ModuleStates::state ("OnBypass=true StereoOn=false SyncOn=false Rate=0.50000 RateSync=9 Depth=0.50000 Feedback=0.50000 Mix=0.50000 Level=0.50000");
        const auto tremolo = ModuleStates::state ("OnBypass=true StereoOn=false SyncOn=false Rate=0.50000 RateSync=9 Shape=0.50000 Depth=0.50000 Level=0.50000");
        struct Case
        {
            ModuleId id;
            // A reference, so the four state strings above must outlive the table.
            const juce::String& state;
            int parameters;
        };
        // Each count equals the number of entries in the state beside it: the flanger's 10 are the
        // chorus's 8 plus Delay and Feedback.
        const Case cases[] = { { 1200, chorus, 8 }, { 1201, chorus, 8 }, { 1202, chorus, 8 }, { 1300, flanger, 10 }, { 1301, flanger, 10 }, { 1302, flanger, 10 }, { 1400, phaser, 9 }, { 1401, phaser, 9 }, { 1402, phaser, 9 }, { 1500, tremolo, 8 }, { 1501, tremolo, 8 }, { 1502, tremolo, 8 } };
        for (const auto& c : cases)
        {
            auto m = makeModule (c.id);
            // Asserted rather than expected, since the next lines dereference the module.
            ASSERT_NE (m, nullptr) << c.id;
            EXPECT_EQ (m->getNumParameters(), c.parameters) << c.id;
            EXPECT_EQ (stateText (*m), c.state) << c.id;
        }

        // The Jet holds Feedback at 4 and Delay at 5; reading by name sets them there.
        auto jet = makeModule (1301);
        EXPECT_STREQ (jet->getParameterName (4), "Feedback");
        EXPECT_STREQ (jet->getParameterName (5), "Delay");
        // The two values differ from each other and from the defaults (0 and 0.5), so a read by
        // position would show up as 0.25 at index 4.
        auto xml = juce::parseXML (ModuleStates::state ("Delay=0.25000 Feedback=0.75000 RateSync=9"));
        // The child element belongs to xml, which must stay alive during the call.
        jet->readModuleStateXml (xml->getFirstChildElement(), nullptr, false);
        EXPECT_FLOAT_EQ (jet->getParameter (5), 0.25f);
        EXPECT_FLOAT_EQ (jet->getParameter (4), 0.75f);
        // The stored step 9 comes back as the normalised value 0.5.
        EXPECT_FLOAT_EQ (jet->getParameter (2), 0.5f);
    }

    TEST (ModulationModules, StereoOnWidensAMonoChainAndSaysSoOnce)
    {
        // StereoOn's index per family.
        const std::pair<ModuleId, int> modules[] = { { 1200, 6 }, { 1201, 6 }, { 1202, 6 }, { 1300, 8 }, { 1301, 8 }, { 1302, 8 }, { 1400, 7 }, { 1401, 7 }, { 1402, 7 }, { 1500, 1 }, { 1501, 1 }, { 1502, 1 } };
        for (const auto& [id, stereoOn] : modules)
        {
            SCOPED_TRACE (id);
            auto m = makeModule (id);
            // A reference cast throws if the module is not an EffectEngine, so the test fails
            // there instead of using a null pointer.
            auto& engine = dynamic_cast<EffectEngine&> (*m);
            m->setNumInputsUsed (1);
            EXPECT_EQ (m->getNumOutputsUsed(), 1);
            // Taken after the input count is set, so messages sent up to here don't count and only
            // the switch moves below do.
            const int before = engine.getArrangeMessagesSent();

            m->setParameter (stereoOn, 1.0f);
            EXPECT_EQ (m->getNumOutputsUsed(), 2);
            // 0.9 is still above the 0.5 threshold, so two outputs stay needed and the count below
            // must show one message for both writes.
            m->setParameter (stereoOn, 0.9f); // no change of need
            EXPECT_EQ (engine.getArrangeMessagesSent(), before + 1);
            m->setParameter (stereoOn, 0.5f); // exactly 0.5 is off
            EXPECT_EQ (m->getNumOutputsUsed(), 1);
            // Going back from two outputs to one is the second real change.
            EXPECT_EQ (engine.getArrangeMessagesSent(), before + 2);

            // Fed two channels it gives two either way, and says nothing.
            m->setNumInputsUsed (2);
            // StereoOn was left off at 0.5, so this does flip the switch. The unchanged count
            // below covers both this write and the move to two inputs.
            m->setParameter (stereoOn, 1.0f);
            EXPECT_EQ (m->getNumOutputsUsed(), 2);
            EXPECT_EQ (engine.getArrangeMessagesSent(), before + 2);
        }
    }
}

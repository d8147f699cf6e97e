// How a drive pedal's knob gets from the module's store to the stage it
// turns: a stored and requested value reaches the stage at the start of the
// next block, on the thread that runs the blocks, never on the thread that
// stored it; a value stored without a request (as a state load stores)
// reaches it at the next prepare; and while a whole circuit is warmed up on
// the timer, a request waits, the warm-up taking the store as it stands.
// One case per kind of stage a knob lands in.

#include "Dsp/Drives/Bass/BassDriveEngines.h"
#include "Dsp/Drives/OverdriveDistortion/DriveEngines.h"
#include "Dsp/Drives/Booster/TrebleBoosterEngine.h"
#include "support/DrivePedals.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    struct Pedal
    {
        std::unique_ptr<ModuleEngine> engine;
        int knob = -1;               // the parameter's index
        std::function<float()> held; // what its stage holds
        std::function<bool()> ready; // the circuit may be heard (no warm-up under way)
    };

    struct Case
    {
        const char* what;
        float value;    // stored
        float expected; // then held by the stage
        bool warmsUp;   // a whole circuit, warmed up after every clear
        std::function<Pedal()> make;
    };

    int indexOf (ModuleEngine& e, const char* key)
    {
        for (int i = 0; i < e.getNumParameters(); ++i)
            if (std::strcmp (e.getParameterName (i), key) == 0)
                return i;
        return -1;
    }

    template <class Engine>
    Pedal pedal (const char* key, std::function<float (Engine&)> held)
    {
        auto e = DrivePedals::make<Engine> (44100.0f, 64);
        Engine* raw = e.get();
        Pedal p;
        p.knob = indexOf (*e, key);
        p.held = [raw, held] { return held (*raw); };
        p.ready = [raw] { return raw->isReady(); };
        p.engine = std::move (e);
        return p;
    }

    // A circuit stage of a chain, a pre-clipping filter inside a diode
    // stage, a volume target, a whole circuit's stages (a cascade and an
    // integrator chain) and the booster's corner.
    const std::vector<Case>& cases()
    {
        static const std::vector<Case> all = {
            { "chain stage", 0.8f, 0.8f, false,
              [] { return pedal<RatDistortion2> ("Tone", [] (RatDistortion2& e) { return e.getChain().stage<RatFilterStage>().getKnob (0); }); } },
            { "pre-clipper", 0.3f, 0.3f, false,
              [] {
                  return pedal<LittleGreenOverdrive2> ("Tone", [] (LittleGreenOverdrive2& e) {
                      return e.getChain().oversampled().getPreClipper().getKnob (PreClipperNetworks::Mad::tone);
                  });
              } },
            { "volume target", 0.2f, 0.55f * 0.2f, false,
              [] { return pedal<RatDistortion2> ("Level", [] (RatDistortion2& e) { return e.getChain().stage<DriveVolumeStage>().getTargetGain(); }); } },
            { "whole circuit", 0.1f, 0.1f, true,
              [] {
                  return pedal<GKDDBassDrive> ("Gain", [] (GKDDBassDrive& e) {
                      return e.getChain().circuit.getGainStage().getKnob (BassDistortionNetworks::Gain::gain);
                  });
              } },
            { "integrator chain", 0.9f, 0.9f, true,
              [] {
                  return pedal<SansBDLateBassDrive> ("Low", [] (SansBDLateBassDrive& e) {
                      return e.getChain().circuit.getToneStage().getKnob (SolidBassPreampNetworks::Tone::low);
                  });
              } },
            { "booster corner", 1.0f, 800.0f, true,
              [] { return pedal<TollwickTrebleBooster> ("HPFreq", [] (TollwickTrebleBooster& e) { return e.getChain().getHPFreq(); }); } },
        };
        return all;
    }

    void runBlock (ModuleEngine& e)
    {
        std::vector<float> block (64, 0.0f);
        e.processMono (block.data(), (int) block.size());
    }

    TEST (DriveKnobDelivery, ARequestReachesTheStageAtTheNextBlockStart)
    {
        for (const auto& c : cases())
        {
            auto p = c.make();
            ASSERT_GE (p.knob, 0) << c.what;
            const float before = p.held();
            ASSERT_NE (before, c.expected) << c.what;

            std::thread panel ([&] { p.engine->writeParameter (p.knob, c.value); });
            panel.join();
            EXPECT_EQ (p.engine->getParameter (p.knob), c.value) << c.what;
            EXPECT_EQ (p.held(), before) << c.what << ": the storing thread left the stage alone";

            runBlock (*p.engine);
            EXPECT_EQ (p.held(), c.expected) << c.what;
        }
    }

    TEST (DriveKnobDelivery, ASilentStoreIsHeardFromTheNextPrepare)
    {
        for (const auto& c : cases())
        {
            auto p = c.make();
            const float before = p.held();
            p.engine->setParameter (p.knob, c.value);
            runBlock (*p.engine);
            EXPECT_EQ (p.held(), before) << c.what << ": no request, nothing delivered";

            p.engine->prepare();
            EXPECT_EQ (p.held(), c.expected) << c.what;
        }
    }

    TEST (DriveKnobDelivery, ARequestWaitsWhileTheCircuitWarmsUp)
    {
        for (const auto& c : cases())
        {
            if (! c.warmsUp)
                continue;
            auto p = c.make();
            auto& e = *p.engine;
            DrivePedals::set (e, 0, 0.0f); // off: the end of the fade clears the circuit
            for (int b = 0; b < 8; ++b)
                runBlock (e);
            ASSERT_FALSE (p.ready()) << c.what << ": a warm-up is asked for";

            const float before = p.held();
            e.writeParameter (p.knob, c.value);
            runBlock (e);
            EXPECT_EQ (p.held(), before) << c.what << ": the circuit is the timer's until warmed up";

            e.timerCallback(); // the warm-up, with the store as it stands
            EXPECT_TRUE (p.ready()) << c.what;
            EXPECT_EQ (p.held(), c.expected) << c.what;
            runBlock (e); // the request that waited changes nothing more
            EXPECT_EQ (p.held(), c.expected) << c.what;
        }
    }
}

// The cabinet modeller's engine on its own, without the module over it: when
// a finished build reaches the audio path. The module's suite
// (tests/Modules/CabinetModuleTest.cpp) covers the routing, the fades, the
// threads and the stored state through the catalogue and the floor.

#include "Dsp/Cabinet/CabinetEngine.h"
#include "support/CabinetFiles.h"
#include "support/FileNamespace.h"
#include "support/ModuleTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using ModuleTestKit::noise;
    using ModuleTestKit::set;

    // Slot A on the test cabinet, stereo in, at 48 kHz in blocks of 64.
    std::unique_ptr<CabinetEngine> makeEngine()
    {
        auto engine = ModuleTestKit::prepared<CabinetEngine> (48000.0f, 64, 2, [] (CabinetEngine& e) {
            e.setText (CabinetEngine::cabTypeA, CabinetFiles::testCabinet);
            e.setText (CabinetEngine::micTypeA, CabinetFiles::testMicrophone);
            e.setParameter (CabinetEngine::cabOnA, 1.0f);
        });
        EXPECT_FALSE (engine->hasMissingData());
        return engine;
    }

    // One block of noise through the engine; whether it came out unchanged.
    bool passesUnchanged (CabinetEngine& engine, unsigned seed)
    {
        auto left = noise (64, seed), right = noise (64, seed + 1u);
        const auto inLeft = left, inRight = right;
        engine.process (left.data(), right.data(), 64);
        return left == inLeft && right == inRight;
    }

    // Bypassed, the convolution does not run, so a build made meanwhile
    // waits; the first block of the fade back in plays it.
    TEST (CabinetEngine, AResponseBuiltWhileBypassedWaitsForTheFadeBackIn)
    {
        auto engine = makeEngine();
        set (*engine, CabinetEngine::onBypass, 0.0f);
        for (int block = 0; block < 8; ++block)
            passesUnchanged (*engine, 10u + (unsigned) block);
        ASSERT_EQ (engine->getFadeState(), BypassFadeState::bypassed);

        set (*engine, CabinetEngine::micAxisA, 1.0f);
        EXPECT_EQ (engine->getConvolver().getHandOverState(), ImpulseHandOverState::ready);
        for (int block = 0; block < 4; ++block)
            EXPECT_TRUE (passesUnchanged (*engine, 20u + (unsigned) block));
        EXPECT_EQ (engine->getConvolver().getHandOverState(), ImpulseHandOverState::ready);

        set (*engine, CabinetEngine::onBypass, 1.0f);
        EXPECT_FALSE (passesUnchanged (*engine, 30u));
        EXPECT_EQ (engine->getConvolver().getHandOverState(), ImpulseHandOverState::idle);
    }

    // Both slots off, the input passes bit for bit, and the response built
    // for that choice is taken over all the same.
    TEST (CabinetEngine, BothSlotsOffPassTheInputAndTakeTheBuildOver)
    {
        auto engine = makeEngine();
        EXPECT_FALSE (passesUnchanged (*engine, 40u));

        set (*engine, CabinetEngine::cabOnA, 0.0f);
        EXPECT_EQ (engine->getConvolver().getHandOverState(), ImpulseHandOverState::ready);
        EXPECT_TRUE (passesUnchanged (*engine, 41u));
        EXPECT_EQ (engine->getConvolver().getHandOverState(), ImpulseHandOverState::idle);
    }
}

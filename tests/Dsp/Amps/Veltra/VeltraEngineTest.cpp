// The Veltra amp engine: its parameters, the input gain of 0.8 without an
// output gain, the on/off fade to the unscaled input, knob changes reaching
// only the target chain and the oversampling switch. What every amp engine
// does (changes from another thread, a bounded sweep, distortion growing
// with Gain, channel changes without a click) is in AmpEngineSuiteTest.cpp.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Modules/ModuleAmpVeltraModel.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using Veltra127 = ModuleAmpVeltraModel;
    static_assert (AmpRows::present ({ VeltraLayout::indices.onBypass, VeltraLayout::indices.channel, VeltraLayout::indices.gain, VeltraLayout::indices.presence, VeltraLayout::indices.oversampling }), "the knobs these tests move");

    std::unique_ptr<Veltra127> makePrepared (const AmpTest::Settings& s)
    {
        auto m = std::make_unique<Veltra127>();
        m->reset();
        m->setSampleRate (s.rate);
        m->setBlockSize (s.blockSize, true);
        m->setTempo (120.0f);
        m->setParameter (VeltraLayout::indices.onBypass, s.on ? 1.0f : 0.0f);
        m->setParameter (VeltraLayout::indices.channel, 0.5f * (float) s.channel);
        m->setParameter (VeltraLayout::indices.oversampling, (float) s.oversampling / 3.0f);
        m->setParameter (VeltraLayout::indices.gain, s.gain);
        m->prepare();
        m->setNumInputsUsed (s.stereo ? 2 : 1);
        return m;
    }

    using AmpTest::change;
    using AmpTest::firstExactFrom;
    using AmpTest::tail;

    // Active: the output is the sounding chain's output for the input times 0.8
    // (in float), 3 dB down (times 0.708, in float: the default-level
    // correction), sample for sample, in every channel.
    TEST (VeltraEngine, ActiveOutputIsTheChainOfTheScaledInput)
    {
        const auto left = AmpTest::sine (196.0, 0.4, 48000.0, 3000);
        const auto right = AmpTest::sweep (80.0, 4000.0, 0.3, 48000.0, 3000);
        for (int channel = 0; channel < 3; ++channel)
        {
            AmpTest::Settings s;
            s.channel = channel;
            s.oversampling = 1;
            s.gain = 0.7f;
            auto m = makePrepared (s);

            ChannelCore* chain = channel == 0   ? (ChannelCore*) new VeltraAmpClean()
                                 : channel == 1 ? (ChannelCore*) new VeltraAmpCrunch()
                                                : (ChannelCore*) new VeltraAmpLead();
            std::unique_ptr<ChannelCore> owned (chain);
            for (int k = 0; k < knobNumber (VeltraKnob::count); ++k)
                chain->setKnob (k, k == knobNumber (VeltraKnob::gain) ? 0.7f : 0.5f);
            chain->setSampleRate (48000.0f);
            chain->setOversampling (1);
            chain->reinitialise();

            std::vector<float> l (left), r (right), el (left), er (right);
            for (auto& v : el)
                v *= 0.8f;
            for (auto& v : er)
                v *= 0.8f;
            for (size_t i = 0; i < l.size(); i += 128)
            {
                const int n = (int) std::min<size_t> (128, l.size() - i);
                m->process (l.data() + i, r.data() + i, n);
                chain->processStereo (el.data() + i, er.data() + i, n);
            }
            for (auto* out : { &el, &er })
                for (auto& v : *out)
                    v *= 0.708f;
            EXPECT_EQ (l, el) << channel;
            EXPECT_EQ (r, er) << channel;
        }
    }

    // Switching off fades from the chain's output to the unscaled input over the
    // 4.5 ms fade (215 samples at 48 kHz); from its end the input passes exactly.
    // Switching on again: the chains were cleared and hear the input rise over
    // the fade, so after it the output is exactly that of a freshly prepared
    // engine fed the same rise.
    TEST (VeltraEngine, SwitchingOffFadesToTheUnscaledInput)
    {
        AmpTest::Settings s;
        s.blockSize = 64;
        auto m = makePrepared (s);
        const auto input = AmpTest::sine (110.0, 0.25, 48000.0, 6000);
        const size_t off = 1024, on = 2048;
        const auto y = AmpTest::runSwitchedOffAndOn (*m, input, 64, off, on);
        EXPECT_EQ (m->getFadeLength(), 215);

        size_t exactOff = off;
        while (exactOff < on && y[exactOff] != input[exactOff])
            ++exactOff;
        for (size_t i = exactOff; i < on; ++i)
            ASSERT_EQ (y[i], input[i]) << i;
        EXPECT_GE (exactOff - off, 215u);
        EXPECT_LE (exactOff - off, 217u);

        auto fresh = makePrepared (s);
        const auto reference = AmpTest::run (*fresh, AmpTest::risingTail (input, on, 215), 64);
        const size_t exactOn = firstExactFrom (y, reference, on);
        EXPECT_GE (exactOn - on, 215u);
        EXPECT_LE (exactOn - on, 217u);
    }

    // A stage's target design, every coefficient of it.
    template <class Stage>
    std::vector<double> targetsOf (const Stage& stage)
    {
        return { stage.getTargetCoefficients(), stage.getTargetCoefficients() + Stage::numCoefficients };
    }
    static_assert (VeltraGain::numCoefficients == 5 && VeltraTonestack::numCoefficients == 8
                       && VeltraPresence::numCoefficients == 5,
                   "the designs the Presence test compares");

    // The engine with its crunch channel sounding after a block of 0.1;
    // block() plays the next block (the lanes keep what the last one left).
    struct CrunchSounding
    {
        std::unique_ptr<Veltra127> engine;
        std::vector<float> l = std::vector<float> (64, 0.1f), r = l;

        CrunchSounding()
        {
            AmpTest::Settings s;
            s.channel = 1;
            engine = makePrepared (s);
            block();
        }
        void block() { engine->process (l.data(), r.data(), 64); }
    };

    // A Presence change (setParameter and parameterChanged) redesigns only the
    // presence stage of the target chain; the other chains only store it.
    TEST (VeltraEngine, PresenceChangeReachesOnlyThePresenceStageOfTheTargetChain)
    {
        CrunchSounding sounding;
        auto& m = sounding.engine;

        auto& crunch = m->getCrunchChain();
        const auto gainBefore = targetsOf (crunch.getGainStage());
        const auto stackBefore = targetsOf (crunch.getToneStack());
        const auto presenceBefore = targetsOf (crunch.getPresenceStage());

        change (*m, VeltraLayout::indices.presence, 0.9f);
        EXPECT_EQ (crunch.getPresenceStage().getPresence(), 0.5f) << "nothing happens before the next block";
        sounding.block();

        EXPECT_EQ (crunch.getPresenceStage().getPresence(), 0.9f);
        EXPECT_NE (presenceBefore, targetsOf (crunch.getPresenceStage()));
        EXPECT_TRUE (crunch.getPresenceStage().isRamping()) << "the new design glides in";
        EXPECT_EQ (gainBefore, targetsOf (crunch.getGainStage()));
        EXPECT_EQ (stackBefore, targetsOf (crunch.getToneStack()));
        EXPECT_EQ (m->getCleanChain().getPresenceStage().getPresence(), 0.5f);
        EXPECT_EQ (m->getLeadChain().getPresenceStage().getPresence(), 0.5f);
        EXPECT_EQ (m->getCleanChain().getKnob (VeltraKnob::presence), 0.9f) << "stored for when it is brought into play";

        change (*m, VeltraLayout::indices.channel, 1.0f);
        sounding.block();
        EXPECT_EQ (m->getLeadChain().getPresenceStage().getPresence(), 0.9f);
    }

    // A value stored without a request (a silent load) stays in the store
    // until the chain that plays it is restarted: a channel brought into
    // play takes the stored knobs, while the sounding one keeps its design.
    TEST (VeltraEngine, AChannelBroughtIntoPlayTakesTheStoredKnobs)
    {
        CrunchSounding sounding;
        auto& m = sounding.engine;

        m->setParameter (VeltraLayout::indices.presence, 0.9f);
        sounding.block();
        EXPECT_EQ (m->getCrunchChain().getPresenceStage().getPresence(), 0.5f) << "stored only";

        change (*m, VeltraLayout::indices.channel, 1.0f);
        sounding.block();
        EXPECT_EQ (m->getLeadChain().getPresenceStage().getPresence(), 0.9f);
        EXPECT_EQ (m->getCrunchChain().getPresenceStage().getPresence(), 0.5f);
    }

    // An oversampling change: fade to silence, the target chain rebuilt at the
    // tick, fade in; afterwards exactly a fresh engine at the new factor.
    TEST (VeltraEngine, OversamplingSwitchRebuildsTheTargetChain)
    {
        const float rate = 48000.0f;
        const int length = ChannelAmpEngine::silenceFadeLength (rate);
        const auto input = AmpTest::sine (110.0, 0.25, rate, 3 * length + 2048);
        AmpTest::Settings s;
        s.blockSize = 128;
        s.channel = 2;
        auto m = makePrepared (s);
        size_t restart = 0;
        const auto y = AmpTest::run (*m, input, 128, [&] (int start) {
            if (start == 1024)
                change (*m, VeltraLayout::indices.oversampling, 1.0f);
            if (restart == 0 && start > 1024 + length + 256)
            {
                EXPECT_EQ (m->getFadeState(), BypassFadeState::silent);
                m->timerCallback();
                EXPECT_EQ (m->getCore (2)->getOversamplingFactor(), 8);
                EXPECT_EQ (m->getCore (0)->getOversamplingFactor(), 1) << "only the target chain";
                restart = (size_t) start;
            }
        });
        ASSERT_GT (restart, 0u);
        for (size_t i = 1024 + (size_t) length + 2; i < restart; ++i)
            ASSERT_EQ (y[i], 0.0f) << i;

        s.oversampling = 3;
        auto fresh = makePrepared (s);
        const auto reference = AmpTest::run (*fresh, tail (input, restart), 128);
        const size_t exact = firstExactFrom (y, reference, restart);
        EXPECT_GE (exact - restart, (size_t) length);
        EXPECT_LE (exact - restart, (size_t) length + 2);
    }
}

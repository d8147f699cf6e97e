// The Cinnabrix amps on the ChannelAmpEngine machinery: their parameters and
// two channels, knob updates reaching the network that carries them in the
// target core only, channel crossfades with an exact end. What every amp
// engine does (changes from another thread, a bounded sweep, distortion
// growing with Gain, channel changes without a click) is in
// AmpEngineSuiteTest.cpp.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using CA = ModuleAmpCinnabrixAModel;
    using CB = ModuleAmpCinnabrixBModel;
    using CC = ModuleAmpCinnabrixCModel;

    using AmpTest::change;
    using AmpTest::firstExactFrom;
    using AmpTest::tail;

    //==============================================================================
    //==============================================================================
    // A knob change recomputes, in the target core only, the network that
    // carries the knob; the other core takes the stored value when it is brought
    // into play.
    TEST (CinnabrixEngine, KnobUpdatesReachOnlyTheTargetCore)
    {
        std::vector<float> l (64, 0.0f), r (l);
        {
            auto m = AmpTest::makePrepared<CA> ({});
            change (*m, 2, 0.9f);
            change (*m, 4, 0.2f);
            m->process (l.data(), r.data(), 64);
            EXPECT_EQ (m->getCleanCore().getGainToneNetwork().getGain(), 0.9f);
            EXPECT_EQ (m->getCleanCore().getGainToneNetwork().getMid(), 0.2f) << "Mid shares the gain and tone network";
            EXPECT_EQ (m->getLeadCore().getGainNetwork().getGain(), 0.5f) << "stored, not handed on";

            change (*m, 1, 1.0f);
            m->process (l.data(), r.data(), 64);
            EXPECT_EQ (m->getLeadCore().getGainNetwork().getGain(), 0.9f) << "taken over when brought into play";
            EXPECT_EQ (m->getLeadCore().getToneStack().getMid(), 0.2f);
        }
        {
            auto m = AmpTest::makePrepared<CB> ({});
            change (*m, 7, 0.2f);
            m->process (l.data(), r.data(), 64);
            EXPECT_DOUBLE_EQ (m->getCleanCore().getMasterSmoother().getTargetGain(), (double) 0.2f) << "a master ramp";
            EXPECT_DOUBLE_EQ (m->getLeadCore().getMasterSmoother().getTargetGain(), 0.5);
        }
        {
            AmpTest::Settings s;
            s.channel = 1;
            auto m = AmpTest::makePrepared<CC> (s);
            change (*m, 6, 0.8f);
            change (*m, 7, 0.3f);
            m->process (l.data(), r.data(), 64);
            EXPECT_EQ (m->getLeadCore().getToneNetwork().getPresence(), 0.8f);
            EXPECT_EQ (m->getLeadCore().getToneNetwork().getMaster(), 0.3f);
            EXPECT_EQ (m->getCleanCore().getToneNetwork().getPresence(), 0.5f);
        }
    }

    // A channel change crossfades over the band's length (2048 samples at
    // 44.1 kHz) and ends exactly on a fresh engine's output on the new channel.
    TEST (CinnabrixEngine, ChannelCrossfadeEndsExactly)
    {
        const float rate = 44100.0f;
        const int length = ChannelAmpEngine::channelCrossfadeLength (rate);
        ASSERT_EQ (length, 2048);
        auto check = [&] (auto tag) {
            using Module = decltype (tag);
            AmpTest::Settings s;
            s.rate = rate;
            s.blockSize = 64;
            auto m = AmpTest::makePrepared<Module> (s);
            const size_t at = 512;
            const auto input = AmpTest::sine (110.0, 0.25, rate, (int) at + length + 1024);
            const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
                if (start == (int) at)
                    change (*m, 1, 1.0f);
            });
            EXPECT_EQ (m->getFadeLength(), length);
            EXPECT_EQ (m->getChannelSounding(), 1);

            s.channel = 1;
            auto fresh = AmpTest::makePrepared<Module> (s);
            const auto reference = AmpTest::run (*fresh, tail (input, at), 64);
            EXPECT_EQ (firstExactFrom (y, reference, at) - at, (size_t) length) << m->getName();
        };
        check (CA());
        check (CB());
        check (CC());
    }
}

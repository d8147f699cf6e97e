// The switching machinery of the channel amp engines, on the Lattora amps:
// parameters, bypass fades, channel crossfades, the oversampling switch behind
// a fade to silence. Changes from another thread and channel changes
// without a click, for every amp: AmpEngineSuiteTest.cpp.
//
// Exactness checks compare against a fresh engine: a core brought into play
// (reinitialised) or cleared after a fade-out is in the same state as the core
// of a newly prepared engine, so once a fade has ended the output must equal
// that engine's output sample for sample.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using LI = ModuleAmpLattoraIModel;
    using LII = ModuleAmpLattoraIIModel;
    using LIII = ModuleAmpLattoraIIIModel;

    using AmpTest::change;
    using AmpTest::firstExactFrom;
    using AmpTest::tail;

    //==============================================================================
    //==============================================================================
    // The on/off fade lasts 0.0045 s of samples, the product taken in float and
    // truncated (215 at 48 kHz, not 216). Switching off: the output reaches the
    // input exactly after fadeLength + 1 or + 2 samples (the gains accumulate in
    // float). Switching on again: the cores were cleared at the end of the
    // fade-out and hear the input rise over the fade, so after the fade-in the
    // output is exactly that of a fresh engine fed the same rise.
    TEST (ChannelAmpEngine, BypassFadeLengthsAndEnds)
    {
        struct Case
        {
            float rate;
            int expected;
        };
        for (const auto& c : { Case { 44100.0f, 198 }, Case { 48000.0f, 215 }, Case { 96000.0f, 431 },
                               Case { 22050.0f, (int) (22050.0f * 0.0045f) }, Case { 192000.0f, (int) (192000.0f * 0.0045f) } })
        {
            AmpTest::Settings s;
            s.rate = c.rate;
            s.blockSize = 64;
            auto m = AmpTest::makePrepared<LIII> (s);
            const auto input = AmpTest::sine (110.0, 0.25, c.rate, 2048 + 4 * 1024);
            const size_t off = 1024, on = 2048;
            const auto y = AmpTest::runSwitchedOffAndOn (*m, input, 64, off, on);
            EXPECT_EQ (m->getFadeLength(), c.expected) << c.rate;

            // Switched off: from the end of the fade the input passes untouched.
            size_t exactOff = off;
            while (exactOff < on && y[exactOff] != input[exactOff])
                ++exactOff;
            for (size_t i = exactOff; i < on; ++i)
                ASSERT_EQ (y[i], input[i]) << c.rate << " at " << i;
            EXPECT_GE (exactOff - off, (size_t) c.expected) << c.rate;
            EXPECT_LE (exactOff - off, (size_t) c.expected + 2) << c.rate;

            // Switched on: after the fade, exactly a freshly prepared engine
            // whose input rose over the fade as the cleared one's does.
            auto fresh = AmpTest::makePrepared<LIII> (s);
            const auto reference = AmpTest::run (*fresh, AmpTest::risingTail (input, on, c.expected), 64);
            const size_t exactOn = firstExactFrom (y, reference, on);
            EXPECT_GE (exactOn - on, (size_t) c.expected) << c.rate;
            EXPECT_LE (exactOn - on, (size_t) c.expected + 2) << c.rate;
            EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        }
    }

    TEST (ChannelAmpEngine, SettingOnBypassToItsValueStartsNothing)
    {
        auto m = AmpTest::makePrepared<LI> ({});
        change (*m, 0, 0.9f);
        std::vector<float> block (64, 0.1f), right (block);
        m->process (block.data(), right.data(), 64);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        EXPECT_EQ (m->getWetGain(), 1.0f);
    }

    //==============================================================================
    // The channel crossfade length by rate band: 1024 samples below 34050 Hz,
    // 2048 below 68000 Hz (so 2048 at 44.1 kHz), 4096 below 136000 Hz, 8192
    // above. The steps are powers of two, so the gains land exactly on 0 and 1:
    // from fadeLength samples after the change on, the output is exactly a fresh
    // engine's on the new channel (the new core starts reinitialised).
    TEST (ChannelAmpEngine, ChannelCrossfadeLengthByBandAndExactEnd)
    {
        struct Case
        {
            float rate;
            int expected;
        };
        for (const auto& c : { Case { 22050.0f, 1024 }, Case { 44100.0f, 2048 }, Case { 48000.0f, 2048 },
                               Case { 96000.0f, 4096 }, Case { 192000.0f, 8192 } })
        {
            AmpTest::Settings s;
            s.rate = c.rate;
            s.blockSize = 64;
            auto m = AmpTest::makePrepared<LII> (s);
            const size_t at = 512;
            const auto input = AmpTest::sine (110.0, 0.25, c.rate, (int) at + c.expected + 1024);
            const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
                if (start == (int) at)
                    change (*m, 1, 1.0f);
            });
            EXPECT_EQ (m->getFadeLength(), c.expected) << c.rate;
            EXPECT_EQ (m->getChannelSounding(), 2);
            EXPECT_FALSE (m->isCrossfading());

            s.channel = 2;
            auto fresh = AmpTest::makePrepared<LII> (s);
            const auto reference = AmpTest::run (*fresh, tail (input, at), 64);
            EXPECT_EQ (firstExactFrom (y, reference, at) - at, (size_t) c.expected) << c.rate;
        }
    }

    // Quick changes. While two signals u and v are blended with gains that move by
    // `step` per sample in opposite directions (and sum to 1), each output step is
    // at most max (|u[i] - u[i-1]|, |v[i] - v[i-1]|) + step (|u[i-1]| + |v[i-1]|).
    // Checked sample by sample on three quick changes, against references run on
    // their own: a bypass fade turned round half-way (it must turn from where it
    // stands), a channel asked for half-way through a crossfade (it must wait for
    // the crossfade to end instead of dropping the half-faded channel), and the
    // channel still sounding asked for again (the crossfade must turn round, not
    // restart the sounding core).
    TEST (ChannelAmpEngine, QuickChangesNeverJump)
    {
        const float rate = 48000.0f;
        const int block = 64;
        const int crossfade = ChannelAmpEngine::channelCrossfadeLength (rate);
        const double crossfadeStep = 1.0 / crossfade;
        const double bypassStep = 1.0 / ChannelAmpEngine::bypassFadeLength (rate);
        const auto input = AmpTest::sine (110.0, 0.25, rate, 16384);

        // u, v: the blended signals, each given with the index of input its
        // sample 0 belongs to; before that a reference is silent (its core
        // starts from rest), so the check may begin on its first sample.
        auto checkBlend = [] (const std::vector<float>& y, const std::vector<float>& u, size_t uFrom,
                              const std::vector<float>& v, size_t vFrom, size_t from, size_t to, double step,
                              const char* what) {
            auto at = [] (const std::vector<float>& signal, size_t signalFrom, size_t i) {
                return i < signalFrom ? 0.0 : (double) signal[i - signalFrom];
            };
            for (size_t i = from + 1; i < to; ++i)
            {
                const double du = std::abs (at (u, uFrom, i) - at (u, uFrom, i - 1));
                const double dv = std::abs (at (v, vFrom, i) - at (v, vFrom, i - 1));
                const double bound = std::max (du, dv) + step * (std::abs (at (u, uFrom, i - 1)) + std::abs (at (v, vFrom, i - 1)))
                                     + 1.0e-6;
                ASSERT_LE (std::abs (y[i] - y[i - 1]), bound) << what << " at " << i;
            }
        };
        auto fromChannel = [&] (int channel, size_t at) {
            AmpTest::Settings s;
            s.blockSize = block;
            s.channel = channel;
            auto m = AmpTest::makePrepared<LI> (s);
            return AmpTest::run (*m, tail (input, at), block);
        };

        // Bypass off, and on again 64 samples later, at several points of the wave.
        for (size_t off : { 1024u, 1088u, 1152u, 1216u })
        {
            AmpTest::Settings s;
            s.blockSize = block;
            auto m = AmpTest::makePrepared<LI> (s);
            const auto y = AmpTest::runSwitchedOffAndOn (*m, input, block, off, off + (size_t) block);
            const auto wet = fromChannel (0, 0);
            checkBlend (y, wet, 0, input, 0, off - 1, off + 400, bypassStep, "bypass turned round");
        }

        // 0 -> 1, and 2 asked for half-way through that crossfade.
        {
            AmpTest::Settings s;
            s.blockSize = block;
            auto m = AmpTest::makePrepared<LI> (s);
            const size_t first = 1024, second = first + (size_t) crossfade / 2;
            size_t started = 0, previous = 0;
            const auto y = AmpTest::run (*m, input, block, [&] (int start) {
                if (started == 0 && m->getChannelTarget() == 2)
                    started = previous;
                previous = (size_t) start;
                if (start == (int) first)
                    change (*m, 1, 0.5f);
                if (start == (int) second)
                    change (*m, 1, 1.0f);
            });
            ASSERT_GE (started, first + (size_t) crossfade) << "the second crossfade waits for the first";
            const auto a = fromChannel (0, 0), b = fromChannel (1, first), c = fromChannel (2, started);
            checkBlend (y, a, 0, b, first, first - 1, started, crossfadeStep, "first crossfade");
            checkBlend (y, b, first, c, started, started - 1, started + (size_t) crossfade + 2, crossfadeStep,
                        "second crossfade");
            EXPECT_EQ (m->getChannelSounding(), 2);
        }

        // 2 -> 0, and 2 again half-way: the crossfade turns round.
        {
            AmpTest::Settings s;
            s.blockSize = block;
            s.channel = 2;
            auto m = AmpTest::makePrepared<LI> (s);
            const size_t first = 1024, second = first + (size_t) crossfade / 2;
            const auto y = AmpTest::run (*m, input, block, [&] (int start) {
                if (start == (int) first)
                    change (*m, 1, 0.0f);
                if (start == (int) second)
                    change (*m, 1, 1.0f);
            });
            const auto c = fromChannel (2, 0), a = fromChannel (0, first);
            checkBlend (y, c, 0, a, first, first - 1, second + (size_t) crossfade, crossfadeStep, "turned round");
            EXPECT_EQ (m->getChannelSounding(), 2);
            EXPECT_FALSE (m->isCrossfading());
            // Back on the sounding core, which never stopped.
            EXPECT_EQ (tail (y, second + (size_t) crossfade), tail (c, second + (size_t) crossfade));
        }
    }

    //==============================================================================
    // Oversampling change with the module on: 0.25 s fade to silence, silence
    // (held) until the timer's tick, the channel rebuilt at the new factor, then
    // 0.25 s fade in; afterwards exactly a fresh engine at the new factor.
    TEST (ChannelAmpEngine, OversamplingSwitchFadesThroughSilence)
    {
        const float rate = 48000.0f;
        const int length = ChannelAmpEngine::silenceFadeLength (rate);
        ASSERT_EQ (length, 12000);
        const int block = 64;
        const auto input = AmpTest::sine (110.0, 0.25, rate, 3 * length + 4096);

        AmpTest::Settings s;
        s.blockSize = block;
        s.channel = 1;
        auto m = AmpTest::makePrepared<LII> (s);
        const size_t at = 1024;
        size_t restart = 0;
        const auto y = AmpTest::run (*m, input, block, [&] (int start) {
            if (start == (int) at)
                change (*m, 7, 2.0f / 3.0f);
            if (restart == 0 && start > (int) at + length + 2 * block)
            {
                EXPECT_EQ (m->getFadeState(), BypassFadeState::silent);
                EXPECT_TRUE (m->isSilentReached());
                EXPECT_EQ (m->getCore (1)->getOversamplingFactor(), 1) << "not rebuilt before the tick";
                m->timerCallback();
                EXPECT_FALSE (m->isSilentReached());
                EXPECT_EQ (m->getCore (1)->getOversamplingFactor(), 4);
                EXPECT_EQ (m->getCore (0)->getOversamplingFactor(), 1) << "only the playing channel is rebuilt";
                restart = (size_t) start;
            }
        });
        ASSERT_GT (restart, 0u);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);

        // Fading down, then exact silence until the restart.
        EXPECT_GT (AmpTest::peak (y, at + 1000, at + 2000), 0.01);
        for (size_t i = at + (size_t) length + 2; i < restart; ++i)
            ASSERT_EQ (y[i], 0.0f) << i;

        s.oversampling = 2;
        auto fresh = AmpTest::makePrepared<LII> (s);
        const auto reference = AmpTest::run (*fresh, tail (input, restart), block);

        // A fade of gain w over L samples moves w y by at most |y[i] - y[i-1]| + |y| / L.
        const double steepest = std::max (AmpTest::maxJump (y, 1, at), AmpTest::maxJump (reference, 1, reference.size()));
        const double loudest = std::max (AmpTest::peak (y, 0, at), AmpTest::peak (reference));
        EXPECT_LE (AmpTest::maxJump (y, at, restart + (size_t) length + 2), steepest + loudest / length + 1.0e-6);
        const size_t exact = firstExactFrom (y, reference, restart);
        EXPECT_GE (exact - restart, (size_t) length);
        EXPECT_LE (exact - restart, (size_t) length + 2);
    }

    // With the module off nothing is heard: the input passes untouched, the
    // rebuild runs at the next tick and the engine stays off. Switching it on
    // before the tick waits for the rebuild and then fades in over the input.
    TEST (ChannelAmpEngine, OversamplingSwitchWithTheModuleOff)
    {
        AmpTest::Settings s;
        s.on = false;
        s.blockSize = 64;
        auto m = AmpTest::makePrepared<LI> (s);
        const auto input = AmpTest::sine (110.0, 0.25, 48000.0, 4096);
        bool ticked = false;
        const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
            if (start == 256)
                change (*m, 7, 1.0f);
            if (start == 512)
                change (*m, 0, 1.0f); // waits for the rebuild
            if (start == 1024)
            {
                EXPECT_TRUE (m->isSilentReached());
                EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
                m->timerCallback();
                ticked = true;
                EXPECT_EQ (m->getCore (0)->getOversamplingFactor(), 8);
            }
        });
        ASSERT_TRUE (ticked);
        for (size_t i = 0; i < 1024; ++i)
            ASSERT_EQ (y[i], input[i]) << i;
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        EXPECT_LE (AmpTest::maxJump (y, 1000, 2000), AmpTest::maxJump (y, 2000, y.size()) + 0.02);
    }

    // Switched off while fading to silence: an ordinary fade-out to the input,
    // and the rebuild still runs once the engine is bypassed.
    TEST (ChannelAmpEngine, SwitchedOffDuringTheMuteStillRebuilds)
    {
        AmpTest::Settings s;
        s.blockSize = 64;
        auto m = AmpTest::makePrepared<LI> (s);
        const auto input = AmpTest::sine (110.0, 0.25, 48000.0, 8192);
        const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
            if (start == 1024)
                change (*m, 7, 1.0f / 3.0f);
            if (start == 2048)
                change (*m, 0, 0.0f);
            if (start == 4096)
            {
                EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
                EXPECT_TRUE (m->isSilentReached());
                m->timerCallback();
                EXPECT_EQ (m->getCore (0)->getOversamplingFactor(), 2);
            }
        });
        EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
        for (size_t i = 2048 + 220; i < y.size(); ++i)
            ASSERT_EQ (y[i], input[i]) << i;
    }

    TEST (ChannelAmpEngine, PrepareDuringAPendingSwitchComesBackAtOnce)
    {
        auto m = AmpTest::makePrepared<LIII> ({});
        std::vector<float> l (64, 0.1f), r (l);
        change (*m, 7, 1.0f / 3.0f);
        for (int b = 0; b < 10; ++b)
            m->process (l.data(), r.data(), 64);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::fadingOutToSilence);
        m->prepare();
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        EXPECT_FALSE (m->isSilentReached());
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ (m->getCore (channel)->getOversamplingFactor(), 2);
        m->process (l.data(), r.data(), 64);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
    }

    //==============================================================================
    // A knob change is made on the target channel only; the other cores take the
    // stored value when they are brought into play.
    TEST (ChannelAmpEngine, KnobUpdatesReachOnlyTheTargetCore)
    {
        auto m = AmpTest::makePrepared<LII> ({});
        std::vector<float> l (64, 0.0f), r (l);
        change (*m, 2, 0.9f);
        m->process (l.data(), r.data(), 64);
        EXPECT_DOUBLE_EQ (m->getCleanCore().getGainSmoother().getTargetGain(), (double) 0.9f);
        EXPECT_EQ (m->getLeadCore().getGainNetwork().getGain(), 0.5f) << "stored, not handed on";

        change (*m, 1, 0.5f);
        m->process (l.data(), r.data(), 64);
        EXPECT_EQ (m->getLeadCore().getGainNetwork().getGain(), 0.9f) << "taken over when brought into play";
        EXPECT_EQ (m->getLeadBoostCore().getGainNetwork().getGain(), 0.5f);
    }

    // A block longer than the prepared size is run in pieces: no allocation, and
    // the same output as blocks of the prepared size.
    TEST (ChannelAmpEngine, LongBlocksNeedNoAllocation)
    {
        AmpTest::Settings s;
        s.blockSize = 64;
        s.channel = 1;
        s.oversampling = 1;
        auto a = AmpTest::makePrepared<LI> (s);
        auto b = AmpTest::makePrepared<LI> (s);
        const auto input = AmpTest::sine (220.0, 0.3, 48000.0, 3000);

        const auto small = AmpTest::run (*a, input, 64);
        std::vector<float> l (input), r (input);
        AllocationCounter::Scope scope;
        b->process (l.data(), r.data(), (int) l.size());
        EXPECT_EQ (scope.count(), 0u);
        EXPECT_EQ (l, small);
    }
}

// Cleared chains are never heard before they are warmed up again: the end
// of a fade to bypass clears the chains the audio thread runs, and until the
// timer has warmed the sounding channel no block runs them (a switch-on that
// comes first waits); a channel made ready before the clear is prepared anew
// before it comes in; a clear made while a warm-up runs is warmed up again.
// Run from a cleared state, the Glaivor A power amp steps by more than half
// of full scale in its first samples.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    namespace L = GlaivorLayout;
    static_assert (AmpRows::present ({ L::indices.onBypass, L::indices.channel }), "the knobs these tests move");

    struct Player
    {
        ChannelAmpEngine& m;
        int n = 0;

        // One block of a 110 Hz tone; returns the input and leaves the output in `out`.
        std::vector<float> block (std::vector<float>& out)
        {
            std::vector<float> in (64), right (64);
            for (int i = 0; i < 64; ++i, ++n)
                in[(size_t) i] = (float) (0.25 * std::sin (2.0 * AmpTest::pi * 110.0 * n / 48000.0));
            out = in;
            right = in;
            m.process (out.data(), right.data(), 64);
            return in;
        }

        void play (int blocks)
        {
            std::vector<float> out;
            for (int b = 0; b < blocks; ++b)
                block (out);
        }
    };

    // The steepest step of a fade-in over `blocks`, and the bound of the module
    // invariants' bypass check it must keep under: twice the steepest step of
    // the amp on its own (`reference`, played alongside) or of the tone, plus
    // what a 1 ms fade adds. A cold chain's first samples break it many times
    // over.
    struct FadeIn
    {
        double worst, bound;
    };

    FadeIn fadeIn (Player& p, Player& reference, int blocks)
    {
        std::vector<float> out, wet;
        double wetSteepest = 0.0, wetPeak = 0.0, worst = 0.0;
        float last = 0.0f, lastWet = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            p.block (out);
            reference.block (wet);
            for (size_t i = 0; i < out.size(); ++i)
            {
                if (b > 0 || i > 0)
                {
                    worst = std::max (worst, (double) std::abs (out[i] - last));
                    wetSteepest = std::max (wetSteepest, (double) std::abs (wet[i] - lastWet));
                }
                wetPeak = std::max (wetPeak, (double) std::abs (wet[i]));
                last = out[i];
                lastWet = wet[i];
            }
        }
        const double drySteepest = 0.25 * 2.0 * AmpTest::pi * 110.0 / 48000.0;
        return { worst, 2.0 * std::max (wetSteepest, drySteepest) + (wetPeak + 0.25) / 48.0 };
    }

    // An amp as the floor prepares it, in blocks of 64, and its player.
    std::unique_ptr<ORAD140> preparedAmp()
    {
        AmpTest::Settings s;
        s.blockSize = 64;
        return AmpTest::makePrepared<ORAD140> (s);
    }

    struct TubeTableColdChains : ::testing::Test
    {
        std::unique_ptr<ORAD140> m = preparedAmp();
        Player p { *m };
    };

    TEST_F (TubeTableColdChains, SwitchOnBeforeTheWarmUpWaitsForIt)
    {
        p.play (200);

        change (*m, L::indices.onBypass, 0.0f);
        p.play (10); // the fade out ends: the chains are cleared
        ASSERT_EQ (m->getFadeState(), BypassFadeState::bypassed);

        change (*m, L::indices.onBypass, 1.0f);
        for (int b = 0; b < 20; ++b)
        {
            std::vector<float> out;
            const auto in = p.block (out);
            ASSERT_EQ (out, in) << "a cold chain ran, block " << b;
        }
        EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed) << "the switch-on waits for the warm-up";

        m->timerCallback(); // the warm-up

        auto steady = preparedAmp();
        Player reference { *steady };
        reference.play (p.n / 64);
        const auto [worst, bound] = fadeIn (p, reference, 100);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        EXPECT_LT (worst, bound) << "the warmed chains fade in without a thump";
    }

    TEST_F (TubeTableColdChains, AChannelReadyBeforeAClearIsPreparedAgain)
    {
        p.play (20);

        // Ch2 made ready by the timer, then the request turns back before a block takes it.
        change (*m, L::indices.channel, 1.0f);
        p.play (1);
        m->timerCallback();
        change (*m, L::indices.channel, 0.0f);
        p.play (1);
        ASSERT_EQ (m->getChannelTarget(), 0);

        change (*m, L::indices.onBypass, 0.0f);
        p.play (10);
        change (*m, L::indices.onBypass, 1.0f);
        m->timerCallback();
        p.play (20);
        ASSERT_EQ (m->getFadeState(), BypassFadeState::active);

        const int runsBefore = m->getChannel (1)->getChainRuns();
        change (*m, L::indices.channel, 1.0f);
        p.play (1);
        EXPECT_EQ (m->getChannelTarget(), 0) << "the cleared channel came in without being prepared";
        m->timerCallback();
        p.play (1);
        EXPECT_EQ (m->getChannelTarget(), 1);
        EXPECT_GT (m->getChannel (1)->getChainRuns(), runsBefore + 1) << "restarted and warmed up";
    }

    // A clear that comes (from the floor, on another thread) while the timer
    // warms the sounding channel up is not lost, and does not run under the
    // warm-up: the channel is warmed up again after it, so switched on, the amp
    // fades in warm, without a cold chain's thump.
    TEST_F (TubeTableColdChains, AClearDuringAWarmUpIsWarmedUpAgain)
    {
        p.play (20);
        auto steady = preparedAmp();
        Player reference { *steady };
        reference.play (20);

        for (int round = 0; round < 12; ++round)
        {
            change (*m, L::indices.onBypass, 0.0f);
            p.play (10); // the fade out ends: the chains are cleared
            ASSERT_EQ (m->getFadeState(), BypassFadeState::bypassed);

            std::atomic<bool> stop { false };
            std::thread timer ([&] {
                while (! stop.load())
                    m->timerCallback();
            });
            for (int k = 0; k < 30; ++k)
            {
                m->clearState();
                std::this_thread::sleep_for (std::chrono::microseconds (300 * (1 + (k + round) % 5)));
            }
            stop = true;
            timer.join();
            m->timerCallback(); // the warm-up the last clear asked for, if it is still due

            change (*m, L::indices.onBypass, 1.0f);
            reference.play (p.n / 64 - reference.n / 64);
            const auto [worst, bound] = fadeIn (p, reference, 40);
            EXPECT_EQ (m->getFadeState(), BypassFadeState::active) << "round " << round;
            EXPECT_LT (worst, bound) << "round " << round << ": a cold chain faded in";
        }
    }
}

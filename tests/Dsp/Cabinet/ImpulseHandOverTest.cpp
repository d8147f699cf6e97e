// The hand-over of built impulse responses to the audio thread: only complete
// installs are taken over, a newer ready install replaces an older one, and
// the audio thread never waits for a builder. Run it under ThreadSanitizer
// (build-tsan) to check the memory ordering as well.

#include "Dsp/Cabinet/ZeroLatencyConvolver.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Install k: every sample of channel 0 is k, of channel 1 is -k; odd
    // installs choose the high set.
    void installNumber (ZeroLatencyConvolver& conv, int k)
    {
        conv.beginInstall (k % 2 == 1);
        for (int ch = 0; ch < conv.getNumChannels(); ++ch)
        {
            double* ir = conv.getNextImpulse (ch);
            std::fill (ir, ir + ZeroLatencyConvolver::impulseLength, ch == 0 ? (double) k : (double) -k);
        }
        conv.finishInstall();
    }

    // Which install the active responses and spectra come from; -1 when they
    // do not all agree. Bin 0 of a partition spectrum is the sum of its B samples.
    int activeInstall (const ZeroLatencyConvolver& conv)
    {
        const bool high = conv.isHighSetActive();
        const int k = (int) conv.getActiveImpulse (0)[0];
        for (int ch = 0; ch < conv.getNumChannels(); ++ch)
        {
            const double value = ch == 0 ? (double) k : (double) -k;
            const double* ir = conv.getActiveImpulse (ch);
            if (ir[0] != value || ir[4095] != value || ir[8191] != value)
                return -1;
            for (int p : { 0, 6 })
            {
                const double shortSum = high ? conv.getEngine256 (ch).getActiveSpectrum (p)[0] / 128.0
                                             : conv.getEngine128 (ch).getActiveSpectrum (p)[0] / 64.0;
                const double longSum = high ? conv.getEngine2048 (ch).getActiveSpectrum (p)[0] / 1024.0
                                            : conv.getEngine1024 (ch).getActiveSpectrum (p)[0] / 512.0;
                if (shortSum != value || longSum != value)
                    return -1;
            }
        }
        if (k > 0 && high != (k % 2 == 1))
            return -1;
        return k;
    }

    TEST (ImpulseHandOver, ANewerReadyInstallReplacesTheOlder)
    {
        ZeroLatencyConvolver conv (2);
        EXPECT_FALSE (conv.takeOver());
        installNumber (conv, 1);
        installNumber (conv, 2);
        EXPECT_EQ (conv.getHandOverState(), ImpulseHandOverState::ready);
        EXPECT_TRUE (conv.takeOver());
        EXPECT_EQ (activeInstall (conv), 2);
        EXPECT_FALSE (conv.isHighSetActive());
        EXPECT_EQ (conv.getHandOverState(), ImpulseHandOverState::idle);
        EXPECT_FALSE (conv.takeOver());
        installNumber (conv, 3);
        EXPECT_TRUE (conv.takeOver());
        EXPECT_EQ (activeInstall (conv), 3);
        EXPECT_TRUE (conv.isHighSetActive());
    }

    // A builder stuck half-way never holds the audio thread up: its blocks run on
    // with the active response until the install is complete.
    TEST (ImpulseHandOver, TheAudioThreadNeverWaitsForABuilder)
    {
        ZeroLatencyConvolver conv (2);
        installNumber (conv, 2);
        ASSERT_TRUE (conv.takeOver());

        std::atomic<bool> claimed { false }, release { false };
        std::thread builder ([&] {
            conv.beginInstall (false);
            claimed = true;
            while (! release)
                std::this_thread::yield();
            for (int ch = 0; ch < 2; ++ch)
                std::fill (conv.getNextImpulse (ch), conv.getNextImpulse (ch) + ZeroLatencyConvolver::impulseLength,
                           ch == 0 ? 4.0 : -4.0);
            conv.finishInstall();
        });
        while (! claimed)
            std::this_thread::yield();

        std::vector<float> left (64, 0.1f), right (64, 0.1f);
        float* channels[] = { left.data(), right.data() };
        for (int block = 0; block < 200; ++block)
        {
            EXPECT_FALSE (conv.takeOver());
            conv.process (channels, 2, 64, 1.0);
        }
        EXPECT_EQ (activeInstall (conv), 2);

        release = true;
        builder.join();
        EXPECT_TRUE (conv.takeOver());
        EXPECT_EQ (activeInstall (conv), 4);
    }

    // Rapid installs from a builder thread while the audio thread runs blocks:
    // every take-over is one complete install (responses and spectra of both
    // channels and the engine set agree), installs are taken in order, and the
    // last one is taken over in the end.
    TEST (ImpulseHandOver, RapidInstallsWhileBlocksRun)
    {
        ZeroLatencyConvolver conv (2);
        constexpr int installs = 300;
        std::atomic<bool> done { false };

        std::thread builder ([&] {
            for (int k = 1; k <= installs; ++k)
                installNumber (conv, k);
            done = true;
        });

        std::vector<float> left (32), right (32);
        float* channels[] = { left.data(), right.data() };
        int last = 0, takeOvers = 0, mixed = 0, backwards = 0;
        for (;;)
        {
            const bool finished = done.load();
            if (conv.takeOver())
            {
                ++takeOvers;
                const int k = activeInstall (conv);
                if (k < 0)
                    ++mixed;
                else if (k <= last)
                    ++backwards;
                else
                    last = k;
            }
            std::fill (left.begin(), left.end(), 0.01f);
            std::fill (right.begin(), right.end(), 0.01f);
            conv.process (channels, 2, 32, 1.0);
            if (finished && conv.getHandOverState() == ImpulseHandOverState::idle)
                break;
        }
        builder.join();

        EXPECT_GT (takeOvers, 0);
        EXPECT_EQ (mixed, 0);
        EXPECT_EQ (backwards, 0);
        EXPECT_EQ (last, installs);
    }
}

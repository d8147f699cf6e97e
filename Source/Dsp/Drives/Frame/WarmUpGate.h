#pragma once

// The warm-up of a whole-circuit pedal. Its transistor idles at a bias point
// whose output is not 0, so a circuit whose states were cleared starts with
// a step: after every build or clear it runs on 0.35 s of silence (at the
// host rate) before it is heard.
//
// WarmUpGate hands the circuit between the audio thread and the message
// thread without a lock. One atomic holds ready / warm-up wanted / warming
// up:
//   - the audio thread processes the circuit only once it acquires `ready`
//     (published with release order after a warm-up); otherwise its wet
//     path is silent, and when the circuit comes back it fades in over
//     `fadeLength` samples instead of stepping
//   - a clear on the audio thread (the end of a fade to bypass) only asks
//     for a warm-up; the running timer polls the request and warms up on
//     the message thread (no timer is started and nothing locks on the
//     audio thread)
//   - a clear during a warm-up makes the timer warm up once more before it
//     publishes
//   - a build out of the audio path (prepare, a rebuild while the audio
//     thread is held) warms up at once and publishes.

#include <algorithm>
#include <atomic>
#include <cmath>

class WarmUpGate
{
public:
    static constexpr double seconds = 0.35;
    // Rounded: 0.35 x 44100 is 15434.999... in double, and 15435 samples.
    static int length (float rate) noexcept { return (int) std::lround (seconds * (double) rate); }

    // Runs a circuit (processStereo on float blocks) on numSamples of silence.
    template <class Circuit>
    static void runOnSilence (Circuit& circuit, int numSamples) noexcept
    {
        constexpr int piece = 64;
        float left[piece], right[piece];
        for (int done = 0; done < numSamples; done += piece)
        {
            const int n = std::min (piece, numSamples - done);
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
            circuit.processStereo (left, right, n);
        }
    }

    // Any thread.
    bool isReady() const noexcept { return state.load (std::memory_order_acquire) == ready; }

    // Audio thread (or with the audio stopped): the circuit was cleared.
    void requestWarmUp() noexcept { state.store (wanted, std::memory_order_release); }

    // Out of the audio path (audio stopped or held): built and warmed up.
    void publish() noexcept
    {
        state.store (ready, std::memory_order_release);
        silenced = false;
        rampPosition = rampLength = 0;
    }

    // Message thread (the timer): the warm-up asked for, if any.
    template <class WarmUp>
    void serviceRequest (WarmUp&& warmUp)
    {
        int expected = wanted;
        if (! state.compare_exchange_strong (expected, warmingUp, std::memory_order_acquire))
            return;
        warmUp();
        expected = warmingUp;
        state.compare_exchange_strong (expected, ready, std::memory_order_release, std::memory_order_relaxed);
    }

    // Audio thread, per block: whether the circuit may run now.
    bool enter() noexcept
    {
        if (isReady())
            return true;
        silenced = true;
        return false;
    }

    // Audio thread, after the circuit ran on a block: the fade-in after a
    // silenced stretch.
    void fadeIn (float* left, float* right, int numSamples, int fadeLength) noexcept
    {
        if (silenced)
        {
            silenced = false;
            rampLength = std::max (1, fadeLength);
            rampPosition = 0;
        }
        for (int i = 0; i < numSamples && rampPosition < rampLength; ++i)
        {
            const float g = (float) ++rampPosition / (float) rampLength;
            left[i] *= g;
            if (right != nullptr)
                right[i] *= g;
        }
    }

private:
    enum
    {
        ready,
        wanted,
        warmingUp
    };
    std::atomic<int> state { wanted };

    // Audio thread.
    bool silenced = false;
    int rampPosition = 0, rampLength = 0;
};

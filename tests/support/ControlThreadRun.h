#pragma once

// A stage's audio loop while its controls turn on another thread, as a
// panel turns them while the audio thread runs blocks.

#include <atomic>
#include <cmath>
#include <thread>

namespace ControlThreadRun
{
    // `turn` runs on a thread of its own; meanwhile blocks of 64 samples of
    // Noise go through the stage, each block starting a coefficient ramp, for
    // at least 10 blocks and until `turn` has returned. One more ramp start
    // then lets the stage's design catch up with the controls' last
    // positions. Returns whether every output sample was finite.
    template <class Noise, class Stage, class Turn>
    bool blocksWhileControlsTurn (Stage& stage, Turn&& turn)
    {
        std::atomic<bool> done { false };
        std::thread controls ([&] {
            turn();
            done.store (true);
        });

        Noise signal;
        bool allFinite = true;
        int blocks = 0;
        while (! done.load() || blocks < 10)
        {
            stage.startCoefficientRamp();
            for (int n = 0; n < 64; ++n)
            {
                double x = signal.next();
                stage.processMono (x);
                allFinite = allFinite && std::isfinite (x);
            }
            ++blocks;
        }
        controls.join();
        stage.startCoefficientRamp();
        return allFinite;
    }
}

#pragma once

// What the effect engines' tests share.

#include <algorithm>
#include <random>
#include <vector>

namespace EffectTest
{
    // An engine made ready as the processor makes it: cleared, at its rate,
    // blocks of up to blockSize, tempo 120, fed `inputs` channels.
    template <class Engine>
    void prepare (Engine& e, float fs, int inputs = 1, int blockSize = 512)
    {
        e.reset();
        e.setSampleRate (fs);
        e.setBlockSize (blockSize, true);
        e.setTempo (120.0f);
        e.prepare();
        e.setNumInputsUsed (inputs);
    }

    // Runs left (and right, where given) through the engine in place, in
    // blocks of blockSize (the last one shorter).
    template <class Engine>
    void run (Engine& e, std::vector<float>& left, std::vector<float>* right, int blockSize)
    {
        for (size_t i = 0; i < left.size(); i += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - i);
            if (right == nullptr)
                e.processMono (left.data() + i, n);
            else
                e.processStereo (left.data() + i, right->data() + i, n);
        }
    }

    // Uniform noise in [-0.5, 0.5], the same for a seed.
    inline std::vector<float> noise (size_t n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        std::vector<float> v (n);
        for (auto& x : v)
            x = d (rng);
        return v;
    }
}

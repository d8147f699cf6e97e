#pragma once

// The last stretch of a swept filter's input (the wahs, the envelope
// filter), so that a filter can be brought to the state it would stand in
// had it been running on that input: a resonant filter switched on, or set
// to far other element values, from a state that does not belong to the
// tone it hears rings at its own resonance against the tone, louder than
// the filter at either setting. Played through the filter again (replay),
// oldest sample first, the stretch leaves the filter settled on the tone.
//
// The stretch is some 85 ms (4096 samples at 48 kHz, by rate band), long
// enough for the pedals' resonances at their usual Q to ring out. Its first
// half rises as a raised cosine, so that the replay itself starts without a
// jump. Recording is a copy per block; a replay costs the filter's work for
// the stretch, once per switch or jump.

#include "Dsp/Base/RateBands.h"

#include <algorithm>
#include <cmath>
#include <memory>

class InputHistory
{
public:
    // Sized for a rate (not on the audio thread), empty.
    void setSampleRate (float rate)
    {
        capacity = 2 * RateBands::rampLength (rate);
        for (auto& c : channels)
            c = std::make_unique<float[]> ((size_t) capacity);
        clear();
    }

    void clear() noexcept
    {
        for (auto& c : channels)
            if (c != nullptr)
                std::fill_n (c.get(), capacity, 0.0f);
        write = 0;
        filled = 0;
    }

    int getFilled() const noexcept { return filled; }

    // Appends a block (right null: mono, whose right channel repeats the
    // left), in at most two copies per channel around the ring's end.
    void record (const float* left, const float* right, int numSamples) noexcept
    {
        if (capacity == 0 || numSamples <= 0)
            return;
        const int skip = std::max (0, numSamples - capacity), n = numSamples - skip;
        const int first = std::min (n, capacity - write);
        for (int c = 0; c < 2; ++c)
        {
            const float* in = (c == 0 || right == nullptr ? left : right) + skip;
            std::copy (in, in + first, channels[c].get() + write);
            std::copy (in + first, in + n, channels[c].get());
        }
        write = (write + n) % capacity;
        filled = std::min (capacity, filled + n);
    }

    // Calls step (left, right) for every sample held, oldest first, the
    // first half of them rising from nothing.
    template <class Step>
    void replay (Step&& step) const noexcept
    {
        const int rise = filled / 2;
        int at = (write - filled + capacity) % std::max (1, capacity);
        // cos (pi (k + 1/2) / rise) by a rotation, one step per sample.
        const double turn = 3.141592653589793 / std::max (1, rise);
        const double c = std::cos (turn), s = std::sin (turn);
        double x = std::cos (0.5 * turn), y = std::sin (0.5 * turn);
        for (int k = 0; k < filled; ++k)
        {
            const double w = k < rise ? 0.5 - 0.5 * x : 1.0;
            step (w * (double) channels[0][(size_t) at], w * (double) channels[1][(size_t) at]);
            at = at + 1 == capacity ? 0 : at + 1;
            const double nx = x * c - y * s;
            y = y * c + x * s;
            x = nx;
        }
    }

private:
    std::unique_ptr<float[]> channels[2];
    int capacity = 0, write = 0, filled = 0;
};

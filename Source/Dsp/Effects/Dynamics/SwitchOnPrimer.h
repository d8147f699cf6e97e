#pragma once

// SwitchOnPrimer: how the compressors come in when switched on.
//
// A feedback compressor's detector is its whole circuit (the gain follows
// its own output), and the frame clears the state when a switch-off fade
// ends. Switched on, the circuit then starts from rest and its gain reduction
// builds only over the attack (the VCA circuit's takes about 50 ms to settle
// within a decibel): the fade-in brought the tone in 3 to 5 dB too loud for a
// few milliseconds. Running the circuit while bypassed would keep it ready,
// at the full cost of running it on. Instead:
//
//   while bypassed  the last `length` input samples are kept (a copy);
//   switched on     the circuit runs through them and then the live input,
//                   `speed` steps per live sample, its outputs dropped, the
//                   output staying dry. Once it has caught up with the live
//                   sample (length / (speed - 1) samples later, 3 to 7 ms)
//                   its output fades in over the frame's fade length, its
//                   detector standing about where it would had the engine
//                   been on all along.
//
// The catching up costs `speed` times the circuit for those few ms, never a
// burst in one block (at a small block and a high rate the whole stretch at
// once would overrun the block). Per sample, so any block size gives the same
// samples. The frame ramps a cleared body's input up from silence over its
// fade (against the ringing of a jump into a circuit at rest); a primed
// circuit hears the input go on from the kept stretch without a jump, so it
// takes the frame's copy of the input instead (keepInput).

#include "Dsp/Blocks/StereoLanes.h"

#include <algorithm>
#include <vector>

class SwitchOnPrimer
{
public:
    static constexpr int speed = 8;

    // Off the audio thread: room for `samples` kept samples (a rate's share
    // of the priming time), and the input copies of blocks of `blockSize`.
    void allocate (int samples, int blockSize)
    {
        capacity = std::max (1, samples) + 1; // + the live sample pushed before the steps
        left.assign ((size_t) capacity, 0.0);
        right.assign ((size_t) capacity, 0.0);
        inputLeft.assign ((size_t) std::max (1, blockSize), 0.0f);
        inputRight.assign ((size_t) std::max (1, blockSize), 0.0f);
        clear();
    }

    // The circuit back at rest: nothing kept, nothing under way.
    void clear() noexcept
    {
        head = count = 0;
        catchingUp = primed = inputKept = false;
        blend = 1.0f;
    }

    // A block the engine let pass while bypassed (right null: mono).
    void keep (const float* l, const float* r, int numSamples) noexcept
    {
        for (int i = std::max (0, numSamples - (capacity - 1)); i < numSamples; ++i)
            push ((double) l[i], (double) (r != nullptr ? r[i] : l[i]));
    }

    // While bypassed (at each block start): when the circuit next runs, it
    // catches up over what was kept, if anything.
    void start (int fadeLength) noexcept
    {
        if (count == 0)
            return;
        catchingUp = primed = true;
        blend = 0.0f;
        blendStep = 1.0f / (float) std::max (1, fadeLength);
    }

    bool isBusy() const noexcept { return catchingUp || blend < 1.0f; }
    bool isCatchingUp() const noexcept { return catchingUp; }

    // The frame's copy of a fading block's input, before it ramps the
    // body's input (frame's captureDry); used only once primed.
    void keepInput (const float* l, const float* r, int numSamples) noexcept
    {
        if (! primed || numSamples > (int) inputLeft.size())
            return;
        std::copy (l, l + numSamples, inputLeft.begin());
        if (r != nullptr)
            std::copy (r, r + numSamples, inputRight.begin());
        inputKept = true;
    }

    // The input the body runs on: the frame's copy where one was kept for
    // this block, else the block itself. Forgets the copy.
    const float* input (int channel, const float* block) noexcept
    {
        return inputKept ? (channel == 0 ? inputLeft.data() : inputRight.data()) : block;
    }
    void blockDone() noexcept { inputKept = false; }

    // One live sample (x, y) while busy: step (l, r) runs the circuit in
    // place; its output leaves times gain and scale (as the engine's does),
    // into outL (and outR unless null).
    template <class Step>
    FDEK_FILTER_INLINE void run (double x, double y, float gain, float scale, float* outL, float* outR, Step&& step) noexcept
    {
        double l = x, r = y;
        if (catchingUp)
        {
            push (x, y);
            for (int k = 0; k < speed && count > 0; ++k)
            {
                pop (l, r);
                step (l, r);
            }
            if (count > 0)
            {
                *outL = (float) x; // still behind: the output stays dry
                if (outR != nullptr)
                    *outR = (float) y;
                return;
            }
            catchingUp = false; // the last step was this very sample's
        }
        else
            step (l, r);
        *outL = (1.0f - blend) * (float) x + blend * ((float) l * gain * scale);
        if (outR != nullptr)
            *outR = (1.0f - blend) * (float) y + blend * ((float) r * gain * scale);
        blend = blend + blendStep < 1.0f ? blend + blendStep : 1.0f;
    }

private:
    void push (double l, double r) noexcept
    {
        if (count == capacity) // the oldest falls out
        {
            head = head + 1 < capacity ? head + 1 : 0;
            --count;
        }
        int at = head + count;
        if (at >= capacity)
            at -= capacity;
        left[(size_t) at] = l;
        right[(size_t) at] = r;
        ++count;
    }

    void pop (double& l, double& r) noexcept
    {
        l = left[(size_t) head];
        r = right[(size_t) head];
        head = head + 1 < capacity ? head + 1 : 0;
        --count;
    }

    std::vector<double> left, right; // the kept input, a ring from head
    std::vector<float> inputLeft, inputRight;
    int capacity = 1, head = 0, count = 0;
    bool catchingUp = false, primed = false, inputKept = false;
    float blend = 1.0f, blendStep = 1.0f;
};

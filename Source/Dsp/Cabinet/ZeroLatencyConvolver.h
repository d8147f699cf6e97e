#pragma once

// ZeroLatencyConvolver: convolution of one or more channels with impulse
// responses of up to 8192 samples, with no latency, for the cabinet modeller
// and the impulse-response loader.
//
// Per channel the response h is split in three, each part delayed by exactly
// the latency of the part that plays it:
//
//   head    h[0 .. H-1]        direct form, no latency          H = 64 or 128
//   short   h[H .. 8H-1]       PartitionedConvolver, B = H
//   long    h[8H .. 64H-1]     PartitionedConvolver, B = 8H
//
// The low set (H = 64: engines of 128 and 1024 points) covers 4096 samples,
// the high set (H = 128: 256 and 2048 points) 8192; the owner picks the set
// by its sample rate (its own threshold) with each install. Both sets stay
// allocated for every channel, so a rate change allocates nothing.
//
// Installing (one builder at a time, never the audio thread):
//   beginInstall (highSet)            claims the next responses (hand-over building)
//   write getNextImpulse (c) fully    8192 samples per channel
//   finishInstall()                   transforms them into the engines' back
//                                     spectra and marks the install ready
// The audio thread calls takeOver() at the start of each convolved block: a
// ready install becomes the active one (responses and spectra exchanged, and
// the set switched when the install chose the other one); otherwise nothing
// changes. It never waits; every take-over is one complete install.
//
// The head filter keeps each channel's newest H inputs twice over in a ring of
// 2H, newest first, so the H products are one contiguous run.

#include "Dsp/Cabinet/ImpulseHandOver.h"
#include "Dsp/Cabinet/PartitionedConvolver.h"

#include <memory>
#include <vector>

class ZeroLatencyConvolver
{
public:
    static constexpr int impulseLength = 8192;
    static constexpr int lowSetHeadTaps = 64;
    static constexpr int highSetHeadTaps = 128;

    explicit ZeroLatencyConvolver (int numChannels);
    ~ZeroLatencyConvolver();

    int getNumChannels() const noexcept { return (int) channels.size(); }

    // Builder side.
    void beginInstall (bool highSet) noexcept;
    double* getNextImpulse (int channel) noexcept;
    void finishInstall() noexcept;

    // Audio side. takeOver returns true when an install was taken over.
    bool takeOver() noexcept;

    // Convolves numSamples frames of numChannels float channels in place,
    // each output multiplied by gain.
    void process (float* const* channelData, int numChannelsToProcess, int numSamples, double gain) noexcept;

    // One sample of one channel; advance() after every channel of the frame.
    double processSample (int channel, double x) noexcept;
    void advance() noexcept { headIndex = (headIndex + 1) & (highSetHeadTaps - 1); }

    // Silences the stream (head rings, engines' pending output); the active
    // and next responses stay. Audio thread, or any thread while nothing runs.
    void clearState() noexcept;

    // Everything zero and the hand-over idle: silent until the next install.
    // Only while nothing is processing or installing.
    void clear() noexcept;

    bool isHighSetActive() const noexcept { return highSetActive; }
    const double* getActiveImpulse (int channel) const noexcept;
    ImpulseHandOverState getHandOverState() const noexcept { return handOver.getState(); }

    // The engines, for tests and the benchmark.
    const PartitionedConvolver128& getEngine128 (int channel) const noexcept { return channels[(size_t) channel]->engine128; }
    const PartitionedConvolver256& getEngine256 (int channel) const noexcept { return channels[(size_t) channel]->engine256; }
    const PartitionedConvolver1024& getEngine1024 (int channel) const noexcept { return channels[(size_t) channel]->engine1024; }
    const PartitionedConvolver2048& getEngine2048 (int channel) const noexcept { return channels[(size_t) channel]->engine2048; }

    // True when the next frame makes both engines of the active set transform.
    bool isWorstFrameDue() const noexcept;

private:
    struct Channel
    {
        Channel();

        std::unique_ptr<double[]> impulseA, impulseB;
        double* nextImpulse;
        double* activeImpulse;
        double headRingLow[2 * lowSetHeadTaps];
        double headRingHigh[2 * highSetHeadTaps];
        PartitionedConvolver128 engine128;
        PartitionedConvolver1024 engine1024;
        PartitionedConvolver256 engine256;
        PartitionedConvolver2048 engine2048;

        void clearHead() noexcept;
        void resetEngines() noexcept;
    };

    template <int H, class ShortEngine, class LongEngine>
    static double convolve (Channel& c, double* ring, ShortEngine& shortEngine, LongEngine& longEngine, int headIndex,
                            double x) noexcept
    {
        const int pos = H - 1 - (headIndex & (H - 1));
        ring[pos] = x;
        ring[pos + H] = x;
        const double* taps = c.activeImpulse;
        const double* window = ring + pos;
        // Eight partial sums: one running sum would wait on each addition.
        double partial[8] = {};
        for (int j = 0; j < H; j += 8)
            for (int k = 0; k < 8; ++k)
                partial[k] += taps[j + k] * window[j + k];
        const double head = ((partial[0] + partial[4]) + (partial[1] + partial[5]))
                            + ((partial[2] + partial[6]) + (partial[3] + partial[7]));
        return head + shortEngine.processSample (x) + longEngine.processSample (x);
    }

    template <int H>
    void processSet (float* const* channelData, int numChannelsToProcess, int numSamples, double gain) noexcept;

    std::vector<std::unique_ptr<Channel>> channels;
    ImpulseHandOver handOver;
    bool installHighSet = false; // builder: the set the install in progress loads
    bool nextHighSet = false;    // the set of the ready install (hand-over guarded)
    bool highSetActive = false;  // audio thread
    int headIndex = 0;
};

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
// Crossfades (setCrossfadeLength, for owners whose response moves with a
// knob): a take-over then keeps the old response playing beside the new one
// and the output fades from the old to the new over the given length, once
// the new one's engines hold a whole response's worth of blocks (two long
// partitions, at most). An install that arrives during a crossfade waits for
// its end. An install taken over before anything has been processed since
// clear() or takeOverNow(), one that switches the set, and every install with
// a length of 0 (the default) take over at once.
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
    static constexpr int maxChannels = 8;

    explicit ZeroLatencyConvolver (int numChannels);
    ~ZeroLatencyConvolver();

    int getNumChannels() const noexcept { return (int) channels.size(); }

    // Builder side.
    void beginInstall (bool highSet) noexcept;
    double* getNextImpulse (int channel) noexcept;
    void finishInstall() noexcept;

    // Audio side. takeOver returns true when an install was taken over.
    bool takeOver() noexcept { return takeOverInstall (true); }

    // A ready install taken over at once, without a crossfade (a running one
    // ends): for an owner's prepare, while nothing processes.
    bool takeOverNow() noexcept;

    // Samples of a take-over's crossfade (0: none). Not while processing.
    void setCrossfadeLength (int numSamples) noexcept { crossfadeLength = numSamples > 0 ? numSamples : 0; }
    bool isCrossfading() const noexcept { return crossfading; }

    // Convolves numSamples frames of numChannels float channels in place,
    // each output multiplied by gain.
    void process (float* const* channelData, int numChannelsToProcess, int numSamples, double gain) noexcept;

    // One sample of one channel (the active response alone, no crossfade);
    // advance() after every channel of the frame.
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

        std::unique_ptr<double[]> impulseA, impulseB, impulseC;
        double* nextImpulse;
        double* activeImpulse;
        double* previousImpulse; // the response a crossfade leaves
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

    // The same while crossfading: the active response's output faded in over the previous one's.
    template <int H, class ShortEngine, class LongEngine>
    static double convolveFading (Channel& c, double* ring, ShortEngine& shortEngine, LongEngine& longEngine,
                                  int headIndex, double x, double weight) noexcept
    {
        const int pos = H - 1 - (headIndex & (H - 1));
        ring[pos] = x;
        ring[pos + H] = x;
        const double* taps = c.activeImpulse;
        const double* old = c.previousImpulse;
        const double* window = ring + pos;
        double partial[8] = {}, oldPartial[8] = {};
        for (int j = 0; j < H; j += 8)
            for (int k = 0; k < 8; ++k)
            {
                partial[k] += taps[j + k] * window[j + k];
                oldPartial[k] += old[j + k] * window[j + k];
            }
        double shortOld = 0.0, longOld = 0.0;
        const double head = ((partial[0] + partial[4]) + (partial[1] + partial[5]))
                            + ((partial[2] + partial[6]) + (partial[3] + partial[7]));
        const double oldHead = ((oldPartial[0] + oldPartial[4]) + (oldPartial[1] + oldPartial[5]))
                               + ((oldPartial[2] + oldPartial[6]) + (oldPartial[3] + oldPartial[7]));
        const double now = head + shortEngine.processSample (x, shortOld) + longEngine.processSample (x, longOld);
        const double before = oldHead + shortOld + longOld;
        return before + weight * (now - before);
    }

    template <int H>
    void processSet (float* const* channelData, int numChannelsToProcess, int numSamples, double gain) noexcept;
    template <int H>
    void processSetFading (float* const* channelData, int numChannelsToProcess, int numSamples, double gain) noexcept;
    void endCrossfade() noexcept;
    bool takeOverInstall (bool mayFade) noexcept;

    std::vector<std::unique_ptr<Channel>> channels;
    ImpulseHandOver handOver;
    bool installHighSet = false; // builder: the set the install in progress loads
    bool nextHighSet = false;    // the set of the ready install (hand-over guarded)
    bool highSetActive = false;  // audio thread
    int headIndex = 0;
    int crossfadeLength = 0;
    // Audio thread: a crossfade's progress; the new output is heard from
    // crossfadeWait on, fully at crossfadeWait + crossfadeLength.
    bool crossfading = false;
    int crossfadeCount = 0, crossfadeWait = 0;
    bool freshStart = true; // nothing processed since clear() or takeOverNow(): an install takes over at once
};

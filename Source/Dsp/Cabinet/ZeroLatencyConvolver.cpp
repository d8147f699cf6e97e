/*
 * Runs each channel's samples through a direct-form head and two partitioned engines, and sums the
 * three. New responses are written and transformed on the builder's side, then taken over by
 * exchanging pointers, which must happen between blocks because the sample loops read the active
 * pointers and set choice throughout. While a crossfade runs, process uses a second loop that also
 * computes the old response, and returns to the plain loop in mid-block when the fade ends. One
 * head index serves all channels, so the loops go frame by frame and advance it after the last
 * channel.
 */
#include "Dsp/Cabinet/ZeroLatencyConvolver.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The three response pointers start on different buffers and are afterwards only exchanged, so no
// two roles ever share a buffer. The buffers start zeroed, so a new channel is silent until an
// install is taken over.
ZeroLatencyConvolver::Channel::Channel()
    : impulseA (new double[(size_t) impulseLength]()),
      impulseB (new double[(size_t) impulseLength]()),
      impulseC (new double[(size_t) impulseLength]()),
      nextImpulse (impulseA.get()),
      activeImpulse (impulseB.get()),
      previousImpulse (impulseC.get())
{
    clearHead();
    engine128.clear();
    engine1024.clear();
    engine256.clear();
    engine2048.clear();
}

void ZeroLatencyConvolver::Channel::clearHead() noexcept
{
    std::fill (std::begin (headRingLow), std::end (headRingLow), 0.0);
    std::fill (std::begin (headRingHigh), std::end (headRingHigh), 0.0);
}

// Resets the engines of both sets, whichever is active; their spectra stay loaded.
void ZeroLatencyConvolver::Channel::resetEngines() noexcept
{
    engine128.reset();
    engine1024.reset();
    engine256.reset();
    engine2048.reset();
}

ZeroLatencyConvolver::ZeroLatencyConvolver (int numChannels)
{
    // At least one channel always exists, because isWorstFrameDue reads the first one unchecked.
    for (int c = 0; c < std::max (1, numChannels); ++c)
        channels.push_back (std::make_unique<Channel>());
}

ZeroLatencyConvolver::~ZeroLatencyConvolver() = default;

//==============================================================================
void ZeroLatencyConvolver::beginInstall (bool highSet) noexcept
{
    // Must come before getNextImpulse: it waits out a running take-over, which may still be
    // exchanging the next pointers.
    handOver.beginBuilding();
    installHighSet = highSet;
}

// Ask for the pointer anew in each install: a take-over gives the next role to another buffer.
double* ZeroLatencyConvolver::getNextImpulse (int channel) noexcept
{
    return channels[(size_t) channel]->nextImpulse;
}

void ZeroLatencyConvolver::finishInstall() noexcept
{
    for (auto& c : channels)
    {
        const double* ir = c->nextImpulse;
        if (installHighSet)
        {
            c->engine256.clearNextSpectra();
            // Seven partitions of 128 from offset 128 cover samples 128 to 1023; the long engine
            // goes on at 1024 with seven of 1024, up to 8191.
            c->engine256.loadImpulse (ir, highSetHeadTaps);
            c->engine2048.clearNextSpectra();
            c->engine2048.loadImpulse (ir, 8 * highSetHeadTaps);
        }
        else
        {
            c->engine128.clearNextSpectra();
            // Here the short engine covers samples 64 to 511 and the long one 512 to 4095, so what
            // the builder wrote from 4096 on is not played.
            c->engine128.loadImpulse (ir, lowSetHeadTaps);
            c->engine1024.clearNextSpectra();
            c->engine1024.loadImpulse (ir, 8 * lowSetHeadTaps);
        }
    }
    // Written before markReady, whose release store makes the flag, responses and spectra visible
    // to the thread that acquires the ready state.
    nextHighSet = installHighSet;
    handOver.markReady();
}

bool ZeroLatencyConvolver::takeOverNow() noexcept
{
    // takeOverInstall refuses while a crossfade runs, so the fade ends first, even when no install
    // turns out to be ready.
    if (crossfading)
        endCrossfade();
    return takeOverInstall (false);
}

bool ZeroLatencyConvolver::takeOverInstall (bool mayFade) noexcept
{
    // Returns before touching the hand-over, so the install stays ready and a newer one may still
    // replace it.
    if (crossfading)
        return false; // the install waits for the running crossfade to end
    if (! handOver.tryBeginTakeOver())
        return false;

    // Has to be worked out before highSetActive is overwritten below. A switch of set rules out a
    // fade, since the other set's engines hold no current input history from which to play the old
    // response.
    const bool switchSet = nextHighSet != highSetActive;
    const bool fade = mayFade && crossfadeLength > 0 && ! switchSet && ! freshStart;
    highSetActive = nextHighSet;
    for (auto& c : channels)
    {
        if (fade)
        {
            // next -> active -> previous -> free (the next install's)
            double* free = c->previousImpulse;
            c->previousImpulse = c->activeImpulse;
            c->activeImpulse = c->nextImpulse;
            c->nextImpulse = free;
            if (highSetActive)
            {
                c->engine256.commitSpectraWithFade();
                c->engine2048.commitSpectraWithFade();
            }
            else
            {
                c->engine128.commitSpectraWithFade();
                c->engine1024.commitSpectraWithFade();
            }
            continue;
        }
        // Without a fade only two buffers change places; the previous one is not playing and stays
        // where it is. The engines' commits below exchange their spectra in the same way, which
        // keeps head and engines on the same response.
        std::swap (c->nextImpulse, c->activeImpulse);
        if (highSetActive)
        {
            c->engine256.commitSpectra();
            c->engine2048.commitSpectra();
        }
        else
        {
            c->engine128.commitSpectra();
            c->engine1024.commitSpectra();
        }
        // The other set's engines last ran at another rate (or never): they
        // start from silence.
        if (switchSet)
        {
            c->clearHead();
            c->resetEngines();
        }
    }
    if (switchSet)
        headIndex = 0;
    if (fade)
    {
        crossfading = true;
        // The wait is 1024 frames for the low set and 2048 for the high set.
        crossfadeCount = 0;
        // The long engine's output is the new response's from its second
        // block after the commit on.
        crossfadeWait = 2 * (highSetActive ? PartitionedConvolver2048::partitionLength : PartitionedConvolver1024::partitionLength);
    }
    if (! mayFade)
        freshStart = true;
    // Comes after every exchange: once the state is idle, a builder may claim the next buffers and
    // write to them.
    handOver.endTakeOver();
    return true;
}

// Ends the fade in all four engines, so it need not know which set was fading. From here on the
// previous response is no longer computed.
void ZeroLatencyConvolver::endCrossfade() noexcept
{
    crossfading = false;
    for (auto& c : channels)
    {
        c->engine128.endFade();
        c->engine1024.endFade();
        c->engine256.endFade();
        c->engine2048.endFade();
    }
}

//==============================================================================
double ZeroLatencyConvolver::processSample (int channel, double x) noexcept
{
    // The head index is only read here, but both engines step on with each call, so call this once
    // per channel and frame.
    auto& c = *channels[(size_t) channel];
    if (highSetActive)
        return convolve<highSetHeadTaps> (c, c.headRingHigh, c.engine256, c.engine2048, headIndex, x);
    return convolve<lowSetHeadTaps> (c, c.headRingLow, c.engine128, c.engine1024, headIndex, x);
}

// The set is fixed at compile time through H, which keeps that choice out of the sample loop.
template <int H>
void ZeroLatencyConvolver::processSet (float* const* channelData, int numChannelsToProcess, int numSamples,
                                       double gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannelsToProcess; ++ch)
        {
            auto& c = *channels[(size_t) ch];
            const double x = (double) channelData[ch][i];
            double y;
            if constexpr (H == highSetHeadTaps)
                y = convolve<H> (c, c.headRingHigh, c.engine256, c.engine2048, headIndex, x);
            else
                y = convolve<H> (c, c.headRingLow, c.engine128, c.engine1024, headIndex, x);
            // Far below any audible level the float would be subnormal: zero it.
            const double out = gain * y;
            channelData[ch][i] = std::abs (out) < 1.0e-30 ? 0.0f : (float) out;
        }
        // The index wraps at 128 for both sets; the low set uses it modulo 64, which divides 128,
        // so one counter fits both ring sizes.
        advance();
    }
}

template <int H>
void ZeroLatencyConvolver::processSetFading (float* const* channelData, int numChannelsToProcess, int numSamples,
                                             double gain) noexcept
{
    const double inverseLength = 1.0 / (double) crossfadeLength;
    for (int i = 0; i < numSamples; ++i)
    {
        ++crossfadeCount;
        // With a wait of 1024 and a length of 480, frame 1024 still has weight 0, frame 1025 has
        // 1/480 and frame 1504 has full weight. The count rises once per frame, so all channels
        // share the same weight.
        const int heard = crossfadeCount - crossfadeWait;
        const double weight = heard <= 0 ? 0.0 : (double) heard * inverseLength;
        for (int ch = 0; ch < numChannelsToProcess; ++ch)
        {
            auto& c = *channels[(size_t) ch];
            const double x = (double) channelData[ch][i];
            double y;
            if constexpr (H == highSetHeadTaps)
                y = convolveFading<H> (c, c.headRingHigh, c.engine256, c.engine2048, headIndex, x, weight);
            else
                y = convolveFading<H> (c, c.headRingLow, c.engine128, c.engine1024, headIndex, x, weight);
            const double out = gain * y;
            channelData[ch][i] = std::abs (out) < 1.0e-30 ? 0.0f : (float) out;
        }
        advance();
    }
}

void ZeroLatencyConvolver::process (float* const* channelData, int numChannelsToProcess, int numSamples,
                                    double gain) noexcept
{
    // Channels beyond those constructed are left as they came in, without convolution or gain.
    const int n = std::min (numChannelsToProcess, getNumChannels());
    freshStart = false; // from now on something has sounded
    if (crossfading)
    {
        // The crossfade's samples, then the rest of the block on the new response alone.
        const int fadeLeft = crossfadeWait + crossfadeLength - crossfadeCount;
        // With 100 fade frames left and a block of 512, 100 frames are faded and 412 go to the
        // call below. The lower bound of 0 covers a crossfade length that was shortened since the
        // fade began.
        const int faded = std::min (numSamples, std::max (0, fadeLeft));
        if (highSetActive)
            processSetFading<highSetHeadTaps> (channelData, n, faded, gain);
        else
            processSetFading<lowSetHeadTaps> (channelData, n, faded, gain);
        if (crossfadeCount < crossfadeWait + crossfadeLength)
            return;
        // Must precede the nested call, which would otherwise enter this branch again; with the
        // flag cleared it goes straight to the plain loop.
        endCrossfade();
        if (faded == numSamples)
            return;
        // A fixed array on the stack holds the advanced channel pointers, so nothing is allocated
        // on the audio thread.
        float* rest[maxChannels] = {};
        for (int ch = 0; ch < n && ch < maxChannels; ++ch)
            rest[ch] = channelData[ch] + faded;
        process (rest, std::min (n, maxChannels), numSamples - faded, gain);
        return;
    }
    if (highSetActive)
        processSet<highSetHeadTaps> (channelData, n, numSamples, gain);
    else
        processSet<lowSetHeadTaps> (channelData, n, numSamples, gain);
}

bool ZeroLatencyConvolver::isWorstFrameDue() const noexcept
{
    // The first channel stands for all of them, as channels processed together fill their blocks
    // in step. In the low set both engines fall due together every 512 frames, in the high set
    // every 1024.
    const auto& c = *channels.front();
    return highSetActive ? c.engine256.isBlockDue() && c.engine2048.isBlockDue()
                         : c.engine128.isBlockDue() && c.engine1024.isBlockDue();
}

//==============================================================================
void ZeroLatencyConvolver::clearState() noexcept
{
    // Resetting an engine leaves its fading flag alone, so the fade is ended separately. The
    // hand-over is not touched: a ready install survives and can still be taken over.
    endCrossfade();
    headIndex = 0;
    for (auto& c : channels)
    {
        c->clearHead();
        c->resetEngines();
    }
}

void ZeroLatencyConvolver::clear() noexcept
{
    headIndex = 0;
    for (auto& c : channels)
    {
        c->clearHead();
        // Zeroes the buffers through their owners, since take-overs may have left any of them in
        // any role.
        std::fill (c->impulseA.get(), c->impulseA.get() + impulseLength, 0.0);
        std::fill (c->impulseB.get(), c->impulseB.get() + impulseLength, 0.0);
        std::fill (c->impulseC.get(), c->impulseC.get() + impulseLength, 0.0);
        c->engine128.clear();
        c->engine1024.clear();
        c->engine256.clear();
        c->engine2048.clear();
    }
    // A ready install not yet taken over is dropped here, as its response and spectra have just
    // been zeroed.
    handOver.resetToIdle();
    crossfading = false;
    freshStart = true;
}

const double* ZeroLatencyConvolver::getActiveImpulse (int channel) const noexcept
{
    // Valid as the active response only until the next take-over, after which the buffer changes
    // role and a later install may overwrite it.
    return channels[(size_t) channel]->activeImpulse;
}

/*
 * Collects filtered audio into fixed blocks on the audio thread and turns a finished block into a
 * pitch when the message thread asks. processMono and processStereo pass samples through feed,
 * then handOver copies a full block across and raises blockWaiting. getPitch measures that block
 * and lowers the flag, which gives the buffer back. setSampleRate must come before prepare,
 * because prepare sizes the estimator from the block length and rate set there. clearState, which
 * feed also runs when the switch changes, marks a block still waiting as stale rather than
 * touching it.
 */
#include "Dsp/Tuner/TunerYin.h"

#include <cmath>
#include <cstring>

//==============================================================================
// YinPitchEstimator

YinPitchEstimator::YinPitchEstimator (int rate, int length, float thresholdValue)
    : blockLength (length),
      halfLength (length / 2),
      sampleRate (rate),
      threshold (thresholdValue),
      difference ((size_t) juce::jmax (1, length / 2), 0.0f)
{
    difference[0] = 1.0f;
}

YinPitchEstimator::~YinPitchEstimator() = default;

float YinPitchEstimator::estimate (const float* block)
{
    // Window and largest lag both stay below h, so the highest index read is 2h - 2, inside the
    // block. At 48 kHz a block has 1920 samples and h is 960; the longest lag, 959, puts the
    // lowest measurable pitch near 50 Hz.
    const int h = halfLength;

    // 1. Difference function with cumulative-mean normalisation, in one pass.
    double runningSum = 0.0;
    for (int tau = 1; tau < h; ++tau)
    {
        double d = 0.0;
        for (int j = 0; j < h; ++j)
        {
            const double delta = (double) block[j] - (double) block[j + tau];
            d += delta * delta;
        }
        runningSum += d;
        // The sum is still zero only if no lag so far showed a difference, as in a silent or
        // constant block; dividing by it would give NaN.
        if (runningSum == 0.0)
            return 0.0f;
        // Each difference is divided by the mean of those up to its lag, so lag 1 comes out as 1
        // and the input's loudness cancels.
        difference[(size_t) tau] = (float) (d * (double) tau / runningSum);
    }

    // 2. Absolute threshold: the first dip below it, followed to its bottom.
    int tau = 2;
    // The negated comparison also steps over NaN, so a block with broken samples ends as -1
    // instead of a false dip.
    while (tau < h && ! (difference[(size_t) tau] < threshold))
        ++tau;
    if (tau >= h)
        return -1.0f;
    while (tau + 1 < h && difference[(size_t) tau + 1] < difference[(size_t) tau])
        ++tau;

    // 3. Parabolic interpolation around the dip.
    double betterTau;
    if (tau + 1 < h)
    {
        const double s0 = difference[(size_t) tau - 1];
        const double s1 = difference[(size_t) tau];
        const double s2 = difference[(size_t) tau + 1];
        // The parabola's lowest point refines the whole lag. With s0 = 0.08, s1 = 0.02 and s2 =
        // 0.04, den is -0.08 and the shift is -0.04 / -0.16 = 0.25; lag 109 becomes 109.25, or
        // 439.4 Hz at 48 kHz.
        const double den = 2.0 * s1 - s2 - s0;
        if (den == 0.0)
            return 0.0f;
        betterTau = (double) tau + (s2 - s0) / (2.0 * den);
    }
    else
    {
        // The last lag has no right-hand neighbour to fit a parabola through, so a whole lag is
        // used.
        betterTau = difference[(size_t) tau] <= difference[(size_t) tau - 1] ? (double) tau : (double) (tau - 1);
    }

    // 4.
    return (float) ((double) sampleRate / betterTau);
}

//==============================================================================
// TunerYin

const std::array<ParameterRow<TunerYin>, TunerYin::numTunerParameters> TunerYin::rows = { {
    { { "OnBypass", ParameterKind::toggle, 0, 0.0f, -1, "On" }, [] (TunerYin& t, float v) { t.on.store (v > 0.5f); } },
    { { "Mute", ParameterKind::toggle, 0, 0.0f, -1, "Mute" }, [] (TunerYin& t, float v) { t.mute.store (v > 0.5f); } },
    // 0..1 is 0..1000 Hz; the reference is kept within 20..1000 Hz.
    { { "ReferenceFreq", ParameterKind::continuous, 0, 0.44f, -1, "Reference" },
      [] (TunerYin& t, float v) { t.referenceHz.store (juce::jlimit (20.0f, 1000.0f, v * 1000.0f)); } },
} };

TunerYin::TunerYin()
{
    name = "TunerYin";
    numParameters = numTunerParameters;
    values.allocate (numTunerParameters);
    // Going through setParameter fills the atomics as well as the value table; the default 0.44
    // becomes a 440 Hz reference.
    for (int i = 0; i < numTunerParameters; ++i)
        setParameter (i, getDefaultValue (i));
    TunerYin::clearState();
    TunerYin::initialise();
}

TunerYin::~TunerYin()
{
    const juce::SpinLock::ScopedLockType lock (swapLock);
    estimator.reset();
}

void TunerYin::setSampleRate (float rate)
{
    FxBase::setSampleRate (rate);
    for (auto* filter : { (ModuleBase*) &lowpassA, (ModuleBase*) &highpassA, (ModuleBase*) &lowpassB, (ModuleBase*) &highpassB })
        filter->setSampleRate (rate);

    const int length = juce::jmax (2, (int) std::ceil (rate * 0.04f));
    // Allocated before the lock is taken and, holding the old buffers after the swap, freed once
    // it is released, so the spin lock covers only short assignments.
    std::vector<float> newBlock ((size_t) length, 0.0f), newAnalysis ((size_t) length, 0.0f);

    const juce::SpinLock::ScopedLockType lock (swapLock);
    analysisLength = length;
    hopLength = length;
    writeCount = 0;
    hopCounter = 0;
    blockBuffer.swap (newBlock);
    analysisBuffer.swap (newAnalysis);
}

void TunerYin::clearState()
{
    for (auto* filter : { (ModuleBase*) &lowpassA, (ModuleBase*) &highpassA, (ModuleBase*) &lowpassB, (ModuleBase*) &highpassB })
        filter->clearState();
    lastPitch.store (initialPitch);
    writeCount = 0;
    hopCounter = 0;
    std::fill (blockBuffer.begin(), blockBuffer.end(), 0.0f);

    // The analysis block is ours only while no block waits; a waiting block
    // is left to the message thread and marked as stale instead.
    if (! blockWaiting.load (std::memory_order_acquire))
        std::fill (analysisBuffer.begin(), analysisBuffer.end(), 0.0f);
    else
        staleBlock.store (true);
}

void TunerYin::initialise()
{
    for (auto* filter : { (ModuleBase*) &lowpassA, (ModuleBase*) &highpassA, (ModuleBase*) &lowpassB, (ModuleBase*) &highpassB })
        filter->initialise();
}

void TunerYin::setParameter (int index, float value)
{
    // Rejected before either store, so the table and the atomics keep agreeing. A NaN would pass
    // through jlimit into the reference frequency.
    if (index < 0 || index >= numTunerParameters || std::isnan (value))
        return;
    values.set (index, value);
    ParameterRows::store (rows[(std::size_t) index], *this, value);
}

float TunerYin::getDefaultValue (int index)
{
    return index >= 0 && index < numTunerParameters ? rows[(std::size_t) index].spec.defaultValue : 0.0f;
}

const char* TunerYin::getParameterName (int index)
{
    return index >= 0 && index < numTunerParameters ? rows[(std::size_t) index].spec.name : "";
}

void TunerYin::prepare()
{
    // Without this the first block after a switch made earlier would look like a change, and feed
    // would clear again.
    previousOn = on.load();
    lowpassA.setCutoff (5000.0f);
    lowpassA.update();
    lowpassB.setCutoff (5000.0f);
    lowpassB.update();
    highpassA.setCutoff (30.0f);
    highpassA.update();
    highpassB.setCutoff (30.0f);
    highpassB.update();

    // Built outside the lock, which then covers only the pointer swap; the old estimator is freed
    // after the lock is released.
    auto newEstimator = std::make_unique<YinPitchEstimator> ((int) sampleRate, analysisLength, 0.05f);
    const juce::SpinLock::ScopedLockType lock (swapLock);
    estimator.swap (newEstimator);
}

// Returns false while the tuner is off, and the callers then leave the signal alone, even with
// mute set.
template <typename Source>
bool TunerYin::feed (int numSamples, Source&& source)
{
    const bool isOn = on.load();
    if (isOn != previousOn)
    {
        previousOn = isOn;
        clearState(); // switching on starts from empty buffers and 160 Hz
    }
    if (! isOn)
        return false;

    const bool collecting = analysisLength > 0 && (int) blockBuffer.size() == analysisLength;
    for (int i = 0; i < numSamples; ++i)
    {
        double x = source (i);
        lowpassA.processMono (x);
        highpassA.processMono (x);
        lowpassB.processMono (x);
        highpassB.processMono (x);
        // Once the block is full, the rest of the call is still filtered, to keep the filter state
        // continuous, but not stored. With 512-sample calls and a 1920-sample block, the fourth
        // call stores 384 and passes over 128.
        if (collecting && writeCount < analysisLength)
            blockBuffer[(size_t) writeCount++] = (float) x;
        ++hopCounter;
    }
    return true;
}

void TunerYin::handOver() noexcept
{
    if (analysisLength <= 0 || writeCount < analysisLength || hopCounter < hopLength)
        return;

    // Reset even when the block is dropped below, so that collecting goes on with the next call.
    writeCount = 0;
    hopCounter = 0;
    // A block that completes while the previous one still waits is dropped.
    if (! blockWaiting.load (std::memory_order_acquire))
    {
        // The stale mark and the copy must both be finished before the release store, since
        // getPitch may read them as soon as it sees the flag.
        staleBlock.store (false);
        std::memcpy (analysisBuffer.data(), blockBuffer.data(), sizeof (float) * (size_t) analysisLength);
        blockWaiting.store (true, std::memory_order_release);
    }
}

void TunerYin::processMono (float* samples, int numSamples)
{
    if (! feed (numSamples, [samples] (int i) { return (double) samples[i]; }))
        return;
    // Muting has to follow feed, which reads its input from these same samples.
    if (mute.load())
        std::memset (samples, 0, sizeof (float) * (size_t) numSamples);
    handOver();
}

void TunerYin::processStereo (float* left, float* right, int numSamples)
{
    // The factor 2 does not affect the pitch, because the estimator's normalisation cancels any
    // gain. Channels of opposite sign cancel to silence.
    if (! feed (numSamples, [left, right] (int i) { return ((double) left[i] + (double) right[i]) * 2.0; }))
        return;
    if (mute.load())
    {
        std::memset (left, 0, sizeof (float) * (size_t) numSamples);
        std::memset (right, 0, sizeof (float) * (size_t) numSamples);
    }
    handOver();
}

float TunerYin::getPitch()
{
    if (! blockWaiting.load (std::memory_order_acquire))
        return lastPitch.load();

    const juce::SpinLock::ScopedTryLockType lock (swapLock);
    // On any of these the block stays waiting for a later call. The size test covers the time
    // between setSampleRate and prepare, when the old estimator may expect a longer block than the
    // new buffer holds.
    if (! lock.isLocked() || estimator == nullptr || (int) analysisBuffer.size() < estimator->getBlockLength())
        return lastPitch.load();

    // A block that was waiting when the analysis was cleared reads as the
    // cleared (silent) block would.
    const float pitch = staleBlock.exchange (false) ? 0.0f : estimator->estimate (analysisBuffer.data());
    // The results 0 and -1 are stored too, so callers must expect values that are not a frequency.
    lastPitch.store (pitch);
    estimateCount.fetch_add (1);
    // Must come last: from here on the audio thread may overwrite the analysis block.
    blockWaiting.store (false, std::memory_order_release);
    return pitch;
}

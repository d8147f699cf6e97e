#pragma once

// OutputLimiter: the look-ahead peak limiter at the very end of the audio road.
//
// The signal is delayed by a window of N samples (about half a millisecond,
// N by sample-rate band). A compensated peak of both channels is written into a
// ring; the largest entry of the last N positions drives an envelope with a
// fast attack (reaching 99 % within the window) and a 100 ms release; the mean
// of the last N envelope values is the gain divisor. The compensation lifts a
// new peak so that the window mean has reached it before that peak leaves the
// delay line, so the gain has already fallen when the peak comes out. Both
// channels share one gain; the output is scaled to a ceiling of -0.1 dB.
//
// Switching on or off crossfades over 25 ms between the delayed, limited
// signal and the plain (undelayed) input. While on, the signal is delayed by
// N - 1 samples, which the processor reports to the host as latency.
//
// Both window statistics cost O(1) per sample, whatever the rate: the maximum
// comes from a queue of the window's falling peaks (the front is the maximum;
// a new peak drops every smaller one behind it), the mean from a running sum
// (add the newest envelope value, take off the one leaving the window). The
// running sum is re-summed exactly, oldest term last as a plain loop would,
// once per ring turn, so rounding cannot build up: between two re-sums it
// drifts by a few ulps of the sum at most.
//
// setOn/startRamp/jumpToTarget/reset/setSampleRate are called between blocks
// on the audio thread (or in prepareToPlay); processStereo allocates nothing.

#include <array>

class OutputLimiter
{
public:
    static constexpr int ringSize = 128; // power of two, larger than any window
    static constexpr int maxWindowLength = 96;
    static constexpr int ringMask = ringSize - 1;

    OutputLimiter() noexcept;

    void setSampleRate (float fs) noexcept;
    void computeCoefficients() noexcept;
    void reset() noexcept;
    void setOn (float x) noexcept;
    void startRamp() noexcept;
    void jumpToTarget() noexcept;
    void processStereo (float* left, float* right, int numSamples) noexcept;

    int getLatency() const noexcept { return windowLength - 1; }

    // Window length for a sample rate (each band includes its lower bound).
    static int windowLengthFor (float fs) noexcept;

    // Inspection, for tests and the processor.
    int getWindowLength() const noexcept { return windowLength; }
    int getRampLength() const noexcept { return rampLength; }
    double getCeilingGain() const noexcept { return ceilingGain; }
    double getMix() const noexcept { return mix; }
    bool isActive() const noexcept { return active; }
    bool isRamping() const noexcept { return ramping; }

private:
    void clearRings() noexcept;
    void clearWindow() noexcept;
    double exactEnvelopeSum (int position) const noexcept;

    float sampleRate = 44100.0f;
    bool active = false;
    std::array<double, ringSize> inputLeft {}, inputRight {}, peakRing {}, envelopeRing {};
    int writePosition = 0;
    // Ring positions of the window's falling peaks, oldest (the maximum) first.
    std::array<int, ringSize> peakQueue {};
    unsigned queueFront = 0, queueBack = 0; // wrapping counters, masked when indexing
    double envelopeSum = 0.0;               // of the last windowLength envelope values
    int windowLength = 22;
    double ceilingGain = 1.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double average = 0.0;
    double compensation = 0.0;
    int rampLength = 220;
    double rampLengthD = 220.0;
    double mix = 0.0;
    double target = 0.0;
    double rampStep = 0.0;
    bool ramping = false;
    int rampCounter = 0;
    bool firstStart = true;
};

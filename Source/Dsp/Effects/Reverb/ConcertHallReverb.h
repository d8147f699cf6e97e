#pragma once

// ConcertHallReverb: a hall. The tank is a loop of two halves, each: the
// signal arriving from the other half, partly damped (7.5 kHz low-pass mixed
// 0.688 with 0.322 of the undamped signal), a tone low-pass whose cut-off
// follows Tone (1 .. 7.5 kHz), then two all-passes and a delay, a modulated
// all-pass, an all-pass and a delay, a modulated all-pass, two all-passes
// and a delay. The input enters each half through its own 40 Hz high-pass,
// and again after the half's first and second delay. The decay gain is
// smoothed per sample and applied after every delay. The wet signal is a
// signed sum of four taps on the halves' delays, so the early response is
// dense without a separate early-reflection line. Lengths at 34.125 kHz.

#include "Dsp/Effects/Reverb/ReverbEngine.h"

class ConcertHallReverb : public ReverbEngine
{
public:
    ConcertHallReverb();

    // Per half, in processing order.
    static constexpr int allpassLengths[2][5] = { { 239, 392, 1944, 816, 1333 }, { 205, 329, 2032, 688, 1457 } };
    static constexpr int modLengths[2][2] = { { 612, 1264 }, { 368, 1340 } };
    static constexpr int delayLengths[2][3] = { { 1055, 344, 1572 }, { 625, 500, 1572 } };
    static constexpr int modDepth = 37;

    // One output tap: the delay (half, index), its position and gain.
    struct Tap
    {
        int half, delay, position;
        double gain;
    };
    static const Tap taps[2][4];

    // Lengths in use, in the table order of each half (all-pass, all-pass,
    // delay, modulated, all-pass, delay, modulated, all-pass, all-pass,
    // delay), then the tap positions and the depth.
    struct Lengths
    {
        int halves[2][10], taps[2][4], depth;
    };
    Lengths getLengths() const noexcept;

    float getToneCutoff() const noexcept { return toneLowpasses[0].getCutoff(); }

protected:
    float toneOf (float x) const noexcept override { return x; }
    float smoothedTarget() const noexcept override { return getDecayGain(); }
    void toneChanged() override;
    void setTankRate (float fs) override;
    void clearTank() override;
    void prepareTank() override;
    void renderMono (float* samples, int numSamples) noexcept override;
    void renderDualMono (float* left, float* right, int numSamples) noexcept override;
    void renderWide (float* left, float* right, int numSamples) noexcept override;

private:
    template <int N>
    void render (float* left, float* right, int numSamples) noexcept;
    // One half: x arrives from the other half and leaves towards it.
    template <int N>
    void half (int h, Lanes<N> x, const double* entry, const float* m, double g) noexcept;
    double tapSum (int side, int lane) const noexcept;

    OnePoleV2 inputHighpasses[2], dampingLowpasses[2], toneLowpasses[2];
    DelayingAllpassFilterS allpasses[2][5];
    ModDelayingAllpassFilterS mods[2][2];
    DelayLineS delays[2][3];
    int tapPositions[2][4] {};
};

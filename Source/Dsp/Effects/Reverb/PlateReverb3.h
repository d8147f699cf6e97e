#pragma once

// PlateReverb3: a plate. A plate disperses: high frequencies travel faster
// than low ones, so a click comes out as a falling chirp. The input is split
// at 10 kHz; the band below runs through a cascade of 100 first-order
// all-passes (coefficient -0.85) at the rate divided by D (1, 2, 4 or 8 by
// rate band, so the chirp lasts as long at every rate and costs a D-th),
// between two 10 kHz low-passes as anti-aliasing and interpolation filters;
// the band above is delayed by the cascade's group delay at 10 kHz so the
// bands rejoin in line. The result is high-passed at 50 Hz, diffused by four
// all-passes and fed into a ring of four stages (modulated all-pass, two
// all-passes, 1 kHz tone low-pass mixed with the undamped signal by Tone,
// delay), as the room's tank. The wet signal sums one tap per stage delay.
// Lengths at 46 kHz.

#include "Dsp/Effects/Reverb/ChirpBlocks.h"
#include "Dsp/Effects/Reverb/RateBandedFilters.h"
#include "Dsp/Effects/Reverb/ReverbEngine.h"

class PlateReverb3 : public ReverbEngine
{
public:
    PlateReverb3();

    static constexpr int inputAllpassLengths[4] = { 156, 223, 332, 448 };
    static constexpr int modLengths[4] = { 783, 643, 582, 374 };
    static constexpr int allpassALengths[4] = { 1231, 943, 781, 582 };
    static constexpr int allpassBLengths[4] = { 1451, 1143, 981, 1182 };
    static constexpr int delayLengths[4] = { 1559, 1945, 1676, 2445 };
    static constexpr int modDepth = 35;
    static constexpr int tapPositions[2][4] = { { 0, 334, 293, 1793 }, { 0, 923, 0, 2267 } };
    static constexpr float chirpCoefficient = -0.85f;

    // The chirp's rate reduction at a rate.
    static int reductionOf (float fs) noexcept;

    struct Lengths
    {
        int inputAllpasses[4], mods[4], allpassesA[4], allpassesB[4], delays[4], taps[2][4], depth, reduction;
    };
    Lengths getLengths() const noexcept;

    const ChirpFractionalDelay& getHighBandDelay() const noexcept { return highDelay; }

protected:
    void setTankRate (float fs) override;
    void clearTank() override;
    void prepareTank() override;
    void renderMono (float* samples, int numSamples) noexcept override;
    void renderDualMono (float* left, float* right, int numSamples) noexcept override;
    void renderWide (float* left, float* right, int numSamples) noexcept override;

private:
    static constexpr int maxRun = ChirpHighDS::maxRun;
    // The dispersion of a run of the tank's inputs (dispersed), in place.
    template <int N>
    void disperseRun (int numSamples) noexcept;
    // The tank over a run of dispersed inputs (N lanes), and the output
    // taps' sums of each sample (Sides tap sets) into wet.
    template <int N, int Sides>
    FDEK_FILTER_INLINE void tankRun (int numSamples) noexcept;
    // tankRun's three forms, compiled as usual and for AVX2 (QuadLanes.h):
    // the run loops take four lanes a vector there.
    FDEK_REVERB_CLONES __attribute__ ((flatten)) void tankRunMono (int numSamples) noexcept;
    FDEK_REVERB_CLONES __attribute__ ((flatten)) void tankRunDualMono (int numSamples) noexcept;
    FDEK_REVERB_CLONES __attribute__ ((flatten)) void tankRunWide (int numSamples) noexcept;
    // The stages' tone over the run, in place in the stages' values.
    template <int N>
    FDEK_FILTER_INLINE void toneRun (const LaneBlock<N>* in, const double* toneWeight) noexcept;
    // The longest run the tank takes: its lines must hold the run's returns and taps.
    int runLength() const noexcept;
    // run (start, n) over the block's runs.
    template <class Run>
    void eachRun (int numSamples, Run&& run) noexcept;

    CrossLow10k bandLowpass1, bandLowpass2;
    CrossHigh10k bandHighpass1, bandHighpass2;
    ChirpHighDS chirp;
    ChirpFractionalDelay highDelay;
    int reduction = 2, counter = 0;

    OnePoleV2 inputHighpass;
    DelayingAllpassFilterS inputAllpasses[4];
    ModDelayingAllpassFilterS mods[4];
    DelayingAllpassFilterS allpassesA[4], allpassesB[4];
    OnePoleV2 toneLowpasses[4];
    DelayLineS delays[4];
    int taps[2][4] {};
    double dispersed[2][maxRun] {}, lows[2][maxRun] {};
    double stageIn[4][2][maxRun] {}, wet[2][2][maxRun] {};
};

#pragma once

// ShimmerReverb: a plate-like tank fed with the input plus the input shifted
// up an octave (DopplerPitchShifter with feedback, so each pass climbs one
// octave more at a lower level): the tail rises. The diffuser is four
// all-passes; the tank is the four-stage ring of the room (FourStageRing.h: a
// modulated all-pass, an all-pass, a 70 Hz - 4 kHz band-limit mixed with the
// unfiltered signal by Tone, a delay). Lengths are given at 23 kHz and
// rounded down to primes, so the tank stays as long at every rate.

#include "Dsp/Effects/Reverb/DopplerPitchShifter.h"
#include "Dsp/Effects/Reverb/FourStageRing.h"
#include "Dsp/Effects/Reverb/ReverbEngine.h"

class ShimmerReverb : public ReverbEngine
{
public:
    ShimmerReverb();

    static constexpr int inputAllpassLengths[4] = { 156, 223, 332, 448 };
    static constexpr int modLengths[4] = { 1251, 1443, 1582, 1274 };
    static constexpr int allpassLengths[4] = { 1751, 1343, 1981, 1382 };
    static constexpr int delayLengths[4] = { 3559, 2945, 3976, 4445 };
    static constexpr int tapPositions[2][4] = { { 0, 1876, 2093, 2793 }, { 0, 923, 1234, 2267 } };
    static constexpr int modDepth = 50;

    struct Lengths
    {
        int inputAllpasses[4], mods[4], allpasses[4], delays[4], taps[2][4], depth;
    };
    Lengths getLengths() const noexcept;

    const DopplerPitchShifter& getShifter() const noexcept { return shifter; }

protected:
    float toneOf (float x) const noexcept override { return x; }
    void setTankRate (float fs) override;
    void clearTank() override;
    void prepareTank() override;
    void renderMono (float* samples, int numSamples) noexcept override;
    void renderDualMono (float* left, float* right, int numSamples) noexcept override;
    void renderWide (float* left, float* right, int numSamples) noexcept override;

private:
    template <int N>
    void tank (Lanes<N> x, const float* m, double toneWeight, double g) noexcept;
    double tapSum (int side, int lane) const noexcept;

    DopplerPitchShifter shifter;
    DelayingAllpassFilterS inputAllpasses[4];
    FourStageRing<RingBandOrder::lowpassFirst> ring;
    int taps[2][4] {};
};

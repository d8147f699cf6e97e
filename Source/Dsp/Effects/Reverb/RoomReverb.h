#pragma once

// RoomReverb: a room. The input is band-limited (100 Hz high-pass, 6 kHz
// low-pass) and diffused by four all-passes; a line between the second and
// third all-pass gives four early reflections. The diffused signal feeds a
// ring of four stages (FourStageRing.h: LFO-modulated all-pass, all-pass, 40 Hz - 1 kHz
// damping mixed with the undamped signal by Tone, delay), entering again
// after each stage; the loop output returns to its input scaled by the decay
// gain. The wet signal sums the early taps and one tap per stage delay. Wide
// stereo adds a second diffuser and early line for the right side and
// alternates the two diffused signals into the stages. Lengths at 44.1 kHz.

#include "Dsp/Effects/Reverb/FourStageRing.h"
#include "Dsp/Effects/Reverb/ReverbEngine.h"

class RoomReverb : public ReverbEngine
{
public:
    RoomReverb();

    static constexpr int diffuserLengths[8] = { 156, 223, 332, 548, 186, 253, 302, 498 };
    static constexpr int tapLineLength = 3000;
    static constexpr int modLengths[4] = { 1251, 943, 1282, 1174 };
    static constexpr int modDepth = 40;
    static constexpr int stageAllpassLengths[4] = { 1551, 1343, 1381, 1382 };
    static constexpr int stageDelayLengths[4] = { 2859, 3145, 2476, 3568 };
    // Per side: four early taps, then one tap on each stage delay.
    static constexpr int tapPositions[2][8] = { { 180, 1194, 2567, 2945, 2420, 1631, 1163, 2330 },
                                                { 265, 1265, 2265, 2955, 2630, 1943, 1200, 2016 } };

    // Lengths in use, for tests: the eight diffusers, the four modulated
    // all-passes, the four stage all-passes, the tap line, the four stage
    // delays, the sixteen tap positions and the depth.
    struct Lengths
    {
        int diffusers[8], mods[4], stageAllpasses[4], tapLine, stageDelays[4], taps[2][8], depth;
    };
    Lengths getLengths() const noexcept;

protected:
    void setTankRate (float fs) override;
    void clearTank() override;
    void prepareTank() override;
    void renderMono (float* samples, int numSamples) noexcept override;
    void renderDualMono (float* left, float* right, int numSamples) noexcept override;
    void renderWide (float* left, float* right, int numSamples) noexcept override;

private:
    template <int N>
    void render (float* left, float* right, int numSamples) noexcept;
    double tapSum (int side, int lane) const noexcept;

    OnePoleV2 inputHighpass, inputLowpass;
    DelayingAllpassFilterS diffusers[8];
    DelayLineS tapLines[2];
    FourStageRing<RingBandOrder::highpassFirst> ring;
    int taps[2][8] {};
};

#pragma once

// The seven-band graphic equalisers: six peaking bands (Q 1.414) and a high
// shelf (Q 0.707) in series, each -15..+15 dB from its knob, and an output
// level of -15..+15 dB. The bands are cookbook biquads (BiquadPeakEQ,
// BiquadHighShelfEQ) whose coefficients glide to a new design over the rate
// band's ramp, so a knob moves without zipper noise and a knob moved during
// a glide continues from the filter reached. Signal in double precision.
//
// The three pedals differ only in their band frequencies and knob names (one
// row each of GraphicEqualiserModels): guitar 100 Hz .. 6.4 kHz in octaves,
// bass 62.5 Hz .. 4 kHz in octaves, wide 50 Hz .. 10 kHz with bands 3 and 4
// only 100 Hz apart.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/LevelRamp.h"

#include <array>

struct GraphicEqualiserModel
{
    const char* dspName;
    float frequencies[7];
    ParameterSpec parameters[9]; // OnBypass, seven bands low to high, Level
};

namespace GraphicEqualiserModels
{
    extern const GraphicEqualiserModel guitar; // "BossGE7"
    extern const GraphicEqualiserModel bass;   // "BossGE7B"
    extern const GraphicEqualiserModel wide;   // "BossGEB7"
}

class GraphicEqualiser : public EffectEngine
{
public:
    enum Parameter
    {
        onBypass,
        band1,
        band7 = band1 + 6,
        level,
        numEqualiserParameters
    };
    static constexpr int numBands = 7;
    static constexpr float peakQ = 1.414f;
    static constexpr float shelfQ = 0.707f;

    explicit GraphicEqualiser (const GraphicEqualiserModel& model);

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // dB of a knob (bands and level): 30 x - 15.
    static float levelGain (float knob) noexcept;

    // For tests: the bands and the level ramp as the audio thread left them.
    const BiquadPeakEQ& getBand (int index) const noexcept { return *bands[(size_t) index]; }
    const LevelRamp& getLevelRamp() const noexcept { return levelRamp; }

protected:
    void processBody (float* left, float* right, int numSamples) override;
    bool performRequest (int index) override;
    void prepareBody() override;

private:
    const GraphicEqualiserModel& model;
    std::array<BiquadPeakEQ, 6> peaks;
    BiquadHighShelfEQ shelf;
    std::array<BiquadPeakEQ*, numBands> bands {};
    LevelRamp levelRamp;
};

// The three engines, each a row.
struct BossGE7 : GraphicEqualiser
{
    BossGE7() : GraphicEqualiser (GraphicEqualiserModels::guitar) { }
};
struct BossGE7B : GraphicEqualiser
{
    BossGE7B() : GraphicEqualiser (GraphicEqualiserModels::bass) { }
};
struct BossGEB7 : GraphicEqualiser
{
    BossGEB7() : GraphicEqualiser (GraphicEqualiserModels::wide) { }
};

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
#include "Dsp/Effects/Frame/ModelEngine.h"
#include "Dsp/Effects/Frame/LevelRamp.h"

#include <array>

class GraphicEqualiser;

// A pedal: its name, its band frequencies and its rows (the equalisers'
// layout with its bands' keys and labels).
struct GraphicEqualiserModel
{
    const char* dspName;
    std::array<float, 7> frequencies;
    std::array<ParameterRow<GraphicEqualiser>, 9> rows; // OnBypass, seven bands low to high, Level
    std::array<ParameterSpec, 9> parameters;
};

class GraphicEqualiser : public EffectEngine
{
public:
    static constexpr int numBands = 7;

private:
    // What the rows drive at block start: a band's design, the level's glide.
    template <int band>
    void designBand() noexcept
    {
        designBandAt (band);
    }
    void designBandAt (int band) noexcept;
    void startLevelGlide() noexcept;

    using Rows = EffectRows<GraphicEqualiser>;

public:
    // The equalisers' layout: the sliders -15 .. +15 dB, flat at the
    // middle, low to high, then the level. The pedals' rows differ only in
    // their bands' keys and labels (modelOf names them).
    static constexpr auto layout = Rows::engine ({
        Rows::design<&GraphicEqualiser::designBand<0>> (Rows::knob ("Band1", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::designBand<1>> (Rows::knob ("Band2", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::designBand<2>> (Rows::knob ("Band3", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::designBand<3>> (Rows::knob ("Band4", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::designBand<4>> (Rows::knob ("Band5", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::designBand<5>> (Rows::knob ("Band6", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::designBand<6>> (Rows::knob ("Band7", "", 0.5f, "dB")),
        Rows::design<&GraphicEqualiser::startLevelGlide> (Rows::knob ("Level", "LEVEL", 0.5f, "dB")),
    });

    static constexpr int onBypass = ParameterRows::at (layout, "OnBypass");
    static constexpr int band1 = ParameterRows::at (layout, "Band1");
    static constexpr int band7 = ParameterRows::at (layout, "Band7");
    static constexpr int level = ParameterRows::at (layout, "Level");
    static constexpr int numEqualiserParameters = (int) layout.size();
    static_assert (band7 == band1 + numBands - 1, "the bands side by side, low to high");

    static constexpr float peakQ = 1.414f;
    static constexpr float shelfQ = 0.707f;

    // A pedal of the layout: its bands' keys and labels, low to high.
    struct Band
    {
        const char* key;
        const char* label;
        float frequency;
    };
    static constexpr GraphicEqualiserModel modelOf (const char* dspName, const Band (&bands)[numBands]) noexcept
    {
        GraphicEqualiserModel m { dspName, {}, layout, {} };
        for (int b = 0; b < numBands; ++b)
        {
            m.frequencies[(size_t) b] = bands[b].frequency;
            m.rows[(size_t) (band1 + b)].spec.name = bands[b].key;
            m.rows[(size_t) (band1 + b)].spec.label = bands[b].label;
        }
        m.parameters = ParameterRows::specsOf (m.rows);
        return m;
    }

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
    void prepareBody() override;

private:
    const GraphicEqualiserModel& model;
    std::array<BiquadPeakEQ, 6> peaks;
    BiquadHighShelfEQ shelf;
    std::array<BiquadPeakEQ*, numBands> bands {};
    LevelRamp levelRamp;
};

namespace GraphicEqualiserModels
{
    // guitar 100 Hz .. 6.4 kHz in octaves
    inline constexpr GraphicEqualiserModel guitar = GraphicEqualiser::modelOf (
        "BossGE7", { { "FreqLevel100", "100", 100.0f },
                     { "FreqLevel200", "200", 200.0f },
                     { "FreqLevel400", "400", 400.0f },
                     { "FreqLevel800", "800", 800.0f },
                     { "FreqLevel1.6k", "1.6k", 1600.0f },
                     { "FreqLevel3.2k", "3.2k", 3200.0f },
                     { "FreqLevel6.4k", "6.4k", 6400.0f } });

    // bass 62.5 Hz .. 4 kHz in octaves
    inline constexpr GraphicEqualiserModel bass = GraphicEqualiser::modelOf (
        "BossGE7B", { { "FreqLevel62", "62", 62.5f },
                      { "FreqLevel125", "125", 125.0f },
                      { "FreqLevel250", "250", 250.0f },
                      { "FreqLevel500", "500", 500.0f },
                      { "FreqLevel1k", "1k", 1000.0f },
                      { "FreqLevel2k", "2k", 2000.0f },
                      { "FreqLevel4k", "4k", 4000.0f } });

    // wide 50 Hz .. 10 kHz, bands 3 and 4 only 100 Hz apart
    inline constexpr GraphicEqualiserModel wide = GraphicEqualiser::modelOf (
        "BossGEB7", { { "FreqLevel50", "50", 50.0f },
                      { "FreqLevel120", "120", 120.0f },
                      { "FreqLevel400", "400", 400.0f },
                      { "FreqLevel500", "500", 500.0f },
                      { "FreqLevel800", "800", 800.0f },
                      { "FreqLevel4.5k", "4.5k", 4500.0f },
                      { "FreqLevel10k", "10k", 10000.0f } });
}

// The three engines, each a row.
using BossGE7 = ModelEngine<GraphicEqualiser, GraphicEqualiserModels::guitar>;
using BossGE7B = ModelEngine<GraphicEqualiser, GraphicEqualiserModels::bass>;
using BossGEB7 = ModelEngine<GraphicEqualiser, GraphicEqualiserModels::wide>;

#pragma once

// HPLPFilter: a high-pass and then a low-pass, each a cascade of one to four
// identical first-order sections (6, 12, 18 or 24 dB per octave). The
// sections are tan-prewarped trapezoidal one-poles, so each cutoff is exact;
// they hold their cutoff below half the rate (0.499 fs), where the low-pass
// law's 20 kHz top cannot be realised at rates of 40 kHz and below.
//
// A cutoff change glides over 5 ms, evenly in the sections' tan-warped
// cutoff g (evenly in log frequency below a quarter of the rate): a cutoff
// that jumped at once would step the waveform by the difference of the two
// settings' phases, a click on a fast knob move. The sections hold the new
// cutoff's own design from the request on and take it when the glide
// arrives, so a cutoff at rest is exactly the one its knob gives. An order
// change acts at the next block.

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Effects/Frame/EffectEngine.h"

#include <tuple>

class HPLPFilter : public EffectEngine
{
    // What the rows drive at block start: a cascade's cutoff. The orders
    // are read at each block.
    void setHighpass() noexcept;
    void setLowpass() noexcept;

    using Rows = EffectRows<HPLPFilter>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::choice ("HPOrderType", "HP Slope", "6 dB, 12 dB, 18 dB, 24 dB"),
        Rows::choice ("LPOrderType", "LP Slope", "6 dB, 12 dB, 18 dB, 24 dB"),
        Rows::design<&HPLPFilter::setHighpass> (Rows::knob ("HPFreq", "HP", 0.0f)),
        Rows::design<&HPLPFilter::setLowpass> (Rows::knob ("LPFreq", "LP", 1.0f)),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int hpOrderType = ParameterRows::at (rows, "HPOrderType");
    static constexpr int lpOrderType = ParameterRows::at (rows, "LPOrderType");
    static constexpr int hpFreq = ParameterRows::at (rows, "HPFreq");
    static constexpr int lpFreq = ParameterRows::at (rows, "LPFreq");
    static constexpr int numFilterParameters = (int) rows.size();
    static constexpr int maxSections = 4;
    static constexpr float glideSeconds = 0.005f;

    HPLPFilter();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // Cutoffs of the knobs: 5 .. 1000 Hz and 1000 .. 20000 Hz on a log-like law.
    static float highpassCutoff (float x) noexcept;
    static float lowpassCutoff (float x) noexcept;

    // Sections of an order value (1..4).
    static int sectionsOf (float orderValue) noexcept;

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    // A cascade's glide: the g its sections play while it runs (they hold
    // the target's design), its factor per sample, the samples to go.
    struct Glide
    {
        double g = 0.0, ratio = 1.0;
        int left = 0;
    };

    template <class Section>
    void glideTo (Section (&sections)[maxSections], Glide& glide, float cutoff) noexcept;

    // Every section, the high-pass cascade's first (StageList.h).
    auto stages() noexcept { return std::tie (highpass, lowpass); }

    OnePoleHighpass highpass[maxSections];
    OnePoleLowpass lowpass[maxSections];
    Glide highpassGlide, lowpassGlide;
};

#pragma once

// HPLPFilter: a high-pass and then a low-pass, each a cascade of one to four
// identical first-order sections (6, 12, 18 or 24 dB per octave). The
// sections are tan-prewarped trapezoidal one-poles, so each cutoff is exact;
// they hold their cutoff below half the rate (0.499 fs), where the low-pass
// law's 20 kHz top cannot be realised at rates of 40 kHz and below. A
// cutoff change acts at the next block without a glide, as does an order
// change.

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
    // Every section, the high-pass cascade's first (StageList.h).
    auto stages() noexcept { return std::tie (highpass, lowpass); }

    OnePoleHighpass highpass[maxSections];
    OnePoleLowpass lowpass[maxSections];
};

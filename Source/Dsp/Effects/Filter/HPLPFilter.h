#pragma once

// HPLPFilter: a high-pass and then a low-pass, each a cascade of one to four
// identical first-order sections (6, 12, 18 or 24 dB per octave). The
// sections are tan-prewarped trapezoidal one-poles, so each cutoff is exact;
// they hold their cutoff below half the rate (0.499 fs), where the low-pass
// law's 20 kHz top cannot be realised at rates of 40 kHz and below. A
// cutoff change acts at the next block without a glide, as does an order
// change.

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Effects/Frame/EffectEngine.h"

#include <array>

class HPLPFilter : public EffectEngine
{
public:
    enum Parameter
    {
        onBypass,
        hpOrderType,
        lpOrderType,
        hpFreq,
        lpFreq,
        numFilterParameters
    };
    static constexpr int maxSections = 4;

    static const ParameterSpec parameters[numFilterParameters];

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
    bool performRequest (int index) override;
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    void setHighpass() noexcept;
    void setLowpass() noexcept;

    std::array<OnePoleHighpass, maxSections> highpass;
    std::array<OnePoleLowpass, maxSections> lowpass;
};

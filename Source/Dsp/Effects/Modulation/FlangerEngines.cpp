#include "Dsp/Effects/Modulation/FlangerEngines.h"

namespace
{
    template <class... Blocks>
    void setRate (float fs, Blocks&... blocks)
    {
        (blocks.setSampleRate (fs), ...);
    }
    template <class... Blocks>
    void clearAll (Blocks&... blocks)
    {
        (blocks.clearState(), ...);
    }
    template <class... Blocks>
    void initialiseAll (Blocks&... blocks)
    {
        (blocks.initialise(), ...);
    }
    template <class... Blocks>
    void updateAll (Blocks&... blocks)
    {
        (blocks.update(), ...);
    }
    template <class... Blocks>
    void flushAll (Blocks&... blocks)
    {
        (blocks.flushTiny(), ...);
    }

    template <int N>
    void bbd (Lanes<N> x) noexcept
    {
        x.map ([] (double v) { return BBDNonLinear::apply (v); });
    }
}

FlangerEngine::FlangerEngine (const char* dspName, bool jetOrder, bool smoothBothWhenTogether)
    : ModulationEngine (dspName, jetOrder ? jetRows : rows, jetOrder ? jetParameters : parameters,
                        ModulationRate::FreeLaw::modulation, oscillator),
      delayParameter (jetOrder ? fifth : fourth),
      feedbackParameter (jetOrder ? fourth : fifth),
      smoothBoth (smoothBothWhenTogether)
{
    for (auto& line : lines)
        line.setMaxDelay (ModulationDetail::lineMaxDelayMs);
}

void FlangerEngine::setSampleRate (float fs)
{
    ModulationEngine::setSampleRate (fs);
    for (auto& line : lines)
        line.setSampleRate (fs);
    lfoSmoother.setSampleRate (fs);
    mixRamp.setLength (RateBands::rampLength (fs));
}

void FlangerEngine::clearState()
{
    ModulationEngine::clearState();
    feedbackState[0] = feedbackState[1] = 0.0;
    for (auto& line : lines)
        line.clearState();
    lfoSmoother.clearState();
    flushClock.reset();
}

void FlangerEngine::initialise()
{
    ModulationEngine::initialise();
    for (auto& line : lines)
        line.initialise();
    lfoSmoother.initialise();
}

void FlangerEngine::updateDepth() noexcept
{
    const float ms = depthMs (getParameter (depth));
    for (auto& line : lines)
    {
        line.setDepth (ms);
        line.startDepthGlide();
    }
}

void FlangerEngine::updateDelay() noexcept
{
    const float ms = delayMs (getParameter (delayParameter));
    for (auto& line : lines)
    {
        line.setDelay (ms);
        line.startDelayGlide();
    }
}

void FlangerEngine::updateFeedback() noexcept { applyFeedback (getParameter (feedbackParameter)); }

void FlangerEngine::startMixGlide() noexcept
{
    mixRamp.target = getParameter (mix);
    mixRamp.restart();
}

void FlangerEngine::prepareFlanger (bool reapplyStereoOn)
{
    lfoSmoother.setCutoff (72.0f);
    lfoSmoother.update();
    for (auto& line : lines)
    {
        line.setDepth (depthMs (getParameter (depth)));
        line.setDelay (delayMs (getParameter (delayParameter)));
    }
    applyFeedback (getParameter (feedbackParameter));
    mixRamp.target = getParameter (mix);
    mixRamp.jump();
    if (reapplyStereoOn)
        setStereoOn (getParameter (stereoOnParameter) > 0.5f);
    prepareModulation();
    for (auto& line : lines)
        line.jumpToTargets();
}

//==============================================================================
DeluxeElectricMistressFlanger::DeluxeElectricMistressFlanger()
    : FlangerEngine ("DeluxeElectricMistressFlanger", false, false)
{
    initialiseEngine();
}

void DeluxeElectricMistressFlanger::setSampleRate (float fs)
{
    FlangerEngine::setSampleRate (fs);
    setRate (fs, inputFilter, preEmphasis, feedbackPreEmphasis, regeneration, wetFilter, outputLowpass, dcBlocker);
}

void DeluxeElectricMistressFlanger::clearState()
{
    FlangerEngine::clearState();
    clearAll (inputFilter, preEmphasis, feedbackPreEmphasis, regeneration, wetFilter, outputLowpass, dcBlocker);
}

void DeluxeElectricMistressFlanger::initialise()
{
    FlangerEngine::initialise();
    initialiseAll (inputFilter, preEmphasis, feedbackPreEmphasis, regeneration, wetFilter, outputLowpass, dcBlocker);
}

void DeluxeElectricMistressFlanger::flushTiny() noexcept { flushAll (inputFilter, preEmphasis, feedbackPreEmphasis); }

void DeluxeElectricMistressFlanger::applyFeedback (float feedback) noexcept
{
    regeneration.setFeedback (feedback);
    regeneration.update();
}

void DeluxeElectricMistressFlanger::prepareBody()
{
    outputLowpass.setCutoff (800.0f);
    dcBlocker.setCutoff (10.0f);
    updateAll (inputFilter, preEmphasis, feedbackPreEmphasis, wetFilter, outputLowpass, dcBlocker);
    prepareFlanger (true);
}

template <int N>
void DeluxeElectricMistressFlanger::step (Lanes<N> x, const float* lfo, double mix) noexcept
{
    x.through (inputFilter);
    x.through (preEmphasis);
    double s[N], fb[N];
    for (int k = 0; k < N; ++k)
    {
        s[k] = 2.0 * (x[k] - feedbackState[k]);
        lines[(size_t) k].process (s[k], tap, lfo[k]);
        s[k] = BBDNonLinear::apply (s[k]);
        fb[k] = s[k];
    }
    auto f = Lanes<N>::over (fb);
    f.through (regeneration);
    f.through (feedbackPreEmphasis);
    for (int k = 0; k < N; ++k)
        feedbackState[k] = fb[k];
    auto w = Lanes<N>::over (s);
    w.through (wetFilter);
    for (int k = 0; k < N; ++k)
        x[k] = s[k] * mix * 0.75 + x[k] * (1.0 - mix);
    x.through (outputLowpass);
    x.through (dcBlocker);
    x.through (levelRamp);
    for (int k = 0; k < N; ++k)
        x[k] = (double) ((float) x[k] * -0.667f);
}

//==============================================================================
Flanger117::Flanger117() : FlangerEngine ("Flanger117", true, true) { initialiseEngine(); }

void Flanger117::setSampleRate (float fs)
{
    FlangerEngine::setSampleRate (fs);
    setRate (fs, preEmphasis, antiAliasing, reconstruction, regeneration, deEmphasis);
}

void Flanger117::clearState()
{
    FlangerEngine::clearState();
    clearAll (preEmphasis, antiAliasing, reconstruction, regeneration, deEmphasis);
}

void Flanger117::initialise()
{
    FlangerEngine::initialise();
    initialiseAll (preEmphasis, antiAliasing, reconstruction, regeneration, deEmphasis);
}

void Flanger117::flushTiny() noexcept { flushAll (preEmphasis, antiAliasing, reconstruction, deEmphasis); }

void Flanger117::applyFeedback (float feedback) noexcept
{
    regeneration.setFeedback (feedback);
    regeneration.update();
}

void Flanger117::prepareBody()
{
    limiterOffset = limiter.network (OpampLimiter::softLimit (0.0));
    updateAll (preEmphasis, antiAliasing, reconstruction, deEmphasis);
    prepareFlanger (false);
}

template <int N>
void Flanger117::step (Lanes<N> x, const float* lfo, double mix) noexcept
{
    x.through (preEmphasis);
    double s[N];
    for (int k = 0; k < N; ++k)
        s[k] = x[k] + 1.25 * feedbackState[k];
    auto w = Lanes<N>::over (s);
    w.through (antiAliasing);
    w.through (limiter);
    for (int k = 0; k < N; ++k)
    {
        // The diode network's table is read slightly off its grid, so 0 V
        // in gives about 1e-5 out: a DC step into the line at start-up that
        // the filters turned into a transient heard from silence.
        s[k] -= limiterOffset;
        lines[(size_t) k].process (s[k], tap, lfo[k]);
    }
    bbd (w);
    w.through (reconstruction);
    double fb[N];
    for (int k = 0; k < N; ++k)
        fb[k] = s[k];
    Lanes<N>::over (fb).through (regeneration);
    for (int k = 0; k < N; ++k)
    {
        feedbackState[k] = fb[k];
        x[k] = s[k] * mix * (double) 1.8292683f + x[k] * (1.0 - mix);
    }
    x.through (deEmphasis);
    x.through (levelRamp);
    for (int k = 0; k < N; ++k)
        x[k] = (double) ((float) x[k] * -1.47f);
}

//==============================================================================
ElectricMistressFlanger::ElectricMistressFlanger() : FlangerEngine ("ElectricMistressFlanger", false, false)
{
    initialiseEngine();
}

void ElectricMistressFlanger::setSampleRate (float fs)
{
    FlangerEngine::setSampleRate (fs);
    setRate (fs, regeneration, dryPreEmphasis, dryDeEmphasis, dcBlocker);
}

void ElectricMistressFlanger::clearState()
{
    FlangerEngine::clearState();
    clearAll (regeneration, dryPreEmphasis, dryDeEmphasis, dcBlocker);
}

void ElectricMistressFlanger::initialise()
{
    FlangerEngine::initialise();
    initialiseAll (regeneration, dryPreEmphasis, dryDeEmphasis, dcBlocker);
}

void ElectricMistressFlanger::flushTiny() noexcept { flushAll (dryPreEmphasis, dryDeEmphasis); }

void ElectricMistressFlanger::applyFeedback (float feedback) noexcept
{
    regeneration.setFeedback (feedback);
    regeneration.update();
}

void ElectricMistressFlanger::prepareBody()
{
    regeneration.setSecondPot (1.0f);
    dcBlocker.setCutoff (10.0f);
    updateAll (dryPreEmphasis, dryDeEmphasis, dcBlocker);
    prepareFlanger (true);
}

template <int N>
void ElectricMistressFlanger::step (Lanes<N> x, const float* lfo, double mix) noexcept
{
    Lanes<N>::over (feedbackState).through (regeneration);
    for (int k = 0; k < N; ++k)
        x[k] = x[k] + 1.4 * feedbackState[k];
    x.through (dryPreEmphasis);
    double d[N];
    for (int k = 0; k < N; ++k)
    {
        d[k] = x[k];
        lines[(size_t) k].process (d[k], tap, lfo[k]);
        d[k] = BBDNonLinear::apply (d[k]);
        x[k] = x[k] * (1.0 - mix) + d[k] * mix;
    }
    x.through (dryDeEmphasis);
    for (int k = 0; k < N; ++k)
        feedbackState[k] = x[k];
    x.through (dcBlocker);
    x.through (levelRamp);
    for (int k = 0; k < N; ++k)
        x[k] = (double) ((float) x[k] * 1.57f);
}

// The engines' processBody is written in the header and calls step for one
// and two lanes: both forms must exist here, whether or not this file's own
// code keeps an out-of-line copy (an -O2 build inlines them all away).
template void DeluxeElectricMistressFlanger::step<1> (Lanes<1>, const float*, double) noexcept;
template void DeluxeElectricMistressFlanger::step<2> (Lanes<2>, const float*, double) noexcept;
template void Flanger117::step<1> (Lanes<1>, const float*, double) noexcept;
template void Flanger117::step<2> (Lanes<2>, const float*, double) noexcept;
template void ElectricMistressFlanger::step<1> (Lanes<1>, const float*, double) noexcept;
template void ElectricMistressFlanger::step<2> (Lanes<2>, const float*, double) noexcept;

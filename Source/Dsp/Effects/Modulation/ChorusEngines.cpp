#include "Dsp/Effects/Modulation/ChorusEngines.h"

using ModulationDetail::biasedSaturation;
using ModulationDetail::highpass;
using ModulationDetail::maxRun;
using ModulationDetail::runInRuns;
using ModulationDetail::runMono;
using ModulationDetail::runOf;
using ModulationDetail::runStereo;

namespace
{
    void copyRun (double* to, const double* from, int n) noexcept
    {
        for (int k = 0; k < n; ++k)
            to[k] = from[k];
    }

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
}

//==============================================================================
CE2Chorus::CE2Chorus() : ChorusEngine ("CE2Chorus", oscillator) { initialiseEngine(); }

void CE2Chorus::setSampleRate (float fs)
{
    ChorusEngine::setSampleRate (fs);
    setRate (fs, preEmphasis, antiAliasing, reconstruction, deEmphasis, expander, lfoSmoother);
}

void CE2Chorus::clearState()
{
    ChorusEngine::clearState();
    clearAll (preEmphasis, antiAliasing, reconstruction, deEmphasis, expander, lfoSmoother);
}

void CE2Chorus::initialise()
{
    ChorusEngine::initialise();
    initialiseAll (preEmphasis, antiAliasing, reconstruction, deEmphasis, expander, lfoSmoother);
}

void CE2Chorus::prepareBody()
{
    lfoSmoother.setCutoff (50.0f);
    expander.setCapacitance (capacitance);
    updateAll (lfoSmoother, preEmphasis, antiAliasing, reconstruction, deEmphasis, expander);
    prepareChorus();
}

template <int N>
void CE2Chorus::run (LaneBlock<N> x, bool opposed) noexcept
{
    // The LFO of each sample (it hears nothing of the signal).
    float v[2][maxRun];
    for (int k = 0; k < x.length; ++k)
    {
        if (N == 2 && opposed)
        {
            oscillator.readNextStereoValues (&v[0][k], &v[1][k]);
            lfoSmoother.lowpassStereoFloat (v[0][k], v[1][k]);
        }
        else
        {
            oscillator.readNextValue (&v[0][k]);
            lfoSmoother.lowpassMonoFloat (v[0][k]);
            v[1][k] = v[0][k];
        }
    }
    highpass (inputHighpass, x);
    x.through (preEmphasis);
    double wet[N][maxRun];
    for (int c = 0; c < N; ++c)
        copyRun (wet[c], x.v[c], x.length);
    const auto w = runOf<N> (wet, x.length);
    w.through (compressor);
    w.through (antiAliasing);
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < x.length; ++k)
            lines[(size_t) c].process (wet[c][k], tap, v[c][k]);
    biasedSaturation (w);
    w.through (reconstruction);
    w.through (expander);
    w.through (wetRamp);
    x.through (dryRamp);
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < x.length; ++k)
            x.v[c][k] = 1.3 * wet[c][k] + x.v[c][k];
    x.through (deEmphasis);
    highpass (outputHighpass, x);
    x.through (levelRamp);
}

void CE2Chorus::processBody (float* left, float* right, int numSamples)
{
    const bool opposed = right != nullptr && isStereoOn();
    if (right == nullptr)
        runInRuns<1> (left, nullptr, numSamples, [this] (LaneBlock<1> x) { run (x, false); });
    else
        runInRuns<2> (left, right, numSamples, [this, opposed] (LaneBlock<2> x) { run (x, opposed); });
}

//==============================================================================
DimensionCChorus::DimensionCChorus() : ChorusEngine ("DimensionChorus", oscillator) { initialiseEngine(); }

void DimensionCChorus::setSampleRate (float fs)
{
    ChorusEngine::setSampleRate (fs);
    setRate (fs, antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis, deEmphasis,
             crossFilter, crossRamp, lfoSmoother);
}

void DimensionCChorus::clearState()
{
    ChorusEngine::clearState();
    clearAll (antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis, deEmphasis,
              crossFilter, lfoSmoother);
}

void DimensionCChorus::initialise()
{
    ChorusEngine::initialise();
    initialiseAll (antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis, deEmphasis,
                   crossFilter, lfoSmoother);
    crossRamp.resetRamp();
}

void DimensionCChorus::setMixTargets() noexcept
{
    ChorusEngine::setMixTargets();
    crossRamp.setTargetGain (getParameter (mix));
}

void DimensionCChorus::startMixRamps() noexcept
{
    ChorusEngine::startMixRamps();
    crossRamp.startRamp();
}

void DimensionCChorus::prepareBody()
{
    // Playback starts from a cleared circuit: LFO at phase 0, every filter,
    // envelope and line empty.
    clearState();
    lfoSmoother.setCutoff (50.0f);
    expander1.setCapacitance (capacitance);
    expander2.setCapacitance (capacitance);
    updateAll (lfoSmoother, antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis,
               deEmphasis, crossFilter);
    prepareChorus();
}

// A run stage by stage (the chain has no feedback): every stage does per
// sample what the per-sample chain did.
template <int N>
void DimensionCChorus::run (LaneBlock<N> x, bool crossed) noexcept
{
    const int n = x.length;
    float a[maxRun], b[maxRun];
    double awake[maxRun];
    for (int k = 0; k < n; ++k)
    {
        oscillator.readNextStereoValues (&a[k], &b[k]);
        lfoSmoother.lowpassStereoFloat (a[k], b[k]);
        awake[k] = wake.next();
    }
    // wL, w2L, wR, w2R: the lines' signals; cL, cR: the cross paths; yL, yR: the sums.
    double v[8][maxRun];
    double *wL = v[0], *w2L = v[1], *wR = v[2], *w2R = v[3], *cL = v[4], *cR = v[5], *yL = v[6], *yR = v[7];
    const auto one = [n] (double* p) { return LaneBlock<1> { { p }, n }; };
    const auto two = [n] (double* p, double* q) { return LaneBlock<2> { { p, q }, n }; };
    const auto delay = [this, n] (int line, double* p, const float* lfo) {
        for (int k = 0; k < n; ++k)
            lines[(size_t) line].process (p[k], tap, lfo[k]);
    };
    const auto scale = [n] (double* p, const double* gains) {
        for (int k = 0; k < n; ++k)
            p[k] *= gains[k];
    };
    const auto negated = [n] (double* to, const double* from) {
        for (int k = 0; k < n; ++k)
            to[k] = -from[k];
    };

    highpass (inputHighpass, x);
    x.through (preEmphasis);
    copyRun (wL, x.v[0], n);
    if constexpr (N == 1)
    {
        one (wL).through (compressor);
        one (wL).through (antiAliasing);
        copyRun (w2L, wL, n);
        delay (0, wL, a);
        delay (2, w2L, b);
        biasedSaturation (two (wL, w2L));
        two (wL, w2L).through (reconstruction1);
        two (wL, w2L).through (expander1);
        negated (cL, w2L);
        one (cL).through (crossFilter);
        scale (wL, awake);
        scale (cL, awake);
        one (wL).through (wetRamp);
        one (cL).through (crossRamp);
        x.through (dryRamp);
        for (int k = 0; k < n; ++k)
            yL[k] = wL[k] + x.v[0][k];
        one (yL).through (deEmphasis);
        for (int k = 0; k < n; ++k)
            yL[k] += cL[k];
        highpass (outputHighpass, one (yL));
        one (yL).through (levelRamp);
        for (int k = 0; k < n; ++k)
            x.v[0][k] = 1.33 * yL[k];
    }
    else
    {
        copyRun (wR, x.v[1], n);
        two (wL, wR).through (compressor);
        two (wL, wR).through (antiAliasing);
        if (crossed)
        {
            delay (0, wL, a);
            delay (3, wR, b);
            biasedSaturation (two (wL, wR));
            two (wL, wR).through (reconstruction1);
            two (wL, wR).through (expander1);
            negated (cL, wL);
            negated (cR, wR);
        }
        else
        {
            copyRun (w2L, wL, n);
            copyRun (w2R, wR, n);
            delay (0, wL, a);
            delay (2, w2L, b);
            delay (1, wR, a);
            delay (3, w2R, b);
            biasedSaturation (two (wL, w2L));
            biasedSaturation (two (wR, w2R));
            two (wL, w2L).through (reconstruction1);
            two (wL, w2L).through (expander1);
            two (wR, w2R).through (reconstruction2);
            two (wR, w2R).through (expander2);
            negated (cL, w2L);
            negated (cR, w2R);
        }
        two (cL, cR).through (crossFilter);
        for (double* p : { wL, wR, cL, cR })
            scale (p, awake);
        two (wL, wR).through (wetRamp);
        two (cL, cR).through (crossRamp);
        x.through (dryRamp);
        for (int k = 0; k < n; ++k)
        {
            yL[k] = wL[k] + x.v[0][k];
            yR[k] = wR[k] + x.v[1][k];
        }
        two (yL, yR).through (deEmphasis);
        // Crossed, each side takes the other side's inverted wet signal.
        for (int k = 0; k < n; ++k)
        {
            yL[k] += crossed ? cR[k] : cL[k];
            yR[k] += crossed ? cL[k] : cR[k];
        }
        highpass (outputHighpass, two (yL, yR));
        two (yL, yR).through (levelRamp);
        for (int k = 0; k < n; ++k)
        {
            x.v[0][k] = 1.33 * yL[k];
            x.v[1][k] = 1.33 * yR[k];
        }
    }
}

void DimensionCChorus::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        runInRuns<1> (left, nullptr, numSamples, [this] (LaneBlock<1> x) { run (x, false); });
        return;
    }
    const bool crossed = isStereoOn();
    runInRuns<2> (left, right, numSamples, [this, crossed] (LaneBlock<2> x) { run (x, crossed); });
}

//==============================================================================
TriChorus::TriChorus() : ChorusEngine ("TriChorus", oscillator) { initialiseEngine(); }

void TriChorus::setSampleRate (float fs)
{
    ChorusEngine::setSampleRate (fs);
    antiAliasing.setSampleRate (fs);
    for (int k = 0; k < 3; ++k)
        setRate (fs, reconstruction[(size_t) k], expander[(size_t) k]);
}

void TriChorus::clearState()
{
    ChorusEngine::clearState();
    antiAliasing.clearState();
    for (int k = 0; k < 3; ++k)
        clearAll (reconstruction[(size_t) k], expander[(size_t) k]);
}

void TriChorus::initialise()
{
    ChorusEngine::initialise();
    antiAliasing.initialise();
    for (int k = 0; k < 3; ++k)
        initialiseAll (reconstruction[(size_t) k], expander[(size_t) k]);
}

void TriChorus::prepareBody()
{
    clearState();
    antiAliasing.update();
    for (int k = 0; k < 3; ++k)
    {
        expander[(size_t) k].setCapacitance (capacitance);
        updateAll (reconstruction[(size_t) k], expander[(size_t) k]);
    }
    prepareChorus();
}

// A run stage by stage (the chain has no feedback): every stage does per
// sample what the per-sample chain did. The dry path is the input as it came.
template <int N>
void TriChorus::run (LaneBlock<N> x, bool spread) noexcept
{
    const int n = x.length;
    float lfo[3][maxRun];
    double awake[maxRun];
    for (int k = 0; k < n; ++k)
    {
        oscillator.readNextValues (&lfo[0][k], &lfo[1][k], &lfo[2][k]);
        awake[k] = wake.next();
    }
    // The three voices of each side, the input's wet copy, the sums.
    double vL[3][maxRun], vR[3][maxRun], w[2][maxRun], s[2][maxRun];
    const auto delay = [this, n] (int line, double* p, const float* values) {
        for (int k = 0; k < n; ++k)
            lines[(size_t) line].process (p[k], tap, values[k]);
    };
    for (int c = 0; c < N; ++c)
        copyRun (w[c], x.v[c], n);
    const auto wet = runOf<N> (w, n);
    highpass (inputHighpass, wet);
    wet.through (compressor);
    wet.through (antiAliasing);
    if (N == 1 || spread)
    {
        // Mono: three voices of the one side. Spread: left, centre and right
        // voices, the centre joining both sides.
        for (int k = 0; k < n; ++k)
        {
            vL[0][k] = w[0][k];
            vL[1][k] = N == 1 ? w[0][k] : (w[N - 1][k] + w[0][k]) * 0.5;
            vL[2][k] = w[N - 1][k];
        }
        for (int v = 0; v < 3; ++v)
        {
            const LaneBlock<1> voice { { vL[v] }, n };
            delay (v, vL[v], lfo[v]);
            biasedSaturation (voice);
            voice.through (reconstruction[(size_t) v]);
            voice.through (expander[(size_t) v]);
        }
        for (int k = 0; k < n; ++k)
        {
            if (N == 1)
                s[0][k] = vL[1][k] + vL[0][k] + vL[2][k];
            else
            {
                s[0][k] = vL[0][k] + vL[1][k];
                s[N - 1][k] = vL[2][k] + vL[1][k];
            }
        }
    }
    else
    {
        for (int v = 0; v < 3; ++v)
        {
            copyRun (vL[v], w[0], n);
            copyRun (vR[v], w[N - 1], n);
            delay (v, vL[v], lfo[v]);
            delay (v + 3, vR[v], lfo[v]);
            const LaneBlock<2> voices { { vL[v], vR[v] }, n };
            biasedSaturation (voices);
            voices.through (reconstruction[(size_t) v]);
            voices.through (expander[(size_t) v]);
        }
        for (int k = 0; k < n; ++k)
        {
            s[0][k] = vL[1][k] + vL[0][k] + vL[2][k];
            s[N - 1][k] = vR[1][k] + vR[0][k] + vR[2][k];
        }
    }
    const auto sum = runOf<N> (s, n);
    highpass (outputHighpass, sum);
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < n; ++k)
            s[c][k] *= awake[k];
    sum.through (wetRamp);
    x.through (dryRamp);
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < n; ++k)
            x.v[c][k] = 0.667 * s[c][k] + x.v[c][k];
    x.through (levelRamp);
}

void TriChorus::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        runInRuns<1> (left, nullptr, numSamples, [this] (LaneBlock<1> x) { run (x, false); });
        return;
    }
    const bool spread = isStereoOn();
    runInRuns<2> (left, right, numSamples, [this, spread] (LaneBlock<2> x) { run (x, spread); });
}

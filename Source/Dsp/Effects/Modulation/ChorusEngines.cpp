#include "Dsp/Effects/Modulation/ChorusEngines.h"

using ModulationDetail::biasedSaturation;
using ModulationDetail::highpass;
using ModulationDetail::runMono;
using ModulationDetail::runStereo;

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
void CE2Chorus::step (Lanes<N> x, const float* v) noexcept
{
    highpass (inputHighpass, x);
    x.through (preEmphasis);
    double wet[N];
    for (int k = 0; k < N; ++k)
        wet[k] = x[k];
    auto w = Lanes<N>::over (wet);
    w.through (compressor);
    w.through (antiAliasing);
    for (int k = 0; k < N; ++k)
        lines[(size_t) k].process (w[k], tap, v[k]);
    biasedSaturation (w);
    w.through (reconstruction);
    w.through (expander);
    w.through (wetRamp);
    x.through (dryRamp);
    for (int k = 0; k < N; ++k)
        x[k] = 1.3 * w[k] + x[k];
    x.through (deEmphasis);
    highpass (outputHighpass, x);
    x.through (levelRamp);
}

void CE2Chorus::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        runMono (left, numSamples, [this] (Lanes<1> x) {
            float v;
            oscillator.readNextValue (&v);
            lfoSmoother.lowpassMonoFloat (v);
            step (x, &v);
        });
        return;
    }
    const bool opposed = isStereoOn();
    auto stereo = [this, opposed] (Lanes<2> x) {
        float v[2];
        if (opposed)
        {
            oscillator.readNextStereoValues (&v[0], &v[1]);
            lfoSmoother.lowpassStereoFloat (v[0], v[1]);
        }
        else
        {
            oscillator.readNextValue (&v[0]);
            lfoSmoother.lowpassMonoFloat (v[0]);
            v[1] = v[0];
        }
        step (x, v);
    };
    runStereo (left, right, numSamples, stereo);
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

void DimensionCChorus::processBody (float* left, float* right, int numSamples)
{
    auto lfoPair = [this] (float& a, float& b) {
        oscillator.readNextStereoValues (&a, &b);
        lfoSmoother.lowpassStereoFloat (a, b);
    };

    if (right == nullptr)
    {
        runMono (left, numSamples, [&] (Lanes<1> x) {
            highpass (inputHighpass, x);
            x.through (preEmphasis);
            double w = x[0];
            compressor.processMono (w);
            antiAliasing.processMono (w);
            float a, b;
            lfoPair (a, b);
            double w2 = w;
            lines[0].process (w, tap, a);
            lines[2].process (w2, tap, b);
            w = BbdBiasedNonLinear::apply (w);
            w2 = BbdBiasedNonLinear::apply (w2);
            reconstruction1.processStereo (w, w2);
            expander1.processStereo (w, w2);
            double c = -w2;
            crossFilter.processMono (c);
            const double awake = wake.next();
            w *= awake;
            c *= awake;
            wetRamp.processSample (w);
            crossRamp.processSample (c);
            dryRamp.processSample (x[0]);
            double y = w + x[0];
            deEmphasis.processMono (y);
            y += c;
            outputHighpass.highpassMono (y);
            levelRamp.processSample (y);
            x[0] = 1.33 * y;
        });
        return;
    }

    const bool crossed = isStereoOn();
    runStereo (left, right, numSamples, [&] (Lanes<2> x) {
        highpass (inputHighpass, x);
        x.through (preEmphasis);
        double wL = x[0], wR = x[1];
        compressor.processStereo (wL, wR);
        antiAliasing.processStereo (wL, wR);
        float a, b;
        lfoPair (a, b);
        double cL, cR;
        if (crossed)
        {
            lines[0].process (wL, tap, a);
            lines[3].process (wR, tap, b);
            wL = BbdBiasedNonLinear::apply (wL);
            wR = BbdBiasedNonLinear::apply (wR);
            reconstruction1.processStereo (wL, wR);
            expander1.processStereo (wL, wR);
            cL = -wL;
            cR = -wR;
        }
        else
        {
            double w2L = wL, w2R = wR;
            lines[0].process (wL, tap, a);
            lines[2].process (w2L, tap, b);
            lines[1].process (wR, tap, a);
            lines[3].process (w2R, tap, b);
            wL = BbdBiasedNonLinear::apply (wL);
            w2L = BbdBiasedNonLinear::apply (w2L);
            wR = BbdBiasedNonLinear::apply (wR);
            w2R = BbdBiasedNonLinear::apply (w2R);
            reconstruction1.processStereo (wL, w2L);
            expander1.processStereo (wL, w2L);
            reconstruction2.processStereo (wR, w2R);
            expander2.processStereo (wR, w2R);
            cL = -w2L;
            cR = -w2R;
        }
        crossFilter.processStereo (cL, cR);
        const double awake = wake.next();
        wL *= awake;
        wR *= awake;
        cL *= awake;
        cR *= awake;
        wetRamp.processStereoSample (wL, wR);
        crossRamp.processStereoSample (cL, cR);
        dryRamp.processStereoSample (x[0], x[1]);
        double yL = wL + x[0], yR = wR + x[1];
        deEmphasis.processStereo (yL, yR);
        // Crossed, each side takes the other side's inverted wet signal.
        yL += crossed ? cR : cL;
        yR += crossed ? cL : cR;
        outputHighpass.highpassStereo (yL, yR);
        levelRamp.processStereoSample (yL, yR);
        x[0] = 1.33 * yL;
        x[1] = 1.33 * yR;
    });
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

void TriChorus::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        runMono (left, numSamples, [this] (Lanes<1> x) {
            double w = x[0];
            inputHighpass.highpassMono (w);
            compressor.processMono (w);
            antiAliasing.processMono (w);
            double v[3] = { w, w, w };
            float lfo3[3];
            oscillator.readNextValues (&lfo3[0], &lfo3[1], &lfo3[2]);
            for (int k = 0; k < 3; ++k)
            {
                lines[(size_t) k].process (v[k], tap, lfo3[k]);
                v[k] = BbdBiasedNonLinear::apply (v[k]);
                reconstruction[(size_t) k].processMono (v[k]);
                expander[(size_t) k].processMono (v[k]);
            }
            double s = v[1] + v[0] + v[2];
            outputHighpass.highpassMono (s);
            s *= wake.next();
            wetRamp.processSample (s);
            dryRamp.processSample (x[0]);
            double y = 0.667 * s + x[0];
            levelRamp.processSample (y);
            x[0] = y;
        });
        return;
    }

    const bool spread = isStereoOn();
    runStereo (left, right, numSamples, [this, spread] (Lanes<2> x) {
        double wL = x[0], wR = x[1];
        inputHighpass.highpassStereo (wL, wR);
        compressor.processStereo (wL, wR);
        antiAliasing.processStereo (wL, wR);
        float lfo3[3];
        oscillator.readNextValues (&lfo3[0], &lfo3[1], &lfo3[2]);
        double sL = 0.0, sR = 0.0;
        if (spread)
        {
            // Left, centre and right voices; the centre joins both sides.
            double v[3] = { wL, (wR + wL) * 0.5, wR };
            for (int k = 0; k < 3; ++k)
            {
                lines[(size_t) k].process (v[k], tap, lfo3[k]);
                v[k] = BbdBiasedNonLinear::apply (v[k]);
                reconstruction[(size_t) k].processMono (v[k]);
                expander[(size_t) k].processMono (v[k]);
            }
            sL = v[0] + v[1];
            sR = v[2] + v[1];
        }
        else
        {
            double vL[3] = { wL, wL, wL }, vR[3] = { wR, wR, wR };
            for (int k = 0; k < 3; ++k)
            {
                lines[(size_t) k].process (vL[k], tap, lfo3[k]);
                lines[(size_t) k + 3].process (vR[k], tap, lfo3[k]);
                vL[k] = BbdBiasedNonLinear::apply (vL[k]);
                vR[k] = BbdBiasedNonLinear::apply (vR[k]);
                reconstruction[(size_t) k].processStereo (vL[k], vR[k]);
                expander[(size_t) k].processStereo (vL[k], vR[k]);
            }
            sL = vL[1] + vL[0] + vL[2];
            sR = vR[1] + vR[0] + vR[2];
        }
        outputHighpass.highpassStereo (sL, sR);
        const double awake = wake.next();
        sL *= awake;
        sR *= awake;
        wetRamp.processStereoSample (sL, sR);
        dryRamp.processStereoSample (x[0], x[1]);
        double yL = 0.667 * sL + x[0], yR = 0.667 * sR + x[1];
        levelRamp.processStereoSample (yL, yR);
        x[0] = yL;
        x[1] = yR;
    });
}

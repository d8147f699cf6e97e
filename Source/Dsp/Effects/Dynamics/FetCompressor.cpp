#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Blocks/RateBands.h"

#include <algorithm>
#include <cmath>

void OS2GainStage::update()
{
    const double rg = gainResistor();
    const double den[3] = { 1.0, rg * 4.7e-6 + 0.010017558139534883, rg * 4.7082523255813945e-8 };
    const double num[3] = { 0.0, 0.010017558139534883,
                            ((double) compression * 100000.0 + 150000.0 + rg) * 4.7082523255813945e-8 };
    setCoefficients (den, num);
}

//==============================================================================
void OS2FullRectifier::clearState() noexcept
{
    envelopeLeft = envelopeRight = 2.4e-7;
    junctionLeft = junctionRight = 1e-7;
}

double OS2FullRectifier::fetResistance (double e) noexcept
{
    const double v = std::max (e - 1.3719999, -1.3719999);
    const double d = 1.0 - v / -1.372;
    return 324.0 / (d * d);
}

double OS2FullRectifier::step (double x, double& e, double& f) noexcept
{
    // Backward Euler on the envelope capacitor; Newton on (e, f). The bound
    // and the finiteness check keep a pathological input from hanging or
    // poisoning the state: the last finite iterate stands.
    const double ePrev = e;
    double ce = e, cf = f;
    int n = 0;
    while (n < maxIterations)
    {
        ++n;
        const double up = std::exp (25.0 * (x - cf)), down = std::exp (25.0 * (-x - cf));
        const double Fe = (ePrev - ce) + a * ((cf - ce) / 1500.0 - G * ce);
        const double Ff = (cf - ce) / 1500.0 - 2.6e-6 * (up - 1.0) - 2.6e-6 * (down - 1.0);
        const double J11 = -1.0 - a / 1500.0 - a * G, J12 = a / 1500.0;
        const double J21 = -1.0 / 1500.0, J22 = 1.0 / 1500.0 + 6.5e-5 * (up + down);
        const double det = J11 * J22 - J12 * J21;
        const double de = (J22 * Fe - J12 * Ff) / det, df = (J11 * Ff - J21 * Fe) / det;
        const double ne = ce - de, nf = cf - df;
        if (! (std::isfinite (ne) && std::isfinite (nf)))
            break;
        ce = ne;
        cf = nf;
        if (std::max (std::abs (de), std::abs (df)) <= 1e-12)
            break;
    }
    lastIterations = n;
    worstIterations = std::max (worstIterations, n);
    e = ce;
    f = cf;
    return fetResistance (ce);
}

void OS2FullRectifier::processSampleStereo (double& left, double& right) noexcept
{
    left = step (left, envelopeLeft, junctionLeft);
    right = step (right, envelopeRight, junctionRight);
}

//==============================================================================
const ParameterSpec OS2Compressor::parameters[numFetParameters] = {
    { "OnBypass", ParameterKind::toggle, 0, 1.0f },
    { "LinkOn", ParameterKind::toggle, 0, 0.0f },
    { "Compressor", ParameterKind::continuous, 0, 0.2f },
    { "Release", ParameterKind::continuous, 0, 0.2f },
    { "Level", ParameterKind::continuous, 0, 0.5f },
};

OS2Compressor::OS2Compressor()
    : EffectEngine ("OS2Compressor", { parameters, numFetParameters, onBypass, -1 }, Frame {})
{
    setSampleRate (sampleRate);
    initialiseEngine();
}

void OS2Compressor::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    gainStage.setSampleRate (2.0f * rate);
    rectifier.setSampleRate (2.0f * rate);
    outputHighpass.setSampleRate (2.0f * rate);
    levelRamp.setLength (RateBands::rampLength (rate));
}

void OS2Compressor::clearState()
{
    gainStage.clearState();
    rectifier.clearState();
    outputHighpass.clearState();
    fetLeft = fetRight = clearedResistance;
    resampler.clearState();
}

void OS2Compressor::initialise()
{
    gainStage.initialise();
    rectifier.initialise();
    outputHighpass.initialise();
}

bool OS2Compressor::performRequest (int index)
{
    if (index == compressor)
    {
        gainStage.setCompression (getParameter (compressor));
        gainStage.update(); // ramps to the new coefficients
    }
    else if (index == releaseTime)
    {
        rectifier.setRelease (getParameter (releaseTime));
        rectifier.update();
    }
    else if (index == level)
    {
        levelRamp.target = getParameter (level);
        levelRamp.restart();
    }
    return true;
}

void OS2Compressor::prepareBody()
{
    gainStage.setCompression (getParameter (compressor));
    gainStage.update();
    rectifier.setRelease (getParameter (releaseTime));
    rectifier.update();
    outputHighpass.setCutoff (3.3862753f);
    outputHighpass.update();
    levelRamp.setLength (RateBands::rampLength (sampleRate));
    levelRamp.target = getParameter (level);
    levelRamp.jump();
}

void OS2Compressor::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        auto circuit = [this] (double u) {
            u = fetLeft * u / (fetLeft + 82000.0);
            gainStage.processMono (u);
            u = std::clamp (u, -9.0, 9.0);
            fetLeft = rectifier.processSample (u);
            outputHighpass.processMono (u);
            return u;
        };
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            left[i] = (float) resampler.processMono ((double) left[i], circuit) * gain * 1.5f;
        }
        return;
    }

    const bool link = getParameter (linkOn) > 0.5f;
    auto circuit = [this, link] (double& l, double& r) {
        l = fetLeft * l / (fetLeft + 82000.0);
        r = fetRight * r / (fetRight + 82000.0);
        gainStage.processStereo (l, r);
        l = std::clamp (l, -9.0, 9.0);
        r = std::clamp (r, -9.0, 9.0);
        double nl = l, nr = r;
        rectifier.processSampleStereo (nl, nr);
        if (link)
            nl = nr = std::min (nl, nr);
        fetLeft = nl;
        fetRight = nr;
        outputHighpass.processStereo (l, r);
    };
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = levelRamp.next();
        double l = (double) left[i], r = (double) right[i];
        resampler.processStereo (l, r, circuit);
        left[i] = (float) l * gain * 1.5f;
        right[i] = (float) r * gain * 1.5f;
    }
}

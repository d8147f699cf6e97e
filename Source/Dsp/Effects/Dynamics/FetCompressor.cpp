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
    for (auto& s : nodes)
        s = Node {};
}

double OS2FullRectifier::fetResistance (double e) noexcept
{
    const double v = std::max (e - 1.3719999, -1.3719999);
    const double d = 1.0 - v / -1.372;
    return 324.0 / (d * d);
}

double OS2FullRectifier::relativeConductance (double e) noexcept
{
    const double v = std::max (e - 1.3719999, -1.3719999);
    const double d = 1.0 + v * (1.0 / 1.372);
    return d * d;
}

namespace
{
    // exp (t) for a Newton step's rescaling of the diodes' currents. Near
    // the root the steps are small: there a Taylor polynomial of degree 9
    // (its remainder below 3e-17 relative for |t| <= 0.1, under a double's
    // own rounding), evaluated in Estrin's order, costs a few dependent
    // operations where the library's exp costs several times that on the
    // solve's path from one step to the next. Larger steps take the
    // library's exp.
    inline double stepExp (double t) noexcept
    {
        if (! (std::abs (t) <= 0.1))
            return std::exp (t);
        const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
        const double p01 = 1.0 + t, p23 = 0.5 + t * (1.0 / 6.0);
        const double p45 = (1.0 / 24.0) + t * (1.0 / 120.0), p67 = (1.0 / 720.0) + t * (1.0 / 5040.0);
        const double p89 = (1.0 / 40320.0) + t * (1.0 / 362880.0);
        return (p01 + t2 * p23) + t4 * (p45 + t2 * p67) + t8 * p89;
    }
} // namespace

// Backward Euler on the envelope capacitor; Newton on the envelope e and
// the junction f. The capacitor's equation is linear in both,
//     (ePrev - e) + a ((f - e) / 1500 - G e) = 0,  so  e = (ePrev + k f) / D,
// and every Newton iterate of the pair lies on that line from the first
// step on: the pair's iterates are those of Newton on f alone with e taken
// from the line. The solve starts where the junction's last two values
// point (the root is the same, and a good start saves an iteration), and
// the diodes' currents exp (25 (+-x - f)) are computed once per solve: a
// Newton step that moves the junction by df scales both by exp (25 df).
// The lanes (one channel or two) are solved side by side, each with its own
// stopping rule. The bound and the finiteness check keep a pathological
// input from hanging or poisoning the state: the last finite solution
// stands.
template <int N>
void OS2FullRectifier::solve (const double* x, Node* const* node) noexcept
{
    constexpr double nextStepBound = 1e-14;
    const double k = a / 1500.0;
    const double inverseD = 1.0 / (1.0 + a / 1500.0 + a * G);
    const double kOverD = k * inverseD;
    const double slope = (1.0 - kOverD) / 1500.0; // d/df of (f - e (f)) / 1500
    double ePrevOverD[N], ePrevOverR[N], up[N], down[N], ce[N], cf[N];
    bool done[N], moved[N];
    int n[N];
    for (int c = 0; c < N; ++c)
    {
        const Node& s = *node[c];
        ePrevOverD[c] = s.envelope * inverseD;
        ePrevOverR[c] = ePrevOverD[c] * (1.0 / 1500.0);
        // Where the last two values point, if they moved little (within a
        // tenth of the diodes' 40 mV per e-fold); else from the last.
        const double change = s.junction - s.previousJunction;
        cf[c] = s.junction + (std::abs (change) < 0.004 ? change : 0.0);
        ce[c] = ePrevOverD[c] + kOverD * cf[c];
        up[c] = std::exp (25.0 * (x[c] - cf[c]));
        down[c] = std::exp (25.0 * (-x[c] - cf[c]));
        done[c] = moved[c] = false;
        n[c] = 0;
    }
    int remaining = N;
    for (int i = 0; i < maxIterations && remaining > 0; ++i)
        for (int c = 0; c < N; ++c)
        {
            if (done[c])
                continue;
            ++n[c];
            // (f - e (f)) / 1500 as slope f - ePrev / (1500 D): a multiply
            // where a division by 1500 sat on the path between two steps.
            const double h = (slope * cf[c] - ePrevOverR[c]) - 2.6e-6 * (up[c] - 1.0) - 2.6e-6 * (down[c] - 1.0);
            const double df = h / (slope + 6.5e-5 * (up[c] + down[c]));
            const double nf = cf[c] - df;
            const double ne = ePrevOverD[c] + kOverD * nf;
            const double de = ce[c] - ne;
            if (! (std::isfinite (ne) && std::isfinite (nf)))
            {
                done[c] = true;
                --remaining;
                continue;
            }
            ce[c] = ne;
            cf[c] = nf;
            moved[c] = true;
            // Close to the root (the currents change by less than a tenth
            // over the step) Newton's next step is |h'' / 2 h'| df^2: below
            // the bound the solve has converged, and the step the 1e-12
            // rule would still take changes the junction by less than that.
            const double w = 6.5e-5 * (up[c] + down[c]);
            const bool close = std::abs (df) < 0.004 && 12.5 * w * df * df <= nextStepBound * (slope + w);
            if (std::max (std::abs (de), std::abs (df)) <= 1e-12 || close)
            {
                done[c] = true;
                --remaining;
                continue;
            }
            const double m = stepExp (25.0 * df);
            up[c] *= m;
            down[c] *= m;
        }
    for (int c = 0; c < N; ++c)
    {
        lastIterations = n[c];
        worstIterations = std::max (worstIterations, n[c]);
        Node& s = *node[c];
        if (moved[c]) // else the state stays as it was
        {
            s.envelope = ce[c];
            s.previousJunction = s.junction;
            s.junction = cf[c];
        }
    }
}

double OS2FullRectifier::processSample (double x) noexcept
{
    Node* const node[1] = { &nodes[0] };
    solve<1> (&x, node);
    return fetResistance (nodes[0].envelope);
}

void OS2FullRectifier::processSampleStereo (double& left, double& right) noexcept
{
    const double x[2] = { left, right };
    Node* const node[2] = { &nodes[0], &nodes[1] };
    solve<2> (x, node);
    left = fetResistance (nodes[0].envelope);
    right = fetResistance (nodes[1].envelope);
}

template <int N>
void OS2FullRectifier::processLanes (double* x) noexcept
{
    Node* node[N];
    for (int c = 0; c < N; ++c)
        node[c] = &nodes[c];
    solve<N> (x, node);
    for (int c = 0; c < N; ++c)
        x[c] = relativeConductance (nodes[c].envelope);
}

template void OS2FullRectifier::processLanes<1> (double*) noexcept;
template void OS2FullRectifier::processLanes<2> (double*) noexcept;

//==============================================================================
const ParameterSpec OS2Compressor::parameters[numFetParameters] = {
    { "OnBypass", ParameterKind::toggle, 0, 1.0f, -1, "On" },
    { "LinkOn", ParameterKind::toggle, 0, 0.0f, -1, "LR Envelope Link" },
    { "Compressor", ParameterKind::continuous, 0, 0.2f, -1, "Comp" },
    { "Release", ParameterKind::continuous, 0, 0.2f, -1, "Release" },
    { "Level", ParameterKind::continuous, 0, 0.5f, -1, "Level" },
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
    conductance[0] = conductance[1] = 0.0; // none solved yet: the cleared resistance
    passed[0] = passed[1] = clearedResistance / (clearedResistance + 82000.0);
    resampler.clearState();
}

// The divider's factor R / (R + 82000) for R = 324 / g: one division.
inline double OS2Compressor::divided (double g) noexcept { return 324.0 / (324.0 + 82000.0 * g); }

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
    // The divider takes its factor straight from g; the FET resistance
    // (324 / g) is only computed when asked for.
    if (right == nullptr)
    {
        auto circuit = [this] (double u) {
            u = passed[0] * u;
            gainStage.processMono (u);
            u = std::clamp (u, -9.0, 9.0);
            double g = u;
            rectifier.processLanes<1> (&g);
            passed[0] = divided (g);
            conductance[0] = g;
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
        l = passed[0] * l;
        r = passed[1] * r;
        gainStage.processStereo (l, r);
        l = std::clamp (l, -9.0, 9.0);
        r = std::clamp (r, -9.0, 9.0);
        double g[2] = { l, r };
        rectifier.processLanes<2> (g);
        if (link) // the smaller resistance: the larger conductance
            g[0] = g[1] = std::max (g[0], g[1]);
        for (int c = 0; c < 2; ++c)
        {
            passed[c] = divided (g[c]);
            conductance[c] = g[c];
        }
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

#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Blocks/RateBands.h"
#include "Dsp/Effects/Dynamics/CompressorLaneMath.h"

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

FDEK_FILTER_INLINE double OS2FullRectifier::relativeConductance (double e) noexcept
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
    FDEK_FILTER_INLINE double stepExp (double t) noexcept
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

// Where the junction's last changes point, if they were small (within a
// tenth of the diodes' 40 mV per e-fold); else the last value. The
// resampler's zero-stuffed steps leave an alternating ripple on the
// junction, so the changes of the same parity (two, four and six steps
// back) are extrapolated along a parabola, 3 s2 - 3 s4 + s6: on a steady
// signal most solves then end after one step, where the last change alone
// leaves most needing two. Only the start moves; the root is the same.
FDEK_FILTER_INLINE double OS2FullRectifier::predictedJunction (const Node& s) noexcept
{
    const double* d = s.changes;
    if (std::abs (d[1]) < 0.004 && std::abs (d[3]) < 0.004 && std::abs (d[5]) < 0.004)
        return s.junction + ((3.0 * d[1] - 3.0 * d[3]) + d[5]);
    return s.junction + (std::abs (d[0]) < 0.004 ? d[0] : 0.0);
}

// Backward Euler on the envelope capacitor; the envelope e and the
// junction f solved together. The capacitor's equation is linear in both,
//     (ePrev - e) + a ((f - e) / 1500 - G e) = 0,  so  e = (ePrev + k f) / D,
// and the pair's equations reduce to one in f alone, a line less two
// exponentials: h (f) = slope f - ePrev / (1500 D) - Is (up - 1) - Is (down - 1)
// with the diodes' currents up, down = exp (25 (+-x - f)), so h' = slope + 25
// Is (up + down) and h'' = -25 (h' - slope). Each step is Halley's (cubic
// convergence: from where the junction's last two values point, one step
// lands within about 300 |step|^3 of the root, far below a double's
// resolution of the junction once the step is below 3e-6 V, and the solve
// stops there). Far from the root (a loud onset from rest) a step is at
// most twice Newton's, which is what the exponentials allow. The currents
// are computed once per solve: a step that moves the junction by df scales
// both by exp (25 df). The lanes (one channel or two) take every step side
// by side, a finished lane's step zero, so the loop has no per-lane branch.
// The bound and the finiteness check keep a pathological input from
// hanging or poisoning the state: the last finite solution stands.
template <int N>
FDEK_FILTER_INLINE void OS2FullRectifier::solve (const double* x, Node* const* node) noexcept
{
    constexpr double lastStepBound = 3e-6;
    const double k = a / 1500.0;
    const double inverseD = 1.0 / (1.0 + a / 1500.0 + a * G);
    const double kOverD = k * inverseD;
    const double slope = (1.0 - kOverD) / 1500.0; // d/df of (f - e (f)) / 1500
    double ePrevOverD[N], ePrevOverR[N], up[N], down[N], cf[N];
    bool live[N], moved[N];
    int n[N];
    for (int c = 0; c < N; ++c)
    {
        const Node& s = *node[c];
        ePrevOverD[c] = s.envelope * inverseD;
        ePrevOverR[c] = ePrevOverD[c] * (1.0 / 1500.0);
        cf[c] = predictedJunction (s);
        live[c] = true;
        moved[c] = false;
        n[c] = 0;
    }
    // The diodes' currents at the start, a pair of exponentials at a time:
    // a channel's two (mono), or each diode of both channels (stereo).
    if constexpr (N == 1)
    {
        const PairMath::Pair e = PairMath::exp (PairMath::Pair { 25.0 * (x[0] - cf[0]), 25.0 * (-x[0] - cf[0]) });
        up[0] = e[0];
        down[0] = e[1];
    }
    else
    {
        for (int c = 0; c < N; c += 2)
        {
            const PairMath::Pair u = PairMath::exp (PairMath::Pair { 25.0 * (x[c] - cf[c]), 25.0 * (x[c + 1] - cf[c + 1]) });
            const PairMath::Pair d = PairMath::exp (PairMath::Pair { 25.0 * (-x[c] - cf[c]), 25.0 * (-x[c + 1] - cf[c + 1]) });
            up[c] = u[0];
            up[c + 1] = u[1];
            down[c] = d[0];
            down[c + 1] = d[1];
        }
    }
    for (int i = 0; i < maxIterations; ++i)
    {
        bool any = false;
        for (int c = 0; c < N; ++c)
        {
            const double w = 6.5e-5 * (up[c] + down[c]);
            const double h = (slope * cf[c] - ePrevOverR[c]) - 2.6e-6 * (up[c] - 1.0) - 2.6e-6 * (down[c] - 1.0);
            const double d1 = slope + w;
            // Halley: 2 h h' / (2 h'^2 - h h''), the denominator kept at
            // least h'^2 (at most twice Newton's step).
            const double d1d1 = d1 * d1;
            const double df = (2.0 * h * d1) / std::max (2.0 * d1d1 + 25.0 * w * h, d1d1);
            const double nf = cf[c] - df;
            const bool finite = std::isfinite (nf);
            const bool stepped = live[c] && finite;
            cf[c] = stepped ? nf : cf[c];
            moved[c] = moved[c] || stepped;
            n[c] += live[c] ? 1 : 0;
            const bool last = ! finite || std::abs (df) <= lastStepBound;
            live[c] = live[c] && ! last;
            const double m = live[c] ? stepExp (25.0 * df) : 1.0;
            up[c] *= m;
            down[c] *= m;
            any = any || live[c];
        }
        if (! any)
            break;
    }
    for (int c = 0; c < N; ++c)
    {
        lastIterations = n[c];
        worstIterations = std::max (worstIterations, n[c]);
        Node& s = *node[c];
        const double e = ePrevOverD[c] + kOverD * cf[c];
        if (moved[c] && std::isfinite (e)) // else the state stays as it was
        {
            s.envelope = e;
            for (int k = Node::numChanges - 1; k > 0; --k)
                s.changes[k] = s.changes[k - 1];
            s.changes[0] = cf[c] - s.junction;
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
FDEK_FILTER_INLINE void OS2FullRectifier::processLanes (double* x) noexcept
{
    Node* node[N];
    for (int c = 0; c < N; ++c)
        node[c] = &nodes[c];
    solve<N> (x, node);
    for (int c = 0; c < N; ++c)
        x[c] = relativeConductance (nodes[c].envelope);
}

//==============================================================================
OS2Compressor::OS2Compressor() : CompressorEngine ("OS2Compressor")
{
    setSampleRate (sampleRate);
    initialiseEngine();
}

void OS2Compressor::clearMemories() noexcept
{
    conductance[0] = conductance[1] = 0.0; // none solved yet: the cleared resistance
    passed[0] = passed[1] = clearedResistance / (clearedResistance + 82000.0);
}

// The divider's factor R / (R + 82000) for R = 324 / g: one division.
FDEK_FILTER_INLINE double OS2Compressor::divided (double g) noexcept { return 324.0 / (324.0 + 82000.0 * g); }

void OS2Compressor::updateCompression() noexcept
{
    gainStage.setCompression (getParameter (compressor));
    gainStage.update(); // ramps to the new coefficients
}

void OS2Compressor::updateRelease() noexcept
{
    rectifier.setRelease (getParameter (releaseTime));
    rectifier.update();
}

void OS2Compressor::prepareBody()
{
    updateCompression();
    updateRelease();
    prepareOutput (outputHighpass, 3.3862753f);
}

void OS2Compressor::processBody (float* left, float* right, int numSamples) { runForm (left, right, numSamples); }

FDEK_FILTER_INLINE void OS2Compressor::runCircuit (float* left, float* right, int numSamples) noexcept
{
    // The divider takes its factor straight from g; the FET resistance
    // (324 / g) is only computed when asked for.
    runBlock (
        left, right, numSamples, 1.5f,
        [this] (double u) FDEK_LOOP_INLINE {
            u = passed[0] * u;
            gainStage.processMono (u);
            u = std::clamp (u, -9.0, 9.0);
            double g = u;
            rectifier.processLanes<1> (&g);
            passed[0] = divided (g);
            conductance[0] = g;
            outputHighpass.processMono (u);
            return u;
        },
        [this] (double& l, double& r, bool link) FDEK_LOOP_INLINE {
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
        });
}

#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Base/RateBands.h"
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
    nodes = restNodes();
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
    using PairMath::Mask;
    using PairMath::Pair;

    // exp (t) for a Newton step's rescaling of the diodes' currents, in the
    // lanes named (1 elsewhere). Near the root the steps are small: there a
    // Taylor polynomial of degree 9 (its remainder below 3e-17 relative for
    // |t| <= 0.1, under a double's own rounding), evaluated in Estrin's
    // order, costs a few dependent operations where the library's exp costs
    // several times that on the solve's path from one step to the next.
    // Larger steps take the library's exp, that lane alone.
    FDEK_FILTER_INLINE Pair stepExp (Pair t, Mask lanes) noexcept
    {
        const Pair t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
        const Pair p01 = 1.0 + t, p23 = 0.5 + t * (1.0 / 6.0);
        const Pair p45 = (1.0 / 24.0) + t * (1.0 / 120.0), p67 = (1.0 / 720.0) + t * (1.0 / 5040.0);
        const Pair p89 = (1.0 / 40320.0) + t * (1.0 / 362880.0);
        Pair out = (p01 + t2 * p23) + t4 * (p45 + t2 * p67) + t8 * p89;
        const Mask far = lanes & ~PairMath::atMost (PairMath::abs (t), PairMath::splat (0.1));
        if (PairMath::any (far))
            out = PairMath::byLibrary<PairMath::libraryExp> (t, out, far);
        return PairMath::select (lanes, out, PairMath::splat (1.0));
    }
} // namespace

// Where the junction's last changes point, if they were small (within a
// tenth of the diodes' 40 mV per e-fold); else the last value. The
// resampler's zero-stuffed steps leave an alternating ripple on the
// junction, so the changes of the same parity (two, four and six steps
// back) are extrapolated along a parabola, 3 s2 - 3 s4 + s6: on a steady
// signal most solves then end after one step, where the last change alone
// leaves most needing two. Only the start moves; the root is the same.
// Both lanes at once, each by its own changes.
FDEK_FILTER_INLINE PairMath::Pair OS2FullRectifier::predictedJunctions (const Nodes& s) noexcept
{
    using namespace PairMath;
    const Pair* d = s.changes;
    const Pair limit = splat (0.004);
    const Mask steady = below (abs (d[1]), limit) & below (abs (d[3]), limit) & below (abs (d[5]), limit);
    const Pair along = s.junction + ((3.0 * d[1] - 3.0 * d[3]) + d[5]);
    const Pair last = s.junction + only (below (abs (d[0]), limit), d[0]);
    return select (steady, along, last);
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
// both by exp (25 df). The lanes (one channel or two, a mono solve running
// the same channel in both) take every step side by side in one packed
// register (PairMath), a finished lane's step zero, so the loop has no
// per-lane branch: each lane computes what a solve on its own would.
// The bound and the finiteness check keep a pathological input from
// hanging or poisoning the state: the last finite solution stands.
template <int N>
FDEK_FILTER_INLINE void OS2FullRectifier::solve (const double* x, double* amplitude) noexcept
{
    using namespace PairMath;
    static_assert (N == 1 || N == 2, "one channel or two");
    constexpr double lastStepBound = 3e-6;
    const double k = a / 1500.0;
    const double inverseD = 1.0 / (1.0 + a / 1500.0 + a * G);
    const double kOverD = k * inverseD;
    const double slope = (1.0 - kOverD) / 1500.0; // d/df of (f - e (f)) / 1500
    const Pair ePrevOverD = (N == 1 ? splat (nodes.envelope[0]) : nodes.envelope) * inverseD;
    const Pair ePrevOverR = ePrevOverD * (1.0 / 1500.0);
    const Pair toAmplitude = (ePrevOverD - 1.3719999) * amplitudePerVolt; // off the loop's path
    const Pair start = predictedJunctions (nodes);
    Pair cf = N == 1 ? splat (start[0]) : start;
    // The diodes' currents at the start, a pair of exponentials at a time:
    // a channel's two (mono), or each diode of both channels (stereo).
    Pair up, down;
    if constexpr (N == 1)
    {
        const Pair e = PairMath::exp (Pair { 25.0 * (x[0] - cf[0]), 25.0 * (-x[0] - cf[0]) });
        up = splat (e[0]);
        down = splat (e[1]);
    }
    else
    {
        const Pair in = Pair { x[0], x[1] };
        up = PairMath::exp (25.0 * (in - cf));
        down = PairMath::exp (25.0 * (-in - cf));
    }
    Mask live = allLanes(), moved = Mask { 0, 0 }, steps = Mask { 0, 0 };
    for (int i = 0; i < maxIterations; ++i)
    {
        const Pair w = 6.5e-5 * (up + down);
        const Pair h = (slope * cf - ePrevOverR) - 2.6e-6 * (up - 1.0) - 2.6e-6 * (down - 1.0);
        const Pair d1 = slope + w;
        // Halley: 2 h h' / (2 h'^2 - h h''), the denominator kept at
        // least h'^2 (at most twice Newton's step).
        const Pair d1d1 = d1 * d1;
        const Pair halley = 2.0 * d1d1 + 25.0 * w * h;
        const Pair df = (2.0 * h * d1) / select (below (halley, d1d1), d1d1, halley);
        const Pair nf = cf - df;
        const Mask finite = isFinite (nf);
        const Mask stepped = live & finite;
        cf = select (stepped, nf, cf);
        moved = moved | stepped;
        steps = steps - live; // a live lane's mask is -1
        live = live & finite & ~atMost (abs (df), splat (lastStepBound));
        if (! any (live))
            break;
        const Pair m = stepExp (25.0 * df, live);
        up = up * m;
        down = down * m;
    }
    const Pair e = ePrevOverD + kOverD * cf;
    // The divider's amplitude straight from the junction (see dividerAmplitude).
    const Pair fast = splat (dividerScale) + max (toAmplitude + (kOverD * amplitudePerVolt) * cf, splat (amplitudeFloor));
    for (int c = 0; c < N; ++c)
    {
        const int n = (int) steps[c];
        lastIterations = n;
        worstIterations = std::max (worstIterations, n);
    }
    const Mask kept = moved & isFinite (e); // else a lane's state stays as it was
    if (N == 2 && (kept[0] & kept[1]) != 0)
    {
        // Both lanes moved (all but a pathological input): whole registers.
        nodes.envelope = e;
        for (int j = Nodes::numChanges - 1; j > 0; --j)
            nodes.changes[j] = nodes.changes[j - 1];
        nodes.changes[0] = cf - nodes.junction;
        nodes.junction = cf;
        amplitude[0] = fast[0];
        amplitude[N - 1] = fast[N - 1];
    }
    else if constexpr (N == 2)
        keepSomeLanes (e, cf, kept, fast, amplitude);
    else
        keepLanes<N> (e, cf, kept, fast, amplitude);
}

template <int N>
FDEK_FILTER_INLINE void OS2FullRectifier::keepLanes (PairMath::Pair e, PairMath::Pair cf, PairMath::Mask kept,
                                                     PairMath::Pair fast, double* amplitude) noexcept
{
    for (int c = 0; c < N; ++c)
        if (kept[c] != 0)
        {
            nodes.envelope[c] = e[c];
            for (int j = Nodes::numChanges - 1; j > 0; --j)
                nodes.changes[j][c] = nodes.changes[j - 1][c];
            nodes.changes[0][c] = cf[c] - nodes.junction[c];
            nodes.junction[c] = cf[c];
            amplitude[c] = fast[c];
        }
        else
            amplitude[c] = dividerAmplitude (nodes.envelope[c]);
}

void OS2FullRectifier::keepSomeLanes (PairMath::Pair e, PairMath::Pair cf, PairMath::Mask kept, PairMath::Pair fast,
                                      double* amplitude) noexcept
{
    keepLanes<2> (e, cf, kept, fast, amplitude);
}

double OS2FullRectifier::processSample (double x) noexcept
{
    double amplitude[1];
    solve<1> (&x, amplitude);
    return fetResistance (nodes.envelope[0]);
}

void OS2FullRectifier::processSampleStereo (double& left, double& right) noexcept
{
    const double x[2] = { left, right };
    double amplitude[2];
    solve<2> (x, amplitude);
    left = fetResistance (nodes.envelope[0]);
    right = fetResistance (nodes.envelope[1]);
}

template <int N>
FDEK_FILTER_INLINE void OS2FullRectifier::processLanes (double* x, double* amplitude) noexcept
{
    solve<N> (x, amplitude);
    for (int c = 0; c < N; ++c)
        x[c] = relativeConductance (nodes.envelope[c]);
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

// The divider's factor R / (R + 82000) for R = 324 / g, 82000 g = D^2: one division.
FDEK_FILTER_INLINE double OS2Compressor::divided (double amplitude) noexcept
{
    return 324.0 / (324.0 + amplitude * amplitude);
}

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

// The gain stage's steps take the new input last (inputLast): the loop's
// path from one step's FET to the next step's input then holds one product
// and two sums of the stage, the history terms summed off that path. While
// its coefficients stand (no knob ramp running: ramps start between
// blocks) the steps run from registers; during a ramp the stage's own form
// of the same arithmetic, so any block size gives the same output.
FDEK_FILTER_INLINE void OS2Compressor::runCircuit (float* left, float* right, int numSamples) noexcept
{
    if (! gainStage.isSettled())
    {
        runWith (
            left, right, numSamples, [this] (double& u) FDEK_LOOP_INLINE { gainStage.processMonoInputLast (u); },
            [this] (double& l, double& r) FDEK_LOOP_INLINE { gainStage.processStereoInputLast (l, r); });
    }
    else if (right == nullptr)
    {
        auto stage = gainStage.steps<1>();
        runWith (
            left, right, numSamples, [&stage] (double& u) FDEK_LOOP_INLINE { stage.inputLast (&u); },
            [] (double&, double&) {});
        gainStage.keep (stage);
    }
    else
    {
        auto stage = gainStage.steps<2>();
        runWith (
            left, right, numSamples, [] (double&) {},
            [&stage] (double& l, double& r) FDEK_LOOP_INLINE {
                double x[2] = { l, r };
                stage.inputLast (x);
                l = x[0];
                r = x[1];
            });
        gainStage.keep (stage);
    }
}

// The divider takes its factor from the amplitude D = sqrt (82000 g); the
// FET resistance (324 / g) is only computed when asked for. The divider's
// factors and the conductances live in locals over the block and go back to
// the members after it: kept in registers, the loop's path from one step's
// divider to the next step's input holds no store and reload.
template <class MonoStage, class StereoStage>
FDEK_FILTER_INLINE void OS2Compressor::runWith (float* left, float* right, int numSamples, MonoStage&& monoStage,
                                                StereoStage&& stereoStage) noexcept
{
    double p0 = passed[0], p1 = passed[1], g0 = conductance[0], g1 = conductance[1];
    runBlock (
        left, right, numSamples, 1.5f,
        [this, &monoStage, &p0, &g0] (double u) FDEK_LOOP_INLINE {
            u = p0 * u;
            monoStage (u);
            u = std::clamp (u, -9.0, 9.0);
            double g = u, amplitude = 0.0;
            rectifier.processLanes<1> (&g, &amplitude);
            p0 = divided (amplitude);
            g0 = g;
            outputHighpass.processMono (u);
            return u;
        },
        [this, &stereoStage, &p0, &p1, &g0, &g1] (double& l, double& r, bool link) FDEK_LOOP_INLINE {
            l = p0 * l;
            r = p1 * r;
            stereoStage (l, r);
            const PairMath::Pair limited = PairMath::clamp (PairMath::Pair { l, r }, -9.0, 9.0);
            l = limited[0];
            r = limited[1];
            double g[2] = { l, r }, amplitude[2];
            rectifier.processLanes<2> (g, amplitude);
            if (link) // the smaller resistance: the larger conductance (and amplitude)
            {
                g[0] = g[1] = std::max (g[0], g[1]);
                amplitude[0] = amplitude[1] = std::max (amplitude[0], amplitude[1]);
            }
            p0 = divided (amplitude[0]);
            p1 = divided (amplitude[1]);
            g0 = g[0];
            g1 = g[1];
            outputHighpass.processStereo (l, r);
        });
    passed[0] = p0;
    passed[1] = p1;
    conductance[0] = g0;
    conductance[1] = g1;
}

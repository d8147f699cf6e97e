// The loops here pass quads (PairMath) only between inlined functions, so
// GCC's note that a quad changes the calling convention without AVX does
// not apply.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "Dsp/Effects/Dynamics/VcaCompressor.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Effects/Dynamics/CompressorLaneMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    using PairMath::Pair;

    // Whether the base-collector junctions can reach the step's sums (see
    // newtonStep), in either lane; NaN iterates also take the full step.
    bool reverseJunctionsNeeded (Pair o, Pair r, Pair t) noexcept
    {
        using namespace PairMath;
        const Mask reduced = atMost (o + 1.5, t) & atMost (r + 1.5, t) & atMost (splat (1.2), t);
        return any (~reduced);
    }
} // namespace

//==============================================================================
BossPreVCAFilter::BossPreVCAFilter() noexcept
{
    restoreRestPoint();
    BossPreVCAFilter::clearState();
    initialise();
}

void BossPreVCAFilter::restoreRestPoint() noexcept
{
    // The filter's rest point in the running circuit (x1, x2, y1, y2), so a
    // filter cleared before any warm-up starts near where the warm-up ends.
    const double rest[4] = { 4.1385613e-05, 4.74026703e-05, 4.379321e-05, 4.79275355e-05 };
    std::copy (rest, rest + 4, savedLeft);
    std::copy (rest, rest + 4, savedRight);
}

void BossPreVCAFilter::clearState()
{
    std::copy (savedLeft, savedLeft + 4, left);
    std::copy (savedRight, savedRight + 4, right);
}

void BossPreVCAFilter::update()
{
    const double den[3] = { 1002000.0, 17180.3, 0.3 };
    const double num[3] = { 1000000.0, 15150.0, 0.0 };
    setCoefficients (den, num);
}

void BossPreVCAFilter::saveState() noexcept
{
    std::copy (left, left + 4, savedLeft);
    std::copy (right, right + 4, savedRight);
}

//==============================================================================
TanhTable::TanhTable() : values ((size_t) lastIndex + 1)
{
    for (int k = 0; k <= lastIndex; ++k)
        values[(size_t) k] = std::tanh (-32.0 + (double) k / 1024.0);
}

//==============================================================================
// The settled rest point of the circuit with a silent VCA.
const BossTransistorRectifier::Channel BossTransistorRectifier::restPoint { 6.810131639502825, 2.1971681542248795,
                                                                            -0.00013831935706420844,
                                                                            0.00013886081889551166, 8.999999989945133,
                                                                            9.486270598577127e-06 };

BossTransistorRectifier::BossTransistorRectifier()
{
    clearState();
    initialise();
    restoreRestPoint();
}

BossTransistorRectifier::Lanes BossTransistorRectifier::lanesAt (const Channel& c) noexcept
{
    using PairMath::splat;
    Lanes l;
    l.g = splat (c.g);
    l.a = splat (c.a);
    l.o = splat (c.o);
    l.r = splat (c.r);
    l.t = splat (c.t);
    l.w = splat (c.w);
    l.xc = l.cc = l.qc = l.sinceTaken = splat (0.0); // nothing to carry from: taken anew
    for (int k = 0; k < 6; ++k)
        l.changesO[k] = l.changesR[k] = l.changesT[k] = splat (0.0);
    return l;
}

BossTransistorRectifier::Channel BossTransistorRectifier::getChannel (int c) const noexcept
{
    const int i = c & 1;
    return Channel { live.g[i], live.a[i], live.o[i], live.r[i], live.t[i], live.w[i] };
}

void BossTransistorRectifier::restoreRestPoint() noexcept { saved = lanesAt (restPoint); }

void BossTransistorRectifier::setSampleRate (float rate)
{
    sustainLength = rate < 34050.0f ? 64 : rate < 68000.0f ? 128
                                       : rate < 136000.0f  ? 256
                                                           : 512;
    for (NL1TableReader* t : { static_cast<NL1TableReader*> (&tableB), static_cast<NL1TableReader*> (&tableC) })
    {
        t->setSampleRate (rate);
        t->setTableName (t == &tableB ? "TransistorB" : "TransistorC", false);
        t->setOversampling (0);
        t->update();
        t->swapTables();
    }
    const double T = 1.0 / (double) rate;
    const double k = T / 1e-8;
    m = T / 1e-5;
    k0 = k * 1e-6;
    k1 = k * 2.52e-9;
    k2 = k * 1.806666667e-16;
    k3 = k * 4.554621849e-15;
    k4 = m * 5.42e-14;
    k5 = m * 4.554621849e-15;
    j1 = k * 40.0 * 2.52e-9;
    j2 = k * 7.226666668e-15;
    j3 = k * 1.82184874e-13;
    j4 = m * 2.168e-12;
    j5 = m * 1.82184874e-13;
    j6 = m * 40.0 * 5.42e-14;
    j7 = m * 40.0 * 4.554621849e-15;
    // A junction's knee: where the slope of its largest current term, 40 I,
    // reaches the node's own conductance (about 1: the coupling or envelope
    // capacitor) over the square root of two. Below it the junction bends the
    // node's equation little and Newton's full step is sound.
    auto knee = [] (double current) { return thermalVoltage * std::log (thermalVoltage / (std::sqrt (2.0) * current)); };
    kneeClamp = knee (k1);
    kneeEmitter = knee (std::max (k2, k4));
    kneeCollector = knee (std::max ({ k3, k4, k5 }));
}

void BossTransistorRectifier::initialise() noexcept
{
    sustainTarget = sustain = 1.0f;
    sustainStep = 0.0f;
    sustainCounter = 0;
    tableB.initialise();
    tableC.initialise();
}

void BossTransistorRectifier::clearState() noexcept
{
    live = saved;
    tableB.clearState();
    tableC.clearState();
}

void BossTransistorRectifier::setCompression (float knob) noexcept { compression = 1.0f - taper (1.0f - knob); }

void BossTransistorRectifier::updateRelease() noexcept
{
    releaseConductance = 1.0 / (double) (releaseKnob * 150000.0f + 10000.0f);
    G = releaseConductance * m;
}

void BossTransistorRectifier::updateSustain() noexcept
{
    sustainCounter = 0;
    sustainTarget = (1.0f - compression) * 1000000.0f + 27000.0f;
    sustainStep = (sustainTarget - sustain) / (float) sustainLength;
}

void BossTransistorRectifier::snapResistors() noexcept
{
    sustainCounter = sustainLength;
    sustainStep = 0.0f;
    updateRelease();
    sustain = sustainTarget = (1.0f - compression) * 1000000.0f + 27000.0f;
}

// The sustain resistor's ramp step. The control current is w = (t - Vj) / s
// (Vj the junction's voltage): the envelope voltage t holds the feedback
// loop's operating point as the drop w s across the resistor. A hand turning
// the knob moves s slowly enough for the loop to follow: the rectifier pulls
// the envelope along and the current stays where the output asks. A knob
// written at once (a panel, a host) moves s within a few milliseconds, far
// faster than the rectifier can discharge 10 uF (or the release resistor
// charge it): left alone, the current would leap with the resistor, up to
// 30 dB of gain for a few milliseconds before the loop caught it (or a drop
// of as much, recovered only at the release's pace). So the envelope moves
// with the resistor as the loop would have moved it, keeping each channel's
// current, and the loop settles from there at its own pace (a gain the new
// setting raises comes up like a release). Not above the 9 V rail the
// release resistor charges it towards; never below Vj, as w s <= t - Vj.
void BossTransistorRectifier::stepRamp() noexcept
{
    const float before = sustain;
    if (sustainCounter < sustainLength)
    {
        ++sustainCounter;
        sustain += sustainStep;
    }
    if (sustainCounter >= sustainLength)
        sustain = sustainTarget;
    if (sustain != before)
    {
        const Pair moved = live.t + live.w * ((double) sustain - (double) before);
        live.t = PairMath::select (PairMath::below (moved, PairMath::splat (9.0)), moved, PairMath::splat (9.0));
    }
}

// Two junctions of a pair of lanes each, E (x) and E (y): their squarings
// side by side in one quad (PairMath), the same operations lane by lane.
FDEK_FILTER_INLINE static void junctions (Pair x, Pair y, Pair& ex, Pair& ey) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    const PairMath::Quad e = BossTransistorRectifier::junction (PairMath::Quad { x[0], x[1], y[0], y[1] });
    ex = Pair { e[0], e[1] };
    ey = Pair { e[2], e[3] };
#else
    ex = BossTransistorRectifier::junction (x);
    ey = BossTransistorRectifier::junction (y);
#endif
}
FDEK_FILTER_INLINE static void junctions (double x, double y, double& ex, double& ey) noexcept
{
    ex = BossTransistorRectifier::junction (x);
    ey = BossTransistorRectifier::junction (y);
}

// One Newton step of the rectifier for lanes of type L (double, or a packed
// pair of doubles): the same operations in the same order for every lane, so
// a packed lane computes exactly what the double form computes.
//
// While the envelope stands at least 1.5 V above both bases and at 1.2 V or
// more, the base-collector junctions S = E(o - t) and R = E(r - t) are below
// E(-1.5), about 1e-26, and below 2e-21 times E(o) and E(r) (their ratio is
// about e^(-40 t)): every sum they join rounds to the double it has without
// them (S - 1 is -1, Z - R is Z, V - S is V, and their products with the
// tiny factors k3, j3, j5, j6 and j7 vanish beside the unit terms of the
// sums). Only J13 and J23 hold S or R alone, below 1e-36; they reach the
// step only through products with the residuals, some 1e-36 of them, where
// the solve stops at steps of 1e-5. With reverseJunctions false the step
// leaves them out, and two of its six junctions' squarings with them. This
// is where the rectifier runs while it compresses (the envelope pulled down
// to 2 or 3 V, the bases swinging within +-0.7 V); the full step serves a
// rectifier driven into saturation.
template <typename L, bool reverseJunctions>
FDEK_FILTER_INLINE void BossTransistorRectifier::newtonStep (L o, L r, L t, L g, L a, L dPrev1, L dPrev2, L tPrev, L& deltaO,
                                                             L& deltaR, L& deltaT) const noexcept
{
    L U, V, Y, Z;
    junctions (-o, o, U, V);
    junctions (-r, r, Y, Z);
    if constexpr (reverseJunctions)
    {
        L S, R;
        junctions (o - t, r - t, S, R);
        const L F1 = (o - g) - dPrev1 + k0 * o - (U - 1.0) * k1 + (V - 1.0) * k2 + (S - 1.0) * k3;
        const L F2 = (r - a) - dPrev2 + k0 * r - (Y - 1.0) * k1 + (Z - 1.0) * k2 + (R - 1.0) * k3;
        const L F3 = (tPrev - t) + (9.0 - t) * G - ((Z - R) + (V - S)) * k4 + ((R - 1.0) + (S - 1.0)) * k5;
        // The Jacobian is the exact derivative of F, each junction's
        // derivative taken as 40 times its value (j1 = 40 k1 like j2 = 40
        // k2): the k5 terms of F3 grow with o and r, and d F3 / d r holds
        // Z - R where d F3 / d o holds V - S. With other entries Newton
        // finds the same root, but only linearly: a step or two more per
        // sample while the rectifier conducts.
        const L J11 = U * j1 + k0 + 1.0 + V * j2 + S * j3, J13 = -j3 * S;
        const L J22 = Y * j1 + k0 + 1.0 + Z * j2 + R * j3, J23 = -j3 * R;
        const L J31 = -j4 * (V - S) + j5 * S, J32 = -j4 * (Z - R) + j5 * R;
        const L J33 = -1.0 - G - (R + S) * j6 - (R + S) * j7;
        // Cramer's rule; J12 = J21 = 0.
        const L minor = J22 * J33 - J23 * J32;
        const L det = J11 * minor - J13 * J22 * J31;
        deltaO = (F1 * minor + J13 * (F2 * J32 - J22 * F3)) / det;
        deltaR = (J11 * (F2 * J33 - J23 * F3) + F1 * J23 * J31 - J13 * F2 * J31) / det;
        deltaT = (J11 * (J22 * F3 - F2 * J32) - F1 * J22 * J31) / det;
    }
    else
    {
        const L F1 = (o - g) - dPrev1 + k0 * o - (U - 1.0) * k1 + (V - 1.0) * k2 - k3;
        const L F2 = (r - a) - dPrev2 + k0 * r - (Y - 1.0) * k1 + (Z - 1.0) * k2 - k3;
        const L F3 = (tPrev - t) + (9.0 - t) * G - (Z + V) * k4 + -2.0 * k5;
        const L J11 = U * j1 + k0 + 1.0 + V * j2;
        const L J22 = Y * j1 + k0 + 1.0 + Z * j2;
        const L J31 = -j4 * V, J32 = -j4 * Z;
        const L J33 = (L {} - 1.0) - G; // -1 - G in every lane
        const L minor = J22 * J33;
        const L det = J11 * minor;
        deltaO = (F1 * minor) / det;
        deltaR = (J11 * (F2 * J33)) / det;
        deltaT = (J11 * (J22 * F3 - F2 * J32) - F1 * J22 * J31) / det;
    }
}

// The full step, for a rectifier driven into saturation: out of the loop's code.
void BossTransistorRectifier::fullNewtonStep (Pair o, Pair r, Pair t, Pair g, Pair a, Pair dPrev1, Pair dPrev2, Pair tPrev,
                                              Pair& deltaO, Pair& deltaR, Pair& deltaT) const noexcept
{
    newtonStep<Pair, true> (o, r, t, g, a, dPrev1, dPrev2, tPrev, deltaO, deltaR, deltaT);
}

// A Newton step that would carry a junction far past its knee is shortened,
// lane by lane, so that no junction's voltage moves further into conduction
// than a thermal voltage times the logarithm of what the full step asked:
// beyond the knee the junction's current grows as exp (40 v), and a full step
// landing there (a jump of several volts through a coupling capacitor lands
// a base volts above its root) would leave Newton creeping back by one
// thermal voltage per step, far more steps than a solve has, while the
// envelope's equation, fed the currents of that iterate, runs away.
// Shortened logarithmically, each step moves such a junction by a few
// thermal voltages at most, and the solve reaches the root in a handful of
// steps. The whole step of a lane is scaled by one factor, so it keeps
// Newton's direction. Steps that move no node by more than a thermal voltage
// never come here: the solves of a signal the circuit follows are left as
// they are.
void BossTransistorRectifier::limitJunctions (Pair o, Pair r, Pair t, Pair& deltaO, Pair& deltaR,
                                              Pair& deltaT) const noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        double factor = 1.0;
        // A junction at v moving by dv (its knee at `knee`).
        auto limit = [&factor] (double v, double dv, double knee) {
            const double from = std::max (v, knee), to = v + dv;
            if (to > from + 2.0 * thermalVoltage)
            {
                const double allowed = from + thermalVoltage * std::log1p ((to - from) / thermalVoltage);
                factor = std::min (factor, (allowed - v) / dv);
            }
        };
        // The nodes move by minus the deltas.
        const double dO = -deltaO[i], dR = -deltaR[i], dT = -deltaT[i];
        limit (-o[i], -dO, kneeClamp);
        limit (-r[i], -dR, kneeClamp);
        limit (o[i], dO, kneeEmitter);
        limit (r[i], dR, kneeEmitter);
        limit (o[i] - t[i], dO - dT, kneeCollector);
        limit (r[i] - t[i], dR - dT, kneeCollector);
        deltaO[i] *= factor;
        deltaR[i] *= factor;
        deltaT[i] *= factor;
    }
}

// Newton's start for a node from its last six changes. The resampler's
// zero-stuffed steps leave an alternating ripple on every node, so a node
// moves by different amounts on even and odd steps: the changes of the same
// parity (two, four and six steps back) are extrapolated along a parabola,
// 3 s2 - 3 s4 + s6. On a steady signal this lands within a few 1e-6 V of the
// root (the last change alone lands a few 1e-4 V off), so most solves end
// after one step. After a jump (a change above 10 mV) the last solution
// itself. Lane by lane (back: the ring's indices of the changes two, four
// and six steps back).
FDEK_FILTER_INLINE static Pair predicted (Pair last, const Pair* changes, const int* back) noexcept
{
    using namespace PairMath;
    const Pair c1 = changes[back[0]], c3 = changes[back[1]], c5 = changes[back[2]];
    const Pair limit = splat (0.01);
    const Mask small = atMost (abs (c1), limit) & atMost (abs (c3), limit) & atMost (abs (c5), limit);
    return last + only (small, (3.0 * c1 - 3.0 * c3) + c5);
}

// The phase splitter's two outputs at x, lane by lane. Both tables sample
// the same grid, so where they do (as the stored ones always do) each lane's
// position, corner and fraction are found once for both reads: the values
// are the readers' own, bit for bit.
FDEK_FILTER_INLINE void BossTransistorRectifier::splitter (Pair x, Pair& b, Pair& c, int lanes) noexcept
{
    const float* tb = tableB.getCurrentTable();
    const float* tc = tableC.getCurrentTable();
    const auto& gb = tableB.getGeometry();
    const auto& gc = tableC.getGeometry();
    if (tb == nullptr || tc == nullptr || gb.minimum != gc.minimum || gb.scale != gc.scale || gb.lastIndex != gc.lastIndex)
    {
        splitterByReaders (x, b, c, lanes);
        return;
    }
    const int last = gb.lastIndex;
    double bs[2] = { 0.0, 0.0 }, cs[2] = { 0.0, 0.0 };
    for (int i = 0; i < lanes; ++i)
    {
        const double p = (x[i] - (double) gb.minimum) * (double) gb.scale;
        if (! (p >= 0.0))
        {
            bs[i] = (double) tb[0];
            cs[i] = (double) tc[0];
        }
        else if (p >= (double) last)
        {
            bs[i] = (double) tb[last];
            cs[i] = (double) tc[last];
        }
        else
        {
            const int k = (int) p;
            const double f = p - (double) k;
            bs[i] = (double) tb[k] * (1.0 - f) + (double) tb[k + 1] * f;
            cs[i] = (double) tc[k] * (1.0 - f) + (double) tc[k + 1] * f;
        }
    }
    // Whole registers from the lanes' values (a register written lane by
    // lane through memory waits for both stores before it can be read).
    b = Pair { bs[0], lanes == 1 ? bs[0] : bs[1] };
    c = Pair { cs[0], lanes == 1 ? cs[0] : cs[1] };
}

// Each table through its own reader (tables of different grids).
void BossTransistorRectifier::splitterByReaders (Pair x, Pair& b, Pair& c, int lanes) noexcept
{
    for (int i = 0; i < lanes; ++i)
    {
        double u = x[i], w = x[i];
        tableB.processMono (u);
        tableC.processMono (w);
        b[i] = u;
        c[i] = w;
    }
}

// Both channels' solves run side by side in one packed register: one Newton
// step serves both lanes, and the two chains of squarings and divisions
// overlap instead of running one after the other. Each lane keeps its own
// stopping rule (a lane that has converged or met a non-finite iterate is
// left alone while the other goes on), so every lane takes exactly the
// steps, and gives exactly the values, of a solve on its own.
FDEK_FILTER_INLINE Pair BossTransistorRectifier::step (Pair v, bool mono) noexcept
{
    using namespace PairMath;
    stepRamp();
    Lanes& l = live;
    Pair g, a;
    splitter (v + 2.75, g, a, mono ? 1 : 2);

    // The rectifier: both bases through their coupling capacitors, the
    // envelope node against the release resistor (backward Euler, Newton).
    const Pair dPrev1 = l.o - l.g, dPrev2 = l.r - l.a, tPrev = l.t;
    const int next = l.newest == 5 ? 0 : l.newest + 1;
    const int back[3] = { l.newest == 0 ? 5 : l.newest - 1, l.newest <= 2 ? l.newest + 3 : l.newest - 3, next };
    Pair o = predicted (l.o, l.changesO, back), r = predicted (l.r, l.changesR, back);
    Pair t = predicted (l.t, l.changesT, back);
    Mask running = allLanes();
    int n = 0;
    for (; n < maxIterations && any (running); ++n)
    {
        Pair dO, dR, dT;
        if (reverseJunctionsNeeded (o, r, t))
            fullNewtonStep (o, r, t, g, a, dPrev1, dPrev2, tPrev, dO, dR, dT);
        else
            newtonStep<Pair, false> (o, r, t, g, a, dPrev1, dPrev2, tPrev, dO, dR, dT);
        // The full step's size decides whether the solve has settled; a step
        // of more than a thermal voltage on some node may drive a junction
        // deep into conduction, and is shortened first.
        const Pair size = max (max (abs (dO), abs (dR)), abs (dT));
        if (any (running & ~atMost (size, splat (thermalVoltage))))
            limitJunctions (o, r, t, dO, dR, dT);
        const Pair no = o - dO, nr = r - dR, nt = t - dT;
        const Mask finite = isFinite (no) & isFinite (nr) & isFinite (nt);
        const Mask moves = running & finite; // else the last finite iterate stands
        o = o - only (moves, dO);            // no, nr, nt where it moves
        r = r - only (moves, dR);
        t = t - only (moves, dT);
        const Mask settled = atMost (size, splat (settledStep));
        if (any (running & ~finite))
        {
            worstIterations = std::max (worstIterations, n);
            ++unsettledSolves;
        }
        if (any (moves & settled))
            worstIterations = std::max (worstIterations, n + 1);
        running = moves & ~settled;
    }
    if (any (running))
    {
        worstIterations = maxIterations;
        ++unsettledSolves;
    }

    l.newest = next;
    l.changesO[l.newest] = o - l.o;
    l.changesR[l.newest] = r - l.r;
    l.changesT[l.newest] = t - l.t;
    l.g = g;
    l.a = a;
    l.o = o;
    l.r = r;
    l.t = t;

    // The control current through the sustain resistor and the exponential
    // junction at three times the thermal voltage: Newton on w = C (t - w s),
    // each lane stopping on its own rule.
    const double s = (double) sustain;
    Pair w = l.w;
    running = allLanes();
    for (int k = 0; k < maxIterations && any (running); ++k)
    {
        const Pair x = t - w * s;
        const Pair C = k == 0 ? carriedCurrents (x) : evaluatedCurrents (x, running);
        const Pair delta = (C - w) / (-(s * 0.333333 * C) * 40.0 - 1.0);
        const Pair nw = w - delta;
        const Mask finite = isFinite (nw);
        w = w - only (running & finite, delta);
        running = running & finite & ~atMost (abs (delta), splat (1e-8));
    }
    l.w = w;
    return a;
}

// The control current at x, from where it was last taken (xc, where it was
// cc): C (x) = cc (1 + d)^N with d = (x - xc) 40 / 4096 / (1 + 40 xc / 4096)
// and N = 0.333333 4096, the ratio of the two junctions' powers. Where the
// junction moved by at most 1e-3 V since (as it does from one step to the
// next while the envelope follows the signal), N d is below 0.014 and eight
// terms of the binomial series give (1 + d)^N within 3e-20, relative: a
// short polynomial and a product in place of a logarithm and an exponential
// on the feedback loop's path. Each lane by its own distance; the rounding
// carried from step to step is cleared by taking C itself every 1024 steps
// (by then at most some 5e-13 of it).
FDEK_FILTER_INLINE Pair BossTransistorRectifier::carriedCurrents (Pair x) noexcept
{
    using namespace PairMath;
    Lanes& l = live;
    const Pair dx = x - l.xc;
    const Mask near = atMost (abs (dx), splat (1e-3)) & atMost (l.cc, splat (1e300)) & atMost (splat (1e-300), l.cc)
                      & below (l.sinceTaken, splat (1024.0));
    if (! any (near))
        return evaluatedCurrents (x, allLanes());
    Pair C = l.cc * junctionRatio (dx * l.qc);
    if (any (~near))
        C = select (near, C, controlCurrents (x));
    l.xc = x;
    l.cc = C;
    l.qc = (40.0 / 4096.0) / (1.0 + x * (40.0 / 4096.0));
    l.sinceTaken = only (near, l.sinceTaken + 1.0);
    return C;
}

// The control current at x itself, kept as the point the next is carried
// from in the lanes named (those whose solve goes on: a lane that has
// stopped keeps the point its own last step took, as it would alone).
Pair BossTransistorRectifier::evaluatedCurrents (Pair x, PairMath::Mask lanes) noexcept
{
    using namespace PairMath;
    Lanes& l = live;
    const Pair C = controlCurrents (x);
    l.xc = select (lanes, x, l.xc);
    l.cc = select (lanes, C, l.cc);
    l.qc = select (lanes, (40.0 / 4096.0) / (1.0 + x * (40.0 / 4096.0)), l.qc);
    l.sinceTaken = select (lanes, splat (0.0), l.sinceTaken);
    return C;
}

PairMath::Pair BossTransistorRectifier::controlCurrents (PairMath::Pair x) noexcept
{
    // (K J (x))^0.333333 with K = 7.4028528e-36 and J the junction, as
    // exp (0.333333 (ln K + ln J)): J is the 4096th power of 1 + u, u = 40 x
    // / 4096, so ln J = 4096 log1p (u). One logarithm and one exponential of
    // each lane (PairMath, both lanes in one register) take the place of
    // twelve squarings and a pow, and give the current within about 1e-13
    // relative (the rounding the squarings build up is larger). Where J or
    // K J would leave the normal range the power itself is taken, that lane
    // alone, so an overflowing or vanishing junction keeps its infinity or
    // zero.
    constexpr double lnK = -80.89119790835325;
    const PairMath::Pair lnJ = 4096.0 * PairMath::log1p (x * (40.0 / 4096.0));
    PairMath::Pair out = PairMath::exp (0.333333 * (lnK + lnJ));
    for (int i = 0; i < 2; ++i)
        if (! (lnJ[i] > -600.0 && lnJ[i] < 700.0))
            out[i] = std::pow (7.4028528e-36 * junction (x[i]), 0.333333);
    return out;
}

double BossTransistorRectifier::controlCurrent (double x) noexcept { return controlCurrents (PairMath::splat (x))[0]; }

FDEK_FILTER_INLINE void BossTransistorRectifier::stepMono (double& v, double& out) noexcept
{
    out = step (PairMath::splat (v), true)[0];
    v = live.w[0];
}

FDEK_FILTER_INLINE void BossTransistorRectifier::stepStereo (double& vLeft, double& vRight, double& outLeft,
                                                             double& outRight) noexcept
{
    const Pair out = step (Pair { vLeft, vRight }, false);
    outLeft = out[0];
    outRight = out[1];
    vLeft = live.w[0];
    vRight = live.w[1];
}

void BossTransistorRectifier::processMono (double& v, double& out) noexcept { stepMono (v, out); }

void BossTransistorRectifier::processStereo (double& vLeft, double& vRight, double& outLeft, double& outRight) noexcept
{
    stepStereo (vLeft, vRight, outLeft, outRight);
}

//==============================================================================
BossCompressor::BossCompressor() : CompressorEngine ("BossCompressor")
{
    setSampleRate (sampleRate);
    initialiseEngine();
}

void BossCompressor::setSampleRate (float rate)
{
    CompressorEngine::setSampleRate (rate);
    // 3000 doubled-rate steps up to 48 kHz; above, as long a time as 3000
    // steps last at 44.1 kHz (the circuit's time constants, 17 ms in the
    // pre-VCA filter, do not shrink with the rate).
    warmUpLength = rate <= 48000.0f ? warmUpSteps : (int) std::ceil ((double) warmUpSteps * rate / 44100.0);
}

void BossCompressor::initialise()
{
    CompressorEngine::initialise();
    warmUpCounter = 0;
}

void BossCompressor::updateCompression() noexcept
{
    rectifier.setCompression (getParameter (compressor));
    rectifier.updateSustain();
}

void BossCompressor::updateRelease() noexcept
{
    rectifier.setRelease (getParameter (releaseTime));
    rectifier.updateRelease();
}

// On the feedback loop's path, twice per channel and sample: inlined.
FDEK_FILTER_INLINE double BossCompressor::vca (double filtered, double highpassed, double& current) const noexcept
{
    if (! (current >= 1e-20))
        current = 1e-20;
    return std::clamp (150000.0 * tanhTable.lookup (filtered, highpassed, current), -12.0, 12.0);
}

// Both channels' VCAs in one register, each lane as vca computes it
// (the currents bounded where they lie).
FDEK_FILTER_INLINE void BossCompressor::vcaStereo (double filteredLeft, double filteredRight, double highpassedLeft,
                                                   double highpassedRight, double& left, double& right) noexcept
{
    using namespace PairMath;
    Pair current { currentLeft, currentRight };
    current = select (atMost (splat (1e-20), current), current, splat (1e-20));
    currentLeft = current[0];
    currentRight = current[1];
    const Pair v = 150000.0
                   * tanhTable.lookup (Pair { filteredLeft, filteredRight }, Pair { highpassedLeft, highpassedRight }, current);
    const Pair out = PairMath::clamp (v, -12.0, 12.0);
    left = out[0];
    right = out[1];
}

void BossCompressor::prepareBody()
{
    dcBlocker.setCutoff (10.0f);
    dcBlocker.update();
    preVca.update();
    rectifier.setRelease (getParameter (releaseTime));
    rectifier.setCompression (getParameter (compressor));
    rectifier.snapResistors();
    vcaLowpass.setCutoff (1061.033f);
    vcaLowpass.update();
    prepareOutput (outputHighpass, 53.052f);
    warmUp();
}

// The side chain settles from silence once, here and never inside a block;
// every block then keeps that point for clearState.
void BossCompressor::warmUp() noexcept
{
    if (warmUpCounter >= warmUpLength)
        return;
    // Always from the same rest point, so a reset and prepare plays exactly
    // as a fresh module. The output high-pass starts settled on the
    // splitter's resting output and the pre-VCA filter at zero: otherwise
    // their settling (3 ms and 17 ms) outlasts a short warm-up at high rates
    // and is heard after prepare.
    preVca.restoreRestPoint();
    rectifier.restoreRestPoint();
    for (auto* b : { &dcBlocker, &vcaLowpass, &outputHighpass })
    {
        b->setState (0.0, 0.0);
        b->saveState();
    }
    savedLeft = savedRight = restCurrent;
    clearState();
    // With silence at its input the filter's settled state is zero.
    preVca.SZBase2s::clearState();
    const double restOutput = rectifier.getChannel (0).a;
    outputHighpass.setState (restOutput, restOutput);
    for (; warmUpCounter < warmUpLength; ++warmUpCounter)
    {
        double hl = 0.0, hr = 0.0;
        dcBlocker.highpassStereo (hl, hr);
        double fl = hl, fr = hr;
        preVca.processStereo (fl, fr);
        double vl = vca (fl, hl, currentLeft), vr = vca (fr, hr, currentRight);
        vcaLowpass.lowpassStereo (vl, vr);
        double ol = 0.0, orr = 0.0;
        rectifier.processStereo (vl, vr, ol, orr);
        currentLeft = vl;
        currentRight = vr;
        outputHighpass.highpassStereo (ol, orr);
    }
    dcBlocker.saveState();
    preVca.saveState();
    vcaLowpass.saveState();
    rectifier.saveState();
    outputHighpass.saveState();
    savedLeft = currentLeft;
    savedRight = currentRight;
    warmUpCounter = warmUpLength + 1;
}

void BossCompressor::processBody (float* left, float* right, int numSamples) { runForm (left, right, numSamples); }

FDEK_FILTER_INLINE void BossCompressor::runCircuit (float* left, float* right, int numSamples) noexcept
{
    runBlock (
        left, right, numSamples, -1.0f,
        [this] (double u) FDEK_LOOP_INLINE {
            dcBlocker.highpassMono (u);
            const double h = u;
            preVca.processMono (u);
            double v = vca (u, h, currentLeft);
            vcaLowpass.lowpassMono (v);
            double out = 0.0;
            rectifier.stepMono (v, out);
            currentLeft = v;
            outputHighpass.highpassMono (out);
            return out;
        },
        [this] (double& l, double& r, bool link) FDEK_LOOP_INLINE {
            dcBlocker.highpassStereo (l, r);
            const double hl = l, hr = r;
            preVca.processStereo (l, r);
            double vl = 0.0, vr = 0.0;
            vcaStereo (l, r, hl, hr, vl, vr);
            vcaLowpass.lowpassStereo (vl, vr);
            rectifier.stepStereo (vl, vr, l, r);
            if (link)
                vl = vr = std::min (vl, vr);
            currentLeft = vl;
            currentRight = vr;
            outputHighpass.highpassStereo (l, r);
        });
}

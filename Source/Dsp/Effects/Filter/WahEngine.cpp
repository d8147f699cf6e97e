#include "Dsp/Effects/Filter/WahEngine.h"

#include <algorithm>
#include <cmath>

// Weights per coefficient over the products
// { Ra Rb RQ, Rb RQ, Ra RQ, Ra Rb, Rb, Ra, C Ra Rb RQ, C Rb RQ, C Ra RQ, C Ra Rb, C Rb, C Ra }.
namespace WahModels
{
    const WahModel cryBaby {
        "CryBabyWah535Q", false, 1000.0, -1000.0, 3e-9, 3.9e-8, 3.9e-8, { /* a0 */ { 1000, 4.7e8, 4.7e8, 3.3e7, 1.551e13, 1.551e13, 0, 0, 0, 0, 0, 0 },
                                                                          /* a1 */ { 1.025, 481750, 481750, 23470, 1.10309e10, 1.10309e10, 3.3e7, 5.32125e14, 1.551e13, 0, 0, 0 },
                                                                          /* a2 */ { 0, 0, 0, 0.548375, 257736.25, 257736.25, 22935, 3.6207765e11, 1.077945e10, 1.7655e7, 2.84686875e14, 8.29785e12 },
                                                                          /* a3 */ { 0, 0, 0, 0, 0, 0, 0, 0, 0, 12270.225, 193711542750.0, 5767005750.0 },
                                                                          /* b1 */ { 34.845, 16377150, 16377150, 49995, 2.349765e10, 2.349765e10, 0, 0, 0, 0, 0, 0 },
                                                                          /* b2 */ { 0, 0, 0, 18.642075, 8761775.25, 8761775.25, 49995, 2.349765e10, 2.349765e10, 0, 0, 0 },
                                                                          /* b3 */ { 0, 0, 0, 0, 0, 0, 0, 0, 0, 26747.325, 12571242750.0, 12571242750.0 } }
    };

    const WahModel vertex {
        "VertexAxisWah", true, 5000.0, 55000.0, 2.7e-9, 3.5e-8, 3.5e-8, { /* a0 */ { 1000, 4.7e8, 4.7e8, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                                                          /* a1 */ { 6.95, 3266500, 3266500, 600, 2.82e8, 2.82e8, 0, 0, 0, 0, 0, 0 },
                                                                          /* a2 */ { 6e-5, 28.2, 28.2, 4.17, 1959900, 1959900, 600, 9.675e9, 2.82e8, 0, 0, 0 },
                                                                          /* a3 */ { 0, 0, 0, 0, 0, 0, 4.17, 6.58323e7, 1959900, 0, 0, 0 },
                                                                          /* b1 */ { 15.15, 7120500, 7120500, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                                                          /* b2 */ { 0.00606, 2848.2, 2848.2, 9.09, 4272300, 4272300, 0, 0, 0, 0, 0, 0 },
                                                                          /* b3 */ { 0, 0, 0, 0, 0, 0, 9.09, 4272300, 4272300, 0, 0, 0 } }
    };

    const WahModel voxGrey {
        "VoxGreyWah", true, 5000.0, 55000.0, 6.4e-9, 8.66e-8, 8.36e-8, { /* a0 */ { 1000, 4.7e8, 4.7e8, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                                                         /* a1 */ { 0.695, 326650, 326650, 250, 1.175e8, 1.175e8, 0, 0, 0, 0, 0, 0 },
                                                                         /* a2 */ { 2.5e-6, 1.175, 1.175, 0.17375, 81662.5, 81662.5, 250, 4.03125e9, 1.175e8, 0, 0, 0 },
                                                                         /* a3 */ { 0, 0, 0, 0, 0, 0, 0.17375, 2743012.5, 81662.5, 0, 0, 0 },
                                                                         /* b1 */ { 1.515, 712050, 712050, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                                                         /* b2 */ { 2.525e-4, 118.675, 118.675, 0.37875, 178012.5, 178012.5, 0, 0, 0, 0, 0, 0 },
                                                                         /* b3 */ { 0, 0, 0, 0, 0, 0, 0.37875, 178012.5, 178012.5, 0, 0, 0 } }
    };
} // namespace WahModels

WahEngine::WahEngine (const WahModel& m)
    : EffectEngine (m.dspName, rows, parameters, Frame {}), model (m)
{
    initialiseEngine();
}

float WahEngine::rangeValue (float x) noexcept { return 1.6042798f * x - 0.6020979f * x * x - 0.0026783217f; }

float WahEngine::qValue (float x) const noexcept { return model.powerQ ? (std::pow (16.0f, x) - 1.0f) / 15.0f : x; }

float WahEngine::levelGain (float x) noexcept { return (std::pow (5.445f, x) - 1.0f) / 4.445f; }

float WahEngine::taper (float control, bool sweepDown) noexcept
{
    const float pos = sweepDown ? 1.0f - control : control;
    const float F = 1.0f - (std::pow (16.0f, 1.0f - pos) - 1.0f) / 15.0f;
    return F > 1.0f ? 1.0f : F >= 0.0f ? F
                                       : 0.0f; // NaN: 0
}

void WahEngine::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    follower.setSampleRate (rate);
    for (auto* s : { &pedalSmoother, &rangeSmoother, &qSmoother, &levelSmoother })
        s->setSampleRate (rate);
    history.setSampleRate (rate);
}

void WahEngine::clearState()
{
    for (auto* slot : { &playing, &outgoing })
    {
        slot->left = {};
        slot->right = {};
        slot->taperLeft = {};
        slot->taperRight = {};
    }
    fadeLeft = 0;
    fadeWeight = 1.0f;
    history.clear();
    follower.clearState();
    for (auto* s : { &pedalSmoother, &rangeSmoother, &qSmoother, &levelSmoother })
        s->clearState();
}

void WahEngine::initialise() { follower.initialise(); }

void WahEngine::setFollower() noexcept
{
    follower.setSensitivity (5.0f * getParameter (envAmount));
    follower.setAttack (300.0f * getParameter (envAttack));
    follower.setRelease (1500.0f * getParameter (envRelease));
}

void WahEngine::updateFollowerTimes() noexcept
{
    setFollower();
    follower.updateAttack();
    follower.updateRelease();
}

void WahEngine::prepareBody()
{
    setFollower();
    playing.rangeKnob = getParameter (range);
    playing.qKnob = getParameter (q);
    playing.down = getParameter (sweepDownOn) > 0.5f;
    fadeLeft = 0;
    fadeWeight = 1.0f;
    warmPending = false;
    pedalSmoother.snap (getParameter (pedalPos));
    rangeSmoother.snap (rangeValue (playing.rangeKnob));
    qSmoother.snap (qValue (playing.qKnob));
    levelSmoother.snap (levelGain (getParameter (level)));
    follower.updateAttack();
    follower.updateRelease();
}

void WahEngine::heardWhileOff (const float* l, const float* r, int numSamples) noexcept { history.record (l, r, numSamples); }

bool WahEngine::startWarm() noexcept
{
    warmPending = true;
    return history.getFilled() > 0;
}

void WahEngine::analogCoefficients (float F, float qv, float R, bool stereo, double out[WahModel::numCoefficients]) const noexcept
{
    const double ra = 100000.0 * (double) F;
    const double rb = 100000.0 * (double) (1.0f - F);
    const double rq = model.rqBase + model.rqSpan * (double) qv;
    const double c = model.cBase + (stereo ? model.cSpanStereo : model.cSpanMono) * (double) (1.0f - R);

    const double rarb = ra * rb;
    const double p[WahModel::numProducts] = { rarb * rq, rb * rq, ra * rq, rarb, rb, ra,
                                              c * rarb * rq, c * rb * rq, c * ra * rq, c * rarb, c * rb, c * ra };
    for (int k = 0; k < WahModel::numCoefficients; ++k)
    {
        double sum = 0.0;
        for (int j = 0; j < WahModel::numProducts; ++j)
            sum += model.weights[k][j] * p[j];
        out[k] = sum;
    }
}

void WahEngine::design (Coefficients& k, float F, float qv, float R, bool stereo, double g) const noexcept
{
    double c[WahModel::numCoefficients];
    analogCoefficients (F, qv, R, stereo, c);
    const double inv = 1.0 / c[WahModel::a3];
    const double al0 = c[WahModel::a0] * inv, al1 = c[WahModel::a1] * inv, al2 = c[WahModel::a2] * inv;
    const double be1 = c[WahModel::b1] * inv, be2 = c[WahModel::b2] * inv, be3 = c[WahModel::b3] * inv;

    // H(s) normalised by a3, as three trapezoidal integrators in controller
    // form: z1 = X, z2 = s X, z3 = s^2 X, w = s^3 X = u - al2 z3 - al1 z2 - al0 z1
    // with X = U / den(s); y = be3 w + be2 z3 + be1 z2. With the integrators'
    // states s1..s3 (z3 = s3 + g w, z2 = s2 + g z3, z1 = s1 + g z2, each state
    // then z + g w of its input), the zero-delay loop solves to
    //   w = L (u - al0 s1 - (al1 + al0 g) s2 - (al2 + al1 g + al0 g^2) s3),
    //   L = 1 / (1 + g (al2 + g (al1 + g al0))),
    // and the states step by
    //   s3' = s3 + 2g w,  s2' = s2 + 2g s3 + 2g^2 w,  s1' = s1 + 2g s2 + 2g^2 s3 + 2g^3 w.
    // Written out over (s1, s2, s3, u), each new state is one weighted sum of
    // four terms: the chain from one sample to the next is a multiply and
    // two additions, where solving for w, then z3, z2 and z1 in turn made it
    // a dozen operations long.
    const double L = 1.0 / (1.0 + g * (al2 + g * (al1 + g * al0)));
    const double w[4] = { -L * al0, -L * (al1 + al0 * g), -L * (al2 + g * (al1 + g * al0)), L };
    const double g2 = 2.0 * g, gg2 = g2 * g, ggg2 = gg2 * g;
    for (int j = 0; j < 4; ++j)
    {
        k.m[2][j] = g2 * w[j];
        k.m[1][j] = gg2 * w[j];
        k.m[0][j] = ggg2 * w[j];
    }
    k.m[1][2] += g2;
    k.m[0][1] += g2;
    k.m[0][2] += gg2;

    // y = be3 w + be2 (s3 + g w) + be1 (s2 + g s3 + g^2 w).
    const double yw = be3 + g * (be2 + g * be1);
    for (int j = 0; j < 4; ++j)
        k.y[j] = yw * w[j];
    k.y[1] += be1;
    k.y[2] += be2 + g * be1;

    k.F = F;
    k.qv = qv;
    k.R = R;
    k.stereo = stereo;
    k.g = g;
}

double WahEngine::filter (History& h, double u, float F, float qv, float R, bool stereo) const noexcept
{
    // At fixed values this is the bilinear transform at 2 fs; the integrator
    // states carry the signal through fast changes of the element values.
    const double g = integratorStep;
    Coefficients& k = h.k;
    if (! (F == k.F && qv == k.qv && R == k.R && stereo == k.stereo && g == k.g))
        design (k, F, qv, R, stereo, g);

    const double s1 = h.s1, s2 = h.s2, s3 = h.s3;
    const double y = (k.y[3] * u + k.y[0] * s1) + (k.y[1] * s2 + k.y[2] * s3);
    // The 1e-20 that keeps a decaying state out of subnormal numbers joins
    // the input's term, off the chain from one sample to the next.
    h.s3 = (s3 + ((k.m[2][3] * u + 1e-20) + k.m[2][0] * s1) + (k.m[2][1] * s2 + k.m[2][2] * s3)) - 1e-20;
    h.s2 = (s2 + ((k.m[1][3] * u + 1e-20) + k.m[1][0] * s1) + (k.m[1][1] * s2 + k.m[1][2] * s3)) - 1e-20;
    h.s1 = (s1 + ((k.m[0][3] * u + 1e-20) + k.m[0][0] * s1) + (k.m[0][1] * s2 + k.m[0][2] * s3)) - 1e-20;
    return y;
}

WahEngine::Block WahEngine::blockSettings (bool stereo) const noexcept
{
    Block b;
    b.down = getParameter (sweepDownOn) > 0.5f;
    b.link = getParameter (linkOn) > 0.5f;
    b.stereo = stereo;
    b.pedal = getParameter (pedalPos);
    b.level = levelGain (getParameter (level));
    return b;
}

void WahEngine::settle (const Block& b) noexcept
{
    playing.left = {};
    playing.right = {};
    const float R = rangeSmoother.s, qv = qSmoother.s;
    const float FL = playing.taperLeft.of ((float) follower.heldControl (0), playing.down);
    const float FR = b.stereo && ! b.link ? playing.taperRight.of ((float) follower.heldControl (1), playing.down) : FL;
    history.replay ([&] (double xl, double xr) {
        filter (playing.left, xl, FL, qv, R, b.stereo);
        if (b.stereo)
            filter (playing.right, xr, FR, qv, R, b.stereo);
    });
}

void WahEngine::startBlock (const Block& b) noexcept
{
    const float rangeKnob = getParameter (range), qKnob = getParameter (q);
    if (warmPending)
    {
        // Switched on from clean: the knobs as they stand (not glided up
        // from the zeros clearState left), the follower's smoothing on the
        // pedal and its envelope on what was heard, then the filter.
        warmPending = false;
        fadeLeft = 0;
        playing.down = b.down;
        playing.rangeKnob = rangeKnob;
        playing.qKnob = qKnob;
        pedalSmoother.snap (b.pedal);
        rangeSmoother.snap (rangeValue (rangeKnob));
        qSmoother.snap (qValue (qKnob));
        levelSmoother.snap (b.level);
        follower.settleOn (b.pedal);
        history.replay ([&] (double xl, double xr) {
            float cl = b.pedal, cr = b.pedal;
            if (! b.stereo)
                follower.processMono (xl, &cl);
            else if (b.link)
                follower.processMono (std::abs (xl) > std::abs (xr) ? xl : xr, &cl);
            else
                follower.processStereo (xl, xr, &cl, &cr);
        });
        settle (b);
        return;
    }

    if (fadeLeft > 0)
        return; // a further jump waits for the crossfade to end
    if (b.down == playing.down && std::abs (rangeKnob - playing.rangeKnob) <= jumpStep
        && std::abs (qKnob - playing.qKnob) <= jumpStep)
    {
        playing.rangeKnob = rangeKnob; // a move the smoothers carry
        playing.qKnob = qKnob;
        return;
    }

    outgoing = playing;
    outgoing.R = rangeSmoother.s;
    outgoing.qv = qSmoother.s;
    playing.down = b.down;
    playing.rangeKnob = rangeKnob;
    playing.qKnob = qKnob;
    rangeSmoother.snap (rangeValue (rangeKnob));
    qSmoother.snap (qValue (qKnob));
    settle (b);
    fadeLeft = std::max (1, (int) (sampleRate * jumpFadeSeconds));
    fadeStep = 1.0f / (float) fadeLeft;
    fadeWeight = 0.0f;
}

template <bool crossfading>
int WahEngine::run (float* l, float* r, int from, int numSamples, const Block& settings) noexcept
{
    // A copy in locals: stores to the samples might be stores to it, as far
    // as the compiler knows, and it would read every field again each sample.
    const Block b = settings;
    int i = from;
    for (; i < numSamples && (! crossfading || fadeLeft > 0); ++i)
    {
        const float p = pedalSmoother.step (b.pedal);
        const float R = rangeSmoother.step (b.range);
        const float Q = qSmoother.step (b.q);
        const float G = levelSmoother.step (b.level);
        const double w = (double) fadeWeight;
        if (crossfading)
        {
            fadeWeight += fadeStep;
            if (--fadeLeft == 0)
                fadeWeight = 1.0f;
        }

        if (! b.stereo)
        {
            float c = p;
            const double x = (double) l[i];
            follower.processMono (x, &c);
            double y = filter (playing.left, x, playing.taperLeft.of (c, playing.down), Q, R, false);
            if (crossfading)
            {
                const double old = filter (outgoing.left, x, outgoing.taperLeft.of (c, outgoing.down), outgoing.qv, outgoing.R, false);
                y = old + w * (y - old);
            }
            l[i] = (float) y * G;
            continue;
        }

        const double xl = (double) l[i], xr = (double) r[i];
        float cl = p, cr = p;
        if (b.link)
        {
            follower.processMono (std::abs (xl) > std::abs (xr) ? xl : xr, &cl);
            cr = cl;
        }
        else
            follower.processStereo (xl, xr, &cl, &cr);
        const float FL = playing.taperLeft.of (cl, playing.down);
        const float FR = b.link ? FL : playing.taperRight.of (cr, playing.down);
        double yl = filter (playing.left, xl, FL, Q, R, true);
        double yr = filter (playing.right, xr, FR, Q, R, true);
        if (crossfading)
        {
            const float GL = outgoing.taperLeft.of (cl, outgoing.down);
            const float GR = b.link ? GL : outgoing.taperRight.of (cr, outgoing.down);
            const double oldL = filter (outgoing.left, xl, GL, outgoing.qv, outgoing.R, true);
            const double oldR = filter (outgoing.right, xr, GR, outgoing.qv, outgoing.R, true);
            yl = oldL + w * (yl - oldL);
            yr = oldR + w * (yr - oldR);
        }
        l[i] = (float) yl * G;
        r[i] = (float) yr * G;
    }
    return i;
}

void WahEngine::processBody (float* l, float* r, int numSamples)
{
    K = (double) (sampleRate + sampleRate);
    integratorStep = 1.0 / K;
    follower.setSensitivity (5.0f * getParameter (envAmount));
    Block b = blockSettings (r != nullptr);
    startBlock (b);
    history.record (l, r, numSamples);
    // The knobs the playing filter follows, as startBlock left them.
    b.range = rangeValue (playing.rangeKnob);
    b.q = qValue (playing.qKnob);

    const int done = fadeLeft > 0 ? run<true> (l, r, 0, numSamples, b) : 0;
    if (done == numSamples)
        return;
    l += done;
    if (r != nullptr)
        r += done;
    numSamples -= done;

    // A pedal at rest without its follower (the controls settled on their
    // targets, no envelope, the follower's smoothing at its fixed point): each
    // sample's controls would be those of the one before, so they are taken
    // once and only the filters run.
    const bool stereoControls = r != nullptr && ! b.link;
    if (pedalSmoother.holds (b.pedal) && rangeSmoother.holds (b.range) && qSmoother.holds (b.q)
        && levelSmoother.holds (b.level) && follower.holds (pedalSmoother.s, stereoControls))
    {
        const float R = rangeSmoother.s, Q = qSmoother.s, G = levelSmoother.s;
        const float FL = playing.taperLeft.of (follower.heldControl (0), b.down);
        if (r == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                l[i] = (float) filter (playing.left, (double) l[i], FL, Q, R, false) * G;
            return;
        }
        const float FR = stereoControls ? playing.taperRight.of (follower.heldControl (1), b.down) : FL;
        for (int i = 0; i < numSamples; ++i)
        {
            const double xl = (double) l[i], xr = (double) r[i];
            l[i] = (float) filter (playing.left, xl, FL, Q, R, true) * G;
            r[i] = (float) filter (playing.right, xr, FR, Q, R, true) * G;
        }
        return;
    }
    run<false> (l, r, 0, numSamples, b);
}

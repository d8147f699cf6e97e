/*
 * Models springs as recirculating delay lines whose all-pass cascades smear each echo into a
 * chirp. A ChirpLowDSOld step mixes feedback into the input, runs the cascade on one step in M,
 * stores the result in a ring and reads the next feedback from it at a wandering delay. The run
 * methods do this for a block in passes, feedback first, so a run must not need samples it has yet
 * to store. CinnabrixSpring configures four springs, feeds them from two input taps, averages
 * their outputs, equalises the sum and mixes it with the dry signal.
 */
#include "Dsp/Effects/Reverb/SpringBlocks.h"
#include "Dsp/Blocks/DiagonalRun.h"
#include "Dsp/Effects/Reverb/ChirpDelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
    constexpr float pi = 3.14159265f;
}

//==============================================================================
void ChirpEq::clearState()
{
    i = 0;
    for (auto& ch : channels)
        ch = Channel {};
}

// Splits the loop delay K into whole slots and a remainder d for the sections. K = 4.3 gives Kint
// = 3, d = 1.3 and c = -0.3 / 2.3, about -0.13. Rounding to nearest before taking 1 off keeps d
// between 0.5 and 1.5, and so c between -0.2 and 1/3.
void ChirpEq::update()
{
    Kint = (int) std::nearbyint (K) - 1; // halves to even (default rounding mode)
    const float fs = sampleRate;
    const float R = 1.0f - pi * B * K / fs;
    // The 2R factors cancel apart from rounding, which leaves -(1 + R * R) times the cosine. With
    // a2 = R * R the poles sit inside the unit circle as long as R stays below 1 in size.
    a1 = (double) (-2.0f * R * ((1.0f + R * R) / (2.0f * R)) * std::cos (2.0f * pi * fPeak * K / fs));
    a2 = (double) (R * R);
    g0 = (double) ((1.0f - R * R) / 2.0f);
    const float d = K - (float) Kint;
    c = (double) ((1.0f - d) / (1.0f + d));
    // Gain 1 - p with pole p passes a constant input at level 1. process uses this pair instead of
    // the resonator when lowRate is set.
    const float p = std::exp (-2.0f * pi * B / fs);
    onePoleGain = (double) (1.0f - p);
    onePolePole = (double) p;
}

// A two-pole resonator in which each unit delay is replaced by a walk back through the ring plus
// one section, so its response repeats along the frequency axis. The low-rate path returns early
// and leaves the rings and i as they were.
template <int N>
void ChirpEq::process (Lanes<N> x) noexcept
{
    if (lowRate)
    {
        for (int ch = 0; ch < N; ++ch)
        {
            double& s = channels[ch].onePole;
            s = onePoleGain * x[ch] + onePolePole * s;
            x[ch] = s;
        }
        return;
    }
    // With Kint = 3 the read slot lies two behind i. The mask wraps a negative difference too,
    // which needs ringSize to be a power of two.
    const int j = (i - Kint + 1) & (ringSize - 1);
    for (int ch = 0; ch < N; ++ch)
    {
        Channel& k = channels[ch];
        // E holds the input after one loop delay and F the output after one; reading each again at
        // j through a second section gives the values two delays back, x2 and y2.
        k.E[(size_t) i] = section (k.sections[0], k.X[(size_t) j]);
        const double x2 = section (k.sections[1], k.E[(size_t) j]);
        const double y1 = section (k.sections[2], k.Y[(size_t) j]);
        k.F[(size_t) i] = y1;
        const double y2 = section (k.sections[3], k.F[(size_t) j]);
        k.X[(size_t) i] = x[ch];
        const double y = g0 * (x[ch] - x2) - a1 * y1 - a2 * y2;
        k.Y[(size_t) i] = y;
        x[ch] = y;
    }
    // The position moves once after all lanes, because they share i and j.
    i = (i + 1) & (ringSize - 1);
}

// The template bodies are in this source file, so the lane counts that other files call are
// instantiated here.
template void ChirpEq::process<1> (Lanes<1>) noexcept;
template void ChirpEq::process<2> (Lanes<2>) noexcept;

//==============================================================================
void ChirpHP::update()
{
    p = (double) std::tan (pi / 4.0f - pi * fc / sampleRate);
    b0 = b1 = (1.0 + p) / 2.0;
}

//==============================================================================
ChirpLowDSOld::ChirpLowDSOld()
{
    // Both channels share one vector: channel c starts at c * ringSize.
    rings.assign ((size_t) ringSize * 2, 0.0);
    highpass.setCutoff (40.0f);
    highpass.update();
    deriveDelayLine();
    clearState();
}

// Sets M and the ring size for the rate; 44100 Hz gives M = 4. L, K and the echo distances are not
// derived here, so the setters have to follow, as they do in CinnabrixSpring::setSampleRate.
void ChirpLowDSOld::setSampleRate (float fs)
{
    DspBase::setSampleRate (fs);
    M = fs < 34050.0f ? 2 : fs < 68000.0f ? 4
                        : fs < 136000.0f  ? 8
                                          : 16;
    decimation.setSampleRate (fs);
    interpolation.setSampleRate (fs);
    highpass.setSampleRate (fs);
    highpass.setCutoff (40.0f);
    highpass.update();
    // The longest loop set (73 ms) with its noise excursion, at this rate.
    const int size = ChirpDelayLine::ringSizeFor ((int) (fs * 0.075f) + 64);
    // The ring is reallocated only when its size changes; the position then restarts with the
    // empty ring.
    if (size != ringSize)
    {
        ringSize = size;
        rings.assign ((size_t) ringSize * 2, 0.0);
        w = 0;
    }
}

void ChirpLowDSOld::clearState()
{
    nodes = {};
    // Springs cleared together agree again on phase and node slot, which processRunPair needs
    // before it can run them side by side.
    counter = 0;
    phase = 0;
    fb[0] = fb[1] = 0.0;
    std::fill (rings.begin(), rings.end(), 0.0);
    w = 0;
    noise[0] = noise[1] = 0.0;
    // The wander starts over too, so a cleared spring plays as a new one.
    random = seed;
    decimation.clearState();
    interpolation.clearState();
    highpass.clearState();
}

// Splits the loop time T into the cascade's own delay and the line length L, then L into main,
// echo and ripple. At 44100 Hz with 50 stages, a = 0.7, T = 0.06 and K about 4.01, cascadeDelay is
// 70, L is 2576, echo 515, ripple 4 with factor 0.5, and main 2057. It ends by emptying the rings,
// so each setter that calls it also cuts off what was circulating.
void ChirpLowDSOld::deriveDelayLine()
{
    // A stage is two first-order all-passes, each delaying low frequencies by (1 - a) / (1 + a)
    // cascade steps, and a cascade step lasts M samples.
    cascadeDelay = (int) (2.0 * M * stages * (1.0 - a) / (1.0 + a));
    L = (int) std::nearbyint (T * sampleRate - (float) cascadeDelay);
    // Inside the ring with the noise excursion and the interpolation neighbour.
    L = std::clamp (L, 1, ringSize - 2 * noiseDepth - 2);
    echo = L / 5;
    ripple = (int) (2.0f * K * rippleFactor);
    main = L - ripple - echo;
    std::fill (rings.begin(), rings.end(), 0.0);
}

void ChirpLowDSOld::setNumStages (float n)
{
    // The comparison comes before the cast so that a large value is never converted to int. NaN
    // fails the comparison and gives maxStages; negative counts end at 0.
    const int whole = n < (float) maxStages ? (int) n : maxStages;
    stages = whole > 0 ? whole : 0;
    deriveDelayLine();
}

// K is half the sample rate divided by hz, so hz must not be 0, and a new sample rate needs this
// call again.
void ChirpLowDSOld::setFrequency (float hz)
{
    f = hz;
    K = sampleRate * 0.5f / hz;
    deriveDelayLine();
}

void ChirpLowDSOld::setCoefficient (float coefficient)
{
    a = (double) coefficient;
    deriveDelayLine();
}

void ChirpLowDSOld::setDelayTime (float seconds)
{
    T = seconds;
    deriveDelayLine();
}

void ChirpLowDSOld::setRippleFactor (float q)
{
    rippleFactor = q;
    deriveDelayLine();
}

// One sample step for N lanes. The order matters: fb comes from the step before, the cascade
// output goes into the ring at w, and only then does lineStep read the feedback for the next step.
template <int N>
void ChirpLowDSOld::process (Lanes<N> x) noexcept
{
    double v[N];
    // The factor M makes up for the level lost below, where only one sample in M is kept and the
    // others become 0.
    for (int c = 0; c < N; ++c)
        v[c] = (x[c] - g * fb[c]) * (double) M;
    const auto lanes = Lanes<N>::over (v);
    highpass.process (lanes);

    // phase is counted up without a wrap, so it is folded here, which also fits it to a changed M.
    phase &= M - 1;
    // The filter runs on every step, before samples are dropped, so that its state sees the
    // full-rate signal and limits what would alias.
    lanes.through (decimation);
    if (phase != 0)
    {
        for (int c = 0; c < N; ++c)
            v[c] = 0.0;
    }
    else
    {
        // Stages outer, lanes inner: the channels' chains overlap (each
        // lane's arithmetic is unchanged).
        const int cur = (int) (counter & 1u), prev = cur ^ 1;
        for (int k = 0; k < stages; ++k)
            for (int c = 0; c < N; ++c)
            {
                Node& n = nodes[(size_t) c][(size_t) k];
                // Two first-order all-passes in series with the same coefficient: x is the state
                // of the first, y that of the second.
                n.x[cur] = v[c] - a * n.x[prev];
                n.y[cur] = a * (n.x[cur] - n.y[prev]) + n.x[prev];
                v[c] = a * n.y[cur] + n.y[prev];
            }
        ++counter;
    }
    ++phase;
    // This filter smooths the kept samples and the zeros between them back into a full-rate
    // signal.
    lanes.through (interpolation);

    // One draw a step for every lane: the lanes of one spring wander
    // together, so a signal that is the same in both channels stays so.
    const float n = nextNoise();
    const int mask = ringSize - 1;
    for (int c = 0; c < N; ++c)
    {
        x[c] = v[c];
        rings[(size_t) (c * ringSize + (w & mask))] = v[c];
        fb[c] = lineStep (c, n);
    }
    w = (w + 1) & mask;
}

// Adds the echoes to the ring in place, then reads the feedback at a delay between L and L + 2 *
// noiseDepth. p3 lies exactly L behind w, so a sample has received both additions by the time it
// can be read.
double ChirpLowDSOld::lineStep (int c, float n) noexcept
{
    const int mask = ringSize - 1;
    double* ring = rings.data() + (size_t) (c * ringSize);
    const int p1 = (w - main) & mask, p2 = (w - main - echo) & mask, p3 = (w - main - echo - ripple) & mask;
    // p2 is updated first, so what p3 takes from it already includes the share from p1.
    ring[p2] += rippleGain * ring[p1];
    ring[p3] += echoGain * ring[p2];

    // A one-pole smoother turns the random draws into a slow wander; its weights 0.07 and 0.93 sum
    // to 1.
    noise[c] = (double) n * (1.0 - 0.93) + 0.93 * noise[c];
    const float s = (float) std::clamp (noise[c], -1.0, 1.0);
    const float D = s * (float) noiseDepth + (float) (noiseDepth + L);
    // D = 2580.25 gives A = 2580 and frac = 0.25, so the result is three quarters of the sample
    // 2580 back and one quarter of the one 2581 back.
    const float Af = ChirpDelayLine::floorOf (D);
    const int A = (int) Af;
    const double frac = (double) (D - Af);
    const double older = ring[(w - A - 1) & mask], newer = ring[(w - A) & mask];
    return newer + (older - newer) * frac;
}

// Compares the bits, not the values, so lanes count as shared only when one computed wander
// reproduces both exactly. They can drift apart because a one-lane step advances noise[0] alone.
bool ChirpLowDSOld::wanderShared() const noexcept { return std::memcmp (&noise[0], &noise[1], sizeof (double)) == 0; }

// Gives the same results as lineStep for each lane, but computes the wander and the read position
// once when the lanes share them. noise[1] is not advanced on that path; runFeeds copies it after
// the run.
template <int N>
FDEK_FILTER_INLINE void ChirpLowDSOld::lineSteps (float n, bool shared, double* out) noexcept
{
    if (N == 1 || ! shared)
    {
        for (int c = 0; c < N; ++c)
            out[c] = lineStep (c, n);
        return;
    }
    // lineStep's arithmetic with lane 0's wander for every lane.
    const int mask = ringSize - 1;
    const int p1 = (w - main) & mask, p2 = (w - main - echo) & mask, p3 = (w - main - echo - ripple) & mask;
    noise[0] = (double) n * (1.0 - 0.93) + 0.93 * noise[0];
    const float s = (float) std::clamp (noise[0], -1.0, 1.0);
    const float D = s * (float) noiseDepth + (float) (noiseDepth + L);
    const float Af = ChirpDelayLine::floorOf (D);
    const int A = (int) Af;
    const double frac = (double) (D - Af);
    for (int c = 0; c < N; ++c)
    {
        double* ring = rings.data() + (size_t) (c * ringSize);
        ring[p2] += rippleGain * ring[p1];
        ring[p3] += echoGain * ring[p2];
        const double older = ring[(w - A - 1) & mask], newer = ring[(w - A) & mask];
        out[c] = newer + (older - newer) * frac;
    }
}

namespace
{
    // A cascade's lanes packed in one value: one lane (double), two
    // (StereoLanes) or four (QuadLanes::Vector).
    template <class L>
    struct Pack;
    template <>
    struct Pack<double>
    {
        static constexpr int width = 1;
        static double of (const double* v) noexcept { return v[0]; }
        static void to (double value, double* v) noexcept { v[0] = value; }
    };
    template <>
    struct Pack<StereoLanes>
    {
        static constexpr int width = 2;
        static StereoLanes of (const double* v) noexcept { return StereoLanes::of (v[0], v[1]); }
        static void to (const StereoLanes& value, double* v) noexcept
        {
            v[0] = value.left();
            v[1] = value.right();
        }
    };
#if FDEK_REVERB_QUADS
    template <>
    struct Pack<QuadLanes::Vector>
    {
        static constexpr int width = 4;
        static QuadLanes::Vector of (const double* v) noexcept { return QuadLanes::Vector { v[0], v[1], v[2], v[3] }; }
        static void to (const QuadLanes::Vector& value, double* v) noexcept
        {
            for (int w = 0; w < 4; ++w)
                v[w] = value[w];
        }
    };
#endif

    // G stages from k along the diagonal, lane w's nodes in chains[w]. Each
    // lane's arithmetic is that of a lone stepped chain, in the same order.
    template <class L, int G, class Chain>
    FDEK_FILTER_INLINE void stageGroup (Chain* const* chains, int k, L* row, int T, const L& aL, int cur, int prev) noexcept
    {
        using P = Pack<L>;
        constexpr int W = P::width;
        // The states live in local arrays during the run, and the older pair is kept because a
        // node stores its last two steps.
        L xs[G], ys[G], xOlder[G], yOlder[G];
        for (int j = 0; j < G; ++j)
        {
            double vx[W], vy[W];
            for (int w = 0; w < W; ++w)
            {
                vx[w] = (*chains[w])[(size_t) (k + j)].x[prev];
                vy[w] = (*chains[w])[(size_t) (k + j)].y[prev];
            }
            xs[j] = P::of (vx);
            ys[j] = P::of (vy);
        }
        // A stage's state passes from one step to the next, so stage j has to meet the row's steps
        // in order; different stages may overlap.
        diagonalRun<G> (row, T, [&] (int j, const L& in) {
            const L X = in - aL * xs[j];
            const L Y = aL * (X - ys[j]) + xs[j];
            const L out = aL * Y + ys[j];
            xOlder[j] = xs[j];
            yOlder[j] = ys[j];
            xs[j] = X;
            ys[j] = Y;
            return out;
        });
        for (int j = 0; j < G; ++j)
        {
            // The last two steps' values, each in its step's slot, as stepped.
            double vx[W], vy[W], ox[W], oy[W];
            P::to (xs[j], vx);
            P::to (ys[j], vy);
            P::to (xOlder[j], ox);
            P::to (yOlder[j], oy);
            for (int w = 0; w < W; ++w)
            {
                auto& n = (*chains[w])[(size_t) (k + j)];
                n.x[cur] = vx[w];
                n.y[cur] = vy[w];
                // With a single step the other slot already holds the step before it, so there is
                // nothing to write.
                if (T >= 2)
                {
                    n.x[cur ^ 1] = ox[w];
                    n.y[cur ^ 1] = oy[w];
                }
            }
        }
    }

    // Stages [from, to) over the row of T cascade steps, in groups; eight at
    // a time where one value holds four lanes (a quarter of the chains in
    // flight, so a longer diagonal).
    template <class L, class Chain>
    FDEK_FILTER_INLINE void stagesPacked (Chain* const* chains, int from, int to, L* row, int T, const L& aL, int cur, int prev) noexcept
    {
        // Larger groups go first and single stages finish the rest. 50 stages make twelve groups
        // of four and two singles, or, with four lanes, six groups of eight and two singles.
        int k = from;
        if constexpr (Pack<L>::width == 4)
            for (; k + 8 <= to; k += 8)
                stageGroup<L, 8> (chains, k, row, T, aL, cur, prev);
        for (; k + 4 <= to; k += 4)
            stageGroup<L, 4> (chains, k, row, T, aL, cur, prev);
        for (; k < to; ++k)
            stageGroup<L, 1> (chains, k, row, T, aL, cur, prev);
    }
}

// Computes a whole run's feedback before any of its input is stored, then forms the high-passed
// input of the C springs. Results match single steps only if the run is short enough for each line
// read to land on samples from before it.
template <int N, int C>
void ChirpLowDSOld::runFeeds (ChirpLowDSOld* const* springs, const LaneBlock<N>* x, Run* runs) noexcept
{
    const int length = x[0].length;
    // Each step's feedback (the line holds no input of this run yet, and
    // none is read), then each step's input with the feedback before it.
    double feed[C][2][maxRun];
    bool shared[C];
    for (int j = 0; j < C; ++j)
    {
        runs[j].start = springs[j]->w;
        runs[j].length = length;
        shared[j] = springs[j]->wanderShared();
    }
    for (int k = 0; k < length; ++k)
        for (int j = 0; j < C; ++j)
        {
            ChirpLowDSOld& s = *springs[j];
            // Each spring draws once a step from its own generator, as process does, so both paths
            // use up the same random sequence.
            const float n = s.nextNoise();
            // lineSteps reads relative to w, so w walks along with the steps here; runStore sets
            // its final value.
            s.w = (runs[j].start + k) & (s.ringSize - 1);
            double out[N];
            s.lineSteps<N> (n, shared[j], out);
            for (int c = 0; c < N; ++c)
                feed[j][c][k] = out[c];
        }
    // The shared path advanced only noise[0]. Copying it brings lane 1 level, so the lanes still
    // count as shared in the next run.
    if constexpr (N == 2)
        for (int j = 0; j < C; ++j)
            if (shared[j])
                springs[j]->noise[1] = springs[j]->noise[0];
    for (int j = 0; j < C; ++j)
    {
        ChirpLowDSOld& s = *springs[j];
        auto& v = runs[j].v;
        for (int c = 0; c < N; ++c)
        {
            // Step 0 uses the feedback left by the previous run and step k the one computed at k -
            // 1, the same one-step lag as in process. The run needs at least one step, since its
            // last feedback is kept in fb.
            for (int k = 0; k < length; ++k)
                v[c][k] = (x[j].v[c][k] - s.g * (k == 0 ? s.fb[c] : feed[j][c][k - 1])) * (double) s.M;
            s.fb[c] = feed[j][c][length - 1];
        }
    }
    for (int k = 0; k < length; ++k)
        for (int j = 0; j < C; ++j)
            springs[j]->highpass.process (runs[j].lanes<N>().at (k));
}

// Lists the steps the cascade takes and zeroes the rest. With M = 4, phase 1 and 8 steps it picks
// steps 3 and 7, so T = 2, and phase ends at 1 again.
template <int N>
void ChirpLowDSOld::runPick (Run& run) noexcept
{
    // The cascade on every M-th step, the others 0.
    auto& v = run.v;
    phase &= M - 1;
    int T = 0;
    for (int k = 0; k < run.length; ++k)
    {
        if (phase == 0)
            run.steps[T++] = k;
        else
            for (int c = 0; c < N; ++c)
                v[c][k] = 0.0;
        phase = (phase + 1) & (M - 1);
    }
    run.T = T;
}

template <int N>
void ChirpLowDSOld::runFront (LaneBlock<N> x, Run& run) noexcept
{
    ChirpLowDSOld* one[1] = { this };
    runFeeds<N, 1> (one, &x, &run);
    run.lanes<N>().through (decimation);
    runPick<N> (run);
}

// Runs stages from up to but not including to over the picked steps. counter is left alone so that
// several calls can cover one run in parts; the caller adds T after the last of them.
template <int N>
void ChirpLowDSOld::runStages (Run& run, int from, int to) noexcept
{
    const int T = run.T;
    if (T <= 0 || from >= to)
        return;
    // Both lanes of a stereo run packed in one value (one spring, one
    // coefficient, one stage count), each lane computed as alone.
    using L = std::conditional_t<N == 2, StereoLanes, double>;
    // cur is the slot of the run's last step, prev the slot written before its first. With counter
    // = 6 and T = 3 the steps are 6, 7 and 8, so cur is 0 and prev is 1.
    const int cur = (int) ((counter + (unsigned) T - 1) & 1u), prev = (int) (counter & 1u) ^ 1;
    L row[maxRun];
    for (int t = 0; t < T; ++t)
    {
        double lanes[N];
        for (int c = 0; c < N; ++c)
            lanes[c] = run.v[c][run.steps[t]];
        row[t] = Pack<L>::of (lanes);
    }
    std::array<Node, maxStages>* chains[N];
    for (int c = 0; c < N; ++c)
        chains[c] = &nodes[(size_t) c];
    stagesPacked (chains, from, to, row, T, LaneMath::splat<L> (a), cur, prev);
    for (int t = 0; t < T; ++t)
    {
        double lanes[N];
        Pack<L>::to (row[t], lanes);
        for (int c = 0; c < N; ++c)
            run.v[c][run.steps[t]] = lanes[c];
    }
}

template <int N>
void ChirpLowDSOld::runBack (LaneBlock<N> x, Run& run) noexcept
{
    run.lanes<N>().through (interpolation);
    runStore (x, run);
}

// Stores the output in the ring only now, after runFeeds has done its reads, and moves w from the
// run's start past its end.
template <int N>
void ChirpLowDSOld::runStore (LaneBlock<N> x, Run& run) noexcept
{
    const int length = x.length;
    const int mask = ringSize - 1;
    for (int c = 0; c < N; ++c)
    {
        double* ring = rings.data() + (size_t) (c * ringSize);
        for (int k = 0; k < length; ++k)
        {
            x.v[c][k] = run.v[c][k];
            ring[(run.start + k) & mask] = run.v[c][k];
        }
    }
    w = (run.start + length) & mask;
}

// A block above runLimit() goes through process one sample at a time, where each result is in the
// ring before the next feedback is read.
template <int N>
void ChirpLowDSOld::processRun (LaneBlock<N> x) noexcept
{
    const int length = x.length;
    if (length > runLimit())
    {
        for (int k = 0; k < length; ++k)
            process (x.at (k));
        return;
    }
    Run run;
    runFront (x, run);
    // A run shorter than M may contain no cascade step; counter then stays, and the zeros still
    // pass through the interpolation filter.
    if (run.T > 0)
    {
        runStages<N> (run, 0, stages);
        counter += (unsigned) run.T;
    }
    runBack (x, run);
}

#if FDEK_REVERB_QUADS
// Packs two stereo springs into one value, p in lanes 0 and 1 and q in lanes 2 and 3. It takes T,
// the steps and the slots from p's side alone, so both springs must agree on them, as
// processRunPair checks.
void ChirpLowDSOld::runCommonQuad (ChirpLowDSOld& p, Run& a, ChirpLowDSOld& q, Run& b, int stages) noexcept
{
    using Quad = QuadLanes::Vector;
    const int T = a.T;
    const int cur = (int) ((p.counter + (unsigned) T - 1) & 1u), prev = (int) (p.counter & 1u) ^ 1;
    Quad row[maxRun];
    for (int t = 0; t < T; ++t)
    {
        const int k = a.steps[t];
        row[t] = Quad { a.v[0][k], a.v[1][k], b.v[0][k], b.v[1][k] };
    }
    std::array<Node, maxStages>* chains[4] = { &p.nodes[0], &p.nodes[1], &q.nodes[0], &q.nodes[1] };
    stagesPacked (chains, 0, stages, row, T, Quad { p.a, p.a, q.a, q.a }, cur, prev);
    for (int t = 0; t < T; ++t)
    {
        const int k = a.steps[t];
        a.v[0][k] = row[t][0];
        a.v[1][k] = row[t][1];
        b.v[0][k] = row[t][2];
        b.v[1][k] = row[t][3];
    }
}
#endif

// The one-lane counterpart of runCommonQuad: left carries spring p and right spring q, each with
// its own coefficient.
void ChirpLowDSOld::runCommonPair (ChirpLowDSOld& p, Run& a, ChirpLowDSOld& q, Run& b, int stages) noexcept
{
    const int T = a.T;
    const int cur = (int) ((p.counter + (unsigned) T - 1) & 1u), prev = (int) (p.counter & 1u) ^ 1;
    StereoLanes row[maxRun];
    for (int t = 0; t < T; ++t)
    {
        const int k = a.steps[t];
        row[t] = StereoLanes::of (a.v[0][k], b.v[0][k]);
    }
    std::array<Node, maxStages>* chains[2] = { &p.nodes[0], &q.nodes[0] };
    stagesPacked (chains, 0, stages, row, T, StereoLanes::of (p.a, q.a), cur, prev);
    for (int t = 0; t < T; ++t)
    {
        const int k = a.steps[t];
        a.v[0][k] = row[t].left();
        b.v[0][k] = row[t].right();
    }
}

template <int N>
void ChirpLowDSOld::processRunPair (ChirpLowDSOld& p, LaneBlock<N> x, ChirpLowDSOld& q, LaneBlock<N> y) noexcept
{
    const int length = x.length;
    // Side by side only where both springs take the cascade on the same
    // steps and keep the same node slots.
    const bool together = (N == 1 || FDEK_REVERB_QUADS) && length == y.length && length <= p.runLimit()
                          && length <= q.runLimit() && p.M == q.M && (p.phase & (p.M - 1)) == (q.phase & (q.M - 1))
                          && ((p.counter ^ q.counter) & 1u) == 0;
    if (! together)
    {
        p.processRun (x);
        q.processRun (y);
        return;
    }
    // Both springs' stages of a kind side by side: the line steps and
    // high-passes interleaved, the decimation and interpolation filters as
    // one pair run (four lanes in stereo, two in mono).
    Run runs[2];
    Run& a = runs[0];
    Run& b = runs[1];
    ChirpLowDSOld* two[2] = { &p, &q };
    const LaneBlock<N> xy[2] = { x, y };
    runFeeds<N, 2> (two, xy, runs);
    ChirpDownSampleFilterOld::Base::processRunPair (p.decimation, a.lanes<N>(), q.decimation, b.lanes<N>());
    p.runPick<N> (a);
    q.runPick<N> (b);
    if (a.T > 0)
    {
        // The springs may differ in length: with 50 and 55 stages, 50 run together and q runs its
        // last 5 alone. For the spring with no stages left, runStages returns at once.
        const int common = std::min (p.stages, q.stages);
        if constexpr (N == 1)
            runCommonPair (p, a, q, b, common);
#if FDEK_REVERB_QUADS
        else
            runCommonQuad (p, a, q, b, common);
#endif
        p.runStages<N> (a, common, p.stages);
        q.runStages<N> (b, common, q.stages);
        // The counters move only after the leftover stages, which still derive their slots from
        // the old values.
        p.counter += (unsigned) a.T;
        q.counter += (unsigned) b.T;
    }
    ChirpDownSampleFilterOld::Base::processRunPair (p.interpolation, a.lanes<N>(), q.interpolation, b.lanes<N>());
    p.runStore (x, a);
    q.runStore (y, b);
}

template void ChirpLowDSOld::process<1> (Lanes<1>) noexcept;
template void ChirpLowDSOld::process<2> (Lanes<2>) noexcept;
template void ChirpLowDSOld::processRun<1> (LaneBlock<1>) noexcept;
template void ChirpLowDSOld::processRun<2> (LaneBlock<2>) noexcept;
template void ChirpLowDSOld::processRunPair<1> (ChirpLowDSOld&, LaneBlock<1>, ChirpLowDSOld&, LaneBlock<1>) noexcept;
template void ChirpLowDSOld::processRunPair<2> (ChirpLowDSOld&, LaneBlock<2>, ChirpLowDSOld&, LaneBlock<2>) noexcept;

//==============================================================================
namespace
{
    struct SpringRow
    {
        float stages, coefficient, feedback, time, rippleFactor, echoGain, rippleGain;
    };
    // A left, A right, B left, B right.
    constexpr SpringRow springRows[4] = {
        { 50.0f, 0.7f, -0.71354f, 0.06f, 0.5f, 0.096875f, 0.081249f },
        { 49.0f, 0.75f, -0.69354f, 0.065f, 0.45f, 0.097875f, 0.082249f },
        { 55.0f, 0.7f, -0.71354f, 0.0677f, 0.5f, 0.090625f, 0.095833f },
        { 54.0f, 0.75f, -0.69354f, 0.0727f, 0.45f, 0.091625f, 0.096833f },
    };
    // Level of the second, later input tap, which feeds the B springs; the first tap goes to the A
    // springs unscaled.
    constexpr float tapGain2 = 0.927083f;
}

CinnabrixSpring::CinnabrixSpring()
{
    // Left and right history share one vector, the right one starting at inputRingSize.
    inputRings.assign ((size_t) inputRingSize * 2, 0.0);
}

// Sets the rate of each block first, then everything derived from it: spring frequency, table
// rows, noise depths and tap delays. The setters empty the springs' lines, so a call also ends the
// sounding tail there.
void CinnabrixSpring::setSampleRate (float fs)
{
    FxModuleBase::setSampleRate (fs);
    wetRamp.setSampleRate (fs);
    dryRamp.setSampleRate (fs);
    // Table order: A left, B left, A right, B right.
    for (int s : { (int) aLeft, (int) bLeft, (int) aRight, (int) bRight })
        springs[s].setSampleRate (fs);
    equaliser.setSampleRate (fs);
    equaliser.update();
    lowpass.setSampleRate (fs);

    for (auto& s : springs)
        s.setFrequency (5500.0f);
    equaliser.setFrequency (5500.0f);
    equaliser.update();

    // These are the limits that choose M in ChirpLowDSOld. At 44100 Hz band is 1, which gives a
    // noise depth of 4 for the A springs and 5 for the B springs.
    const int band = fs < 34050.0f ? 0 : fs < 68000.0f ? 1
                                     : fs < 136000.0f  ? 2
                                                       : 3;
    constexpr int depthsA[4] = { 2, 4, 8, 16 }, depthsB[4] = { 3, 5, 10, 20 };
    const int depthA = depthsA[band], depthB = depthsB[band];
    // Translates the row order of springRows into spring indices; rows 0 and 1 are the A springs,
    // hence the test k < 2 below.
    const int order[4] = { aLeft, aRight, bLeft, bRight };
    // Each spring takes its row in the setters' order (the delay line is
    // derived again after each); the springs share nothing, so one pass
    // per spring sets the same state as one pass per setter.
    for (int k = 0; k < 4; ++k)
    {
        ChirpLowDSOld& spring = springs[order[k]];
        const auto& row = springRows[k];
        spring.setNumStages (row.stages);
        spring.setCoefficient (row.coefficient);
        spring.setFeedbackGain (row.feedback);
        spring.setDelayTime (row.time);
        // setRippleFactor follows and derives the line again, so the limit on L takes this noise
        // depth into account.
        spring.setNoiseDepth (k < 2 ? depthA : depthB);
        spring.setRippleFactor (row.rippleFactor);
        spring.setEchoGain (row.echoGain);
        spring.setRippleGain (row.rippleGain);
    }

    // At 44100 Hz the taps lie 1580 and 1867 samples back. The ring is sized from the second
    // because it is the longer.
    tapDelays[0] = (int) (fs * 0.035833f);
    tapDelays[1] = (int) (fs * 0.042343f);
    const int size = ChirpDelayLine::ringSizeFor (tapDelays[1] + 1);
    if (size != inputRingSize)
    {
        inputRingSize = size;
        inputRings.assign ((size_t) inputRingSize * 2, 0.0);
        w = 0;
    }

    equaliser.setSecondParameter (10.0f);
    equaliser.update();
    equaliser.setThirdParameter (2250.0f);
    equaliser.update();
}

// Empties the audio history alone; the level ramps are reset separately in initialise.
void CinnabrixSpring::clearState()
{
    std::fill (inputRings.begin(), inputRings.end(), 0.0);
    w = 0;
    for (auto& s : springs)
        s.clearState();
    equaliser.clearState();
    lowpass.clearState();
}

void CinnabrixSpring::initialise()
{
    wetRamp.resetRamp();
    dryRamp.resetRamp();
}

// Takes the smallest limit among the springs in use, so that none falls back to single steps for
// lack of room. The floor of 1 keeps the callers' loops advancing.
int CinnabrixSpring::runLength (std::initializer_list<int> used) const noexcept
{
    int n = ChirpLowDSOld::maxRun;
    for (int s : used)
        n = std::min (n, springs[s].runLimit());
    return std::max (n, 1);
}

// In runs: the input taps of a run, each spring over the run, then the
// equaliser and low-pass over it (every stage per sample as before).
void CinnabrixSpring::processMono (float* x, int numSamples)
{
    const int mask = inputRingSize - 1;
    double* ring = inputRings.data();
    const int length = runLength ({ aLeft, bLeft });
    double t1[maxRun], t2[maxRun];
    for (int start = 0; start < numSamples; start += length)
    {
        const int n = std::min (length, numSamples - start);
        float* io = x + start;
        // The whole run enters the ring before the taps are read, so a tap shorter than the run
        // would still find its samples.
        for (int k = 0; k < n; ++k)
            ring[(w + k) & mask] = (double) io[k];
        for (int k = 0; k < n; ++k)
        {
            t1[k] = ring[(w + k - tapDelays[0]) & mask];
            t2[k] = (double) tapGain2 * ring[(w + k - tapDelays[1]) & mask];
        }
        // Both springs work in place: t1 and t2 go in as input taps and come back as spring
        // outputs.
        ChirpLowDSOld::processRunPair (springs[aLeft], LaneBlock<1> { { t1 }, n }, springs[bLeft], LaneBlock<1> { { t2 }, n });
        for (int k = 0; k < n; ++k)
            t1[k] = (t1[k] + t2[k]) * 0.5;
        const LaneBlock<1> wet { { t1 }, n };
        wet.through (equaliser);
        wet.through (lowpass);
        for (int k = 0; k < n; ++k)
        {
            wetRamp.processSample (t1[k]);
            // The dry sample is read before io[k] is overwritten with the mix.
            double dry = (double) io[k];
            dryRamp.processSample (dry);
            io[k] = (float) (t1[k] + dry);
        }
        w = (w + n) & mask;
    }
}

void CinnabrixSpring::processStereo (float* left, float* right, int numSamples)
{
    // Read once per call, so the choice of springs and the run length stay consistent through the
    // block.
    const bool separate = stereoOn.load (std::memory_order_relaxed);
    const int mask = inputRingSize - 1;
    double* ringL = inputRings.data();
    double* ringR = ringL + inputRingSize;
    // Separate stereo uses four springs with one lane each; otherwise the two left springs carry
    // both channels as lanes, and only their limits count.
    const int length = separate ? runLength ({ aLeft, aRight, bLeft, bRight }) : runLength ({ aLeft, bLeft });
    double l1[maxRun], l2[maxRun], r1[maxRun], r2[maxRun];
    for (int start = 0; start < numSamples; start += length)
    {
        const int n = std::min (length, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < n; ++k)
        {
            ringL[(w + k) & mask] = (double) l[k];
            ringR[(w + k) & mask] = (double) r[k];
        }
        for (int k = 0; k < n; ++k)
        {
            const int i1 = (w + k - tapDelays[0]) & mask, i2 = (w + k - tapDelays[1]) & mask;
            l1[k] = ringL[i1];
            l2[k] = (double) tapGain2 * ringL[i2];
            r1[k] = ringR[i1];
            r2[k] = (double) tapGain2 * ringR[i2];
        }
        if (separate)
        {
            // The right channel gets its own springs, whose rows differ from the left ones in
            // stage count, coefficient and time, so equal inputs still come out different.
            ChirpLowDSOld::processRunPair (springs[aLeft], LaneBlock<1> { { l1 }, n }, springs[bLeft], LaneBlock<1> { { l2 }, n });
            ChirpLowDSOld::processRunPair (springs[aRight], LaneBlock<1> { { r1 }, n }, springs[bRight], LaneBlock<1> { { r2 }, n });
        }
        else
        {
            // Both channels pass through the same two springs with a shared random draw, so
            // identical channels can stay identical.
            ChirpLowDSOld::processRunPair (springs[aLeft], LaneBlock<2> { { l1, r1 }, n }, springs[bLeft], LaneBlock<2> { { l2, r2 }, n });
        }
        for (int k = 0; k < n; ++k)
        {
            l1[k] = (l1[k] + l2[k]) * 0.5;
            r1[k] = (r1[k] + r2[k]) * 0.5;
        }
        const LaneBlock<2> wet { { l1, r1 }, n };
        wet.through (equaliser);
        wet.through (lowpass);
        for (int k = 0; k < n; ++k)
        {
            wetRamp.processStereoSample (l1[k], r1[k]);
            double dryL = (double) l[k], dryR = (double) r[k];
            dryRamp.processStereoSample (dryL, dryR);
            l[k] = (float) (l1[k] + dryL);
            r[k] = (float) (r1[k] + dryR);
        }
        // The position moves after the run, since the writes and tap reads above all count from
        // its start.
        w = (w + n) & mask;
    }
}

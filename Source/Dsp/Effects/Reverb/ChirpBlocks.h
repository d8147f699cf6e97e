#pragma once

// The dispersion of a spring or a plate: a long cascade of identical first-
// order all-passes (a + z^-1) / (1 + a z^-1). Each section delays frequency
// w by (1 - a^2) / (1 + 2 a cos w + a^2) samples, so the cascade turns an
// impulse into a chirp (a > 0: lows arrive last; a < 0: highs last).
//
//   ChirpCascade<Max>     up to Max sections sharing their states: section
//                         k's output is section k+1's input, so N sections
//                         need N + 1 node values per step, not 2N. Each node
//                         keeps this step's and the previous step's value in
//                         a pair selected by the step's parity, so nothing is
//                         copied per step. ChirpHighDS (100), ChirpLowDS (110).
//                         Owners that know a run of inputs ahead step the
//                         run at once (processRun, processRunPair): the
//                         stages advance along the run's diagonal
//                         (DiagonalRun.h), same values, a fraction of the
//                         time; runDecimatedChirps does the owners'
//                         every-K-th-sample branch over a run.
//   ChirpFractionalDelay  D whole samples and one first-order all-pass, set
//                         by matchChirpDelay so that its group delay at one
//                         frequency equals a cascade's: the band that skips
//                         the cascade lines up with the chirped band at the
//                         crossover.
//
// The owners run the cascades at a reduced rate (every K-th sample) between
// anti-aliasing and interpolation low-passes, which stretches the chirp by K.

// First: it turns off a note the four-lane runs draw in the steps below (QuadLanes.h).
#include "Dsp/Effects/Reverb/QuadLanes.h"

#include "Dsp/Blocks/DiagonalRun.h"
#include "Dsp/Effects/Reverb/PackedRuns.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/StereoLanes.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <array>
#include <type_traits>

template <int MaxStages>
class ChirpCascade : public ModuleBase
{
public:
    static constexpr int maxStages = MaxStages;

    ChirpCascade() noexcept
    {
        ChirpCascade::clearState();
        ChirpCascade::initialise();
    }

    // Truncated, limited to 1..MaxStages.
    void setNumStages (float n) noexcept
    {
        const int whole = n < (float) MaxStages ? (int) n : MaxStages;
        stages = whole > 1 ? whole : 1;
    }
    int getNumStages() const noexcept { return stages; }
    void setCoefficient (float c) noexcept { a = (double) c; }
    double getCoefficient() const noexcept { return a; }

    void clearState() override
    {
        nodes = {};
        counter = 0;
    }

    void initialise() override
    {
        stages = MaxStages < 100 ? MaxStages : 100;
        a = 0.6;
    }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        ChirpCascade* one[1] = { this };
        Lanes<N> lanes[1] = { x };
        step<N, 1> (one, lanes);
    }

    // Two cascades of one owner stepped together (a spring's two springs):
    // the same as p.process (x) then q.process (y), in about the time of one.
    template <int N>
    static void processPair (ChirpCascade& p, Lanes<N> x, ChirpCascade& q, Lanes<N> y) noexcept
    {
        ChirpCascade* two[2] = { &p, &q };
        Lanes<N> lanes[2] = { x, y };
        step<N, 2> (two, lanes);
    }

    // A stereo chain's two lanes as one packed value, a mono chain's one.
    template <int N>
    using LaneType = std::conditional_t<N == 2, StereoLanes, double>;

    // The longest run processRunPair takes.
    static constexpr int maxRun = 128;

    // x.length steps of two cascades (p over x's lanes, q over y's; both runs
    // as long, at most maxRun): exactly what as many processPair calls give.
    // Stepwise, a step's recursion crosses every stage before the next step
    // can start; over a run, stage s of step t and stage s + 1 of step t - 1
    // are independent, so a group of stages advances along that diagonal and
    // their recursions overlap.
    template <int N>
    static void processRunPair (ChirpCascade& p, LaneBlock<N> x, ChirpCascade& q, LaneBlock<N> y) noexcept
    {
        ChirpCascade* two[2] = { &p, &q };
        const LaneBlock<N> lanes[2] = { x, y };
        if (p.stages == q.stages)
        {
            if constexpr (N == 1)
            {
                runPacked<MonoPairPacking> (two, lanes);
                return;
            }
#if FDEK_REVERB_QUADS
            if constexpr (N == 2)
            {
                runQuad (two, lanes);
                return;
            }
#endif
        }
        runAll<N, 2> (two, lanes);
    }

    // x.length steps of one cascade (at most maxRun): as many process calls.
    template <int N>
    void processRun (LaneBlock<N> x) noexcept
    {
        ChirpCascade* one[1] = { this };
        runAll<N, 1> (one, &x);
    }

    // A stereo pass's stages a lane group: two groups of six hold twelve
    // values' states and last inputs, which with the coefficient and the
    // incoming value about fill sixteen AVX registers.
    static constexpr int skewedGroup = 6;
    // The shortest run processRunSkewed takes in four lanes (a pass's stages):
    // every lane group's diagonal must have begun before the run's last step.
    template <int N>
    static constexpr int skewedSpan = N == 2 ? 2 * skewedGroup : 16;

    // As processRun, with the stages in groups skewed along the run so that
    // four of them share the four lanes of one value: a stereo chain's two
    // lanes for stages s .. s + 5 and for s + 6 .. s + 11, a mono chain's
    // one lane for four groups of four. Group q + 1 takes group q's outputs a
    // step late, so each lane does its stage's steps in order with the same
    // arithmetic: the same values as processRun. Shorter runs take processRun.
    template <int N>
    void processRunSkewed (LaneBlock<N> x) noexcept
    {
#if FDEK_REVERB_QUADS
        if (x.length >= skewedSpan<N>)
        {
            if constexpr (N == 2)
                runSkewedStereo (*this, x);
            else
                runSkewedMono (*this, x);
            return;
        }
#endif
        processRun (x);
    }

    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

private:
    // Stages advanced together along a run's diagonal: enough independent
    // recursions to cover an add-multiply-add chain's latency.
    static constexpr int diagonal = 4;

    // A step's values of C cascades side by side.
    template <int N, int C>
    struct RunValues
    {
        LaneType<N> v[C];
    };

    // A run of C cascades (the same length for all): node 0 over the run,
    // the stages they share along the diagonal, each one's remaining
    // stages, the last node.
    template <int N, int C>
    static void runAll (ChirpCascade* const* k, const LaneBlock<N>* io) noexcept
    {
        using L = LaneType<N>;
        const int T = io[0].length;
        if (T <= 0)
            return;
        // The last stage's values so far: [0] before the run, [t + 1] step t's.
        RunValues<N, C> rows[maxRun + 1];
        L a[C];
        int prev[C], last[C];
        int common = maxStages;
        for (int j = 0; j < C; ++j)
        {
            a[j] = LaneMath::splat<L> (k[j]->a);
            prev[j] = (int) (k[j]->counter & 1) ^ 1;                  // the slots step 0 reads
            last[j] = (int) ((k[j]->counter + (unsigned) T - 1) & 1); // the slots the last step writes
            common = std::min (common, k[j]->stages);
            L n = LaneMath::load<L> (k[j]->nodes[0][(size_t) prev[j]]);
            rows[0].v[j] = n;
            for (int t = 0; t < T; ++t)
            {
                n = readAt (io[j], t) - a[j] * n;
                rows[t + 1].v[j] = n;
            }
            putLastTwo (k[j]->nodes[0], last[j], n, rows[T - 1].v[j], T);
        }
        // One cascade alone needs a longer diagonal for as many recursions in flight.
        constexpr int G = C == 1 ? 2 * diagonal : diagonal;
        int s = 1;
        for (; s + G <= common; s += G)
            runStages<N, G, C> (k, rows, a, s, T, prev, last);
        for (; s < common; ++s)
            runStages<N, 1, C> (k, rows, a, s, T, prev, last);
        for (int j = 0; j < C; ++j)
        {
            ChirpCascade& c = *k[j];
            if (common < c.stages)
            {
                // This one's stages beyond the other's, alone.
                RunValues<N, 1> own[maxRun + 1];
                for (int t = 0; t <= T; ++t)
                    own[t].v[0] = rows[t].v[j];
                for (int r = common; r < c.stages; ++r)
                    runStages<N, 1, 1> (k + j, own, a + j, r, T, prev + j, last + j);
                for (int t = 0; t <= T; ++t)
                    rows[t].v[j] = own[t].v[0];
            }
            L out {}, before {};
            for (int t = 0; t < T; ++t)
            {
                before = out;
                out = a[j] * rows[t + 1].v[j] + rows[t].v[j];
                writeAt (io[j], t, out);
            }
            putLastTwo (c.nodes[(size_t) c.stages], last[j], out, before, T);
            c.counter += (unsigned) T;
        }
    }

    // Stages s0 .. s0 + G - 1 of C cascades over a run, along the diagonal.
    // rows: stage s0 - 1's values on entry, stage s0 + G - 1's on return.
    template <int N, int G, int C>
    static void runStages (ChirpCascade* const* k, RunValues<N, C>* rows, const LaneType<N>* a, int s0, int T, const int* prev,
                           const int* last) noexcept
    {
        using L = LaneType<N>;
        // Per stage and cascade: its last output (state), the one before, its last input.
        L state[G][C], older[G][C], input[G][C];
        for (int j = 0; j < C; ++j)
        {
            for (int g = 0; g < G; ++g)
                state[g][j] = LaneMath::load<L> (k[j]->nodes[(size_t) (s0 + g)][(size_t) prev[j]]);
            input[0][j] = rows[0].v[j];
            for (int g = 1; g < G; ++g)
                input[g][j] = state[g - 1][j];
            rows[0].v[j] = state[G - 1][j];
        }
        diagonalRun<G> (rows + 1, T,
                        [&] (int g, const RunValues<N, C>& in) {
                            RunValues<N, C> out;
                            FDEK_UNROLL
                            for (int j = 0; j < C; ++j)
                            {
                                out.v[j] = a[j] * (in.v[j] - state[g][j]) + input[g][j];
                                input[g][j] = in.v[j];
                                older[g][j] = state[g][j];
                                state[g][j] = out.v[j];
                            }
                            return out;
                        });
        for (int j = 0; j < C; ++j)
            for (int g = 0; g < G; ++g)
                putLastTwo (k[j]->nodes[(size_t) (s0 + g)], last[j], state[g][j], older[g][j], T);
    }

    // How a packed run holds two cascades' lanes in one value: the value
    // type, a node's two cascades' slots in and out (a step's inputs and
    // outputs go through PackedRuns.h).
    //   MonoPairPacking   two mono cascades (the left lanes of their nodes)
    //                     as one StereoLanes
    //   QuadPacking       two stereo cascades as one four-lane value
    struct MonoPairPacking
    {
        using Value = StereoLanes;
        using Run = LaneBlock<1>;
        static Value coefficients (const ChirpCascade* const* k) noexcept { return StereoLanes::of (k[0]->a, k[1]->a); }
        static FDEK_FILTER_INLINE void load (Value& v, const std::array<StereoLanes, 2>& p0, const std::array<StereoLanes, 2>& p1,
                                             const int* slot) noexcept
        {
            v = StereoLanes::of (p0[(size_t) slot[0]].left(), p1[(size_t) slot[1]].left());
        }
        static FDEK_FILTER_INLINE void putLastTwo (ChirpCascade* const* k, int node, const int* last, const Value& value,
                                                   const Value& before, int T) noexcept
        {
            ChirpCascade::putLastTwo (k[0]->nodes[(size_t) node], last[0], value.left(), before.left(), T);
            ChirpCascade::putLastTwo (k[1]->nodes[(size_t) node], last[1], value.right(), before.right(), T);
        }
    };

#if FDEK_REVERB_QUADS
    using Quad = QuadLanes::Vector;

    struct QuadPacking
    {
        using Value = Quad;
        using Run = LaneBlock<2>;
        static Value coefficients (const ChirpCascade* const* k) noexcept { return Quad { k[0]->a, k[0]->a, k[1]->a, k[1]->a }; }
        static FDEK_FILTER_INLINE void load (Value& q, const std::array<StereoLanes, 2>& p0, const std::array<StereoLanes, 2>& p1,
                                             const int* slot) noexcept
        {
            const StereoLanes& l = p0[(size_t) slot[0]];
            const StereoLanes& r = p1[(size_t) slot[1]];
            q = Quad { l.left(), l.right(), r.left(), r.right() };
        }
        static FDEK_FILTER_INLINE void putLastTwo (ChirpCascade* const* k, int node, const int* last, const Value& value,
                                                   const Value& before, int T) noexcept
        {
            ChirpCascade::putLastTwo (k[0]->nodes[(size_t) node], last[0], StereoLanes::of (value[0], value[1]),
                                      StereoLanes::of (before[0], before[1]), T);
            ChirpCascade::putLastTwo (k[1]->nodes[(size_t) node], last[1], StereoLanes::of (value[2], value[3]),
                                      StereoLanes::of (before[2], before[3]), T);
        }
    };

    // The stereo pair's packed run, compiled for AVX2 too.
    FDEK_REVERB_CLONES static void runQuad (ChirpCascade* const* k, const LaneBlock<2>* io) noexcept { runPacked<QuadPacking> (k, io); }
#endif

    // runAll<N, 2> for two cascades of one length, with their lanes as one
    // packed value (Packing above): lane for lane the same arithmetic. One
    // value a stage has fewer chains in flight than runAll's, so the
    // diagonal is twice as long.
    template <class Packing>
    static FDEK_FILTER_INLINE void runPacked (ChirpCascade* const* k, const typename Packing::Run* io) noexcept
    {
        using V = typename Packing::Value;
        const int T = io[0].length;
        if (T <= 0)
            return;
        V rows[maxRun + 1];
        const V a = Packing::coefficients (k);
        int prev[2], last[2];
        for (int j = 0; j < 2; ++j)
        {
            prev[j] = (int) (k[j]->counter & 1) ^ 1;
            last[j] = (int) ((k[j]->counter + (unsigned) T - 1) & 1);
        }
        V n;
        Packing::load (n, k[0]->nodes[0], k[1]->nodes[0], prev);
        rows[0] = n;
        for (int t = 0; t < T; ++t)
        {
            n = PackedRuns::read (io, t) - a * n;
            rows[t + 1] = n;
        }
        Packing::putLastTwo (k, 0, last, n, rows[T - 1], T);
        const int stages = k[0]->stages;
        int s = 1;
        for (; s + 2 * diagonal <= stages; s += 2 * diagonal)
            runStagesPacked<Packing, 2 * diagonal> (k, rows, a, s, T, prev, last);
        for (; s + diagonal <= stages; s += diagonal)
            runStagesPacked<Packing, diagonal> (k, rows, a, s, T, prev, last);
        for (; s < stages; ++s)
            runStagesPacked<Packing, 1> (k, rows, a, s, T, prev, last);
        V out {}, before {};
        for (int t = 0; t < T; ++t)
        {
            before = out;
            out = a * rows[t + 1] + rows[t];
            PackedRuns::write (io, t, out);
        }
        Packing::putLastTwo (k, stages, last, out, before, T);
        k[0]->counter += (unsigned) T;
        k[1]->counter += (unsigned) T;
    }

    // runStages for runPacked. The diagonal leaves out the last step, so that
    // the stages' values before it (the nodes' other slots) come from where
    // they stand instead of being carried through every step; the last step
    // then runs down the stages.
    template <class Packing, int G>
    static FDEK_FILTER_INLINE void runStagesPacked (ChirpCascade* const* k, typename Packing::Value* rows, const typename Packing::Value& a,
                                                    int s0, int T, const int* prev, const int* last) noexcept
    {
        using V = typename Packing::Value;
        V state[G], input[G];
        for (int g = 0; g < G; ++g)
            Packing::load (state[g], k[0]->nodes[(size_t) (s0 + g)], k[1]->nodes[(size_t) (s0 + g)], prev);
        input[0] = rows[0];
        for (int g = 1; g < G; ++g)
            input[g] = state[g - 1];
        rows[0] = state[G - 1];
        diagonalRun<G> (rows + 1, T - 1, [&] (int g, const V& in) {
            const V out = a * (in - state[g]) + input[g];
            input[g] = in;
            state[g] = out;
            return out;
        });
        V v = rows[T];
        for (int g = 0; g < G; ++g)
        {
            const V out = a * (v - state[g]) + input[g];
            input[g] = v;
            Packing::putLastTwo (k, s0 + g, last, out, state[g], T);
            state[g] = out;
            v = out;
        }
        rows[T] = v;
    }

#if FDEK_REVERB_QUADS
    FDEK_REVERB_CLONES static void runSkewedStereo (ChirpCascade& c, LaneBlock<2> io) noexcept
    {
        runSkewed<2, skewedGroup> (c, io);
    }
    FDEK_REVERB_CLONES static void runSkewedMono (ChirpCascade& c, LaneBlock<1> io) noexcept { runSkewed<1, diagonal> (c, io); }

    // processRunSkewed's run (T >= 4 / N x G): node 0, the skewed passes of
    // 4 / N x G stages, the stages left over along the diagonal, the last node.
    template <int N, int G>
    static FDEK_FILTER_INLINE void runSkewed (ChirpCascade& c, const LaneBlock<N>& io) noexcept
    {
        using L = LaneType<N>;
        constexpr int span = 4 / N * G;
        static_assert (span == skewedSpan<N>, "the shortest run is the span of a pass");
        const int T = io.length;
        RunValues<N, 1> rows[maxRun + 1];
        const L a = LaneMath::splat<L> (c.a);
        const Quad aq = { c.a, c.a, c.a, c.a };
        int prev = (int) (c.counter & 1) ^ 1;
        int last = (int) ((c.counter + (unsigned) T - 1) & 1);
        L n = LaneMath::load<L> (c.nodes[0][(size_t) prev]);
        rows[0].v[0] = n;
        for (int t = 0; t < T; ++t)
        {
            n = readAt (io, t) - a * n;
            rows[t + 1].v[0] = n;
        }
        putLastTwo (c.nodes[0], last, n, rows[T - 1].v[0], T);
        ChirpCascade* one[1] = { &c };
        int s = 1;
        for (; s + span <= c.stages; s += span)
            runSkewedStages<N, G> (c, rows, aq, s, T, prev, last);
        for (; s + diagonal <= c.stages; s += diagonal)
            runStages<N, diagonal, 1> (one, rows, &a, s, T, &prev, &last);
        // The last few along one diagonal: alone, each would be a recursion
        // as long as the run.
        switch (c.stages - s)
        {
            case 3: runStages<N, 3, 1> (one, rows, &a, s, T, &prev, &last); break;
            case 2: runStages<N, 2, 1> (one, rows, &a, s, T, &prev, &last); break;
            case 1: runStages<N, 1, 1> (one, rows, &a, s, T, &prev, &last); break;
            default: break;
        }
        L out {}, before {};
        for (int t = 0; t < T; ++t)
        {
            before = out;
            out = a * rows[t + 1].v[0] + rows[t].v[0];
            writeAt (io, t, out);
        }
        putLastTwo (c.nodes[(size_t) c.stages], last, out, before, T);
        c.counter += (unsigned) T;
    }

    // Stages s0 .. s0 + 4 / N x G - 1 over a run. Value g holds, in lane
    // group q (N lanes), stage s0 + q G + g, which at iteration i takes step
    // i - q G - g. Group 0 of value 0 takes the rows; group q + 1 of value 0
    // takes group q of value G - 1, as stage s0 + q G + G - 1 left it the
    // iteration before. Until every lane has begun and once the first have
    // ended, a lane outside its steps keeps its values.
    template <int N, int G>
    static FDEK_FILTER_INLINE void runSkewedStages (ChirpCascade& c, RunValues<N, 1>* rows, const Quad& a, int s0, int T, int prev,
                                                    int last) noexcept
    {
        using Mask = decltype (Quad {} < Quad {});
        constexpr int span = 4 / N * G;
        auto node = [&] (int stage, int lane) {
            const StereoLanes& v = c.nodes[(size_t) stage][(size_t) prev];
            return lane == 0 ? v.left() : v.right();
        };
        auto laneOf = [] (const LaneType<N>& v, int lane) {
            if constexpr (N == 2)
                return lane == 0 ? v.left() : v.right();
            else
                return v;
        };
        // Per stage: its last output (state), the one before, its last input.
        Quad state[G], older[G], input[G];
        for (int g = 0; g < G; ++g)
            for (int l = 0; l < 4; ++l)
            {
                const int stage = s0 + l / N * G + g;
                state[g][l] = node (stage, l % N);
                // The rows hold the stage before the pass's value: an earlier
                // pass has stored this run's in its node.
                if (stage == s0)
                    input[g][l] = laneOf (rows[0].v[0], l);
                else
                    input[g][l] = node (stage - 1, l % N);
            }
        if constexpr (N == 2)
            rows[0].v[0] = StereoLanes::of (node (s0 + span - 1, 0), node (s0 + span - 1, 1));
        else
            rows[0].v[0] = node (s0 + span - 1, 0);
        // Each lane's first step comes at its group's offset.
        const Quad offset = N == 2 ? Quad { 0.0, 0.0, (double) G, (double) G } : Quad { 0.0, (double) G, 2.0 * G, 3.0 * G };
        const Quad lastStep = offset + (double) (T - 1);
        auto feed = [] (const LaneType<N>& row, const Quad& top) {
            if constexpr (N == 2)
                return Quad { row.left(), row.right(), top[0], top[1] };
            else
                return Quad { row, top[0], top[1], top[2] };
        };
        // ramp: 0 as lanes begin, 1 all lanes on, 2 as lanes end.
        auto iteration = [&] (int i, auto ramp) {
            constexpr int r = decltype (ramp)::value;
            const Quad in0 = feed (rows[r == 2 ? std::min (i + 1, T) : i + 1].v[0], state[G - 1]);
            const Quad at = { (double) i, (double) i, (double) i, (double) i };
            FDEK_UNROLL
            for (int g = G - 1; g >= 0; --g)
            {
                const Quad in = g == 0 ? in0 : state[g - 1];
                const Quad out = a * (in - state[g]) + input[g];
                if constexpr (r == 1)
                {
                    input[g] = in;
                    state[g] = out;
                }
                else
                {
                    Mask on;
                    if constexpr (r == 0)
                        on = at >= offset + (double) g;
                    else
                        on = at <= lastStep + (double) g;
                    if constexpr (r == 2)
                        older[g] = on ? state[g] : older[g];
                    input[g] = on ? in : input[g];
                    state[g] = on ? out : state[g];
                }
            }
            if constexpr (r != 0)
            {
                if constexpr (N == 2)
                    rows[i - span + 2].v[0] = StereoLanes::of (state[G - 1][2], state[G - 1][3]);
                else
                    rows[i - span + 2].v[0] = state[G - 1][3];
            }
        };
        int i = 0;
        for (; i < span - 1; ++i)
            iteration (i, std::integral_constant<int, 0> {});
        for (; i < T - 1; ++i)
            iteration (i, std::integral_constant<int, 1> {});
        for (; i < T + span - 1; ++i)
            iteration (i, std::integral_constant<int, 2> {});
        for (int g = 0; g < G; ++g)
            for (int q = 0; q < 4 / N; ++q)
            {
                const int stage = s0 + q * G + g;
                if constexpr (N == 2)
                    putLastTwo (c.nodes[(size_t) stage], last, StereoLanes::of (state[g][2 * q], state[g][2 * q + 1]),
                                StereoLanes::of (older[g][2 * q], older[g][2 * q + 1]), T);
                else
                    putLastTwo (c.nodes[(size_t) stage], last, state[g][q], older[g][q], T);
            }
    }
#endif

    // A node after a run of T steps: the last step's value in its slot and,
    // for T >= 2, the step before's in the other (a mono step leaves the
    // right lane of its slot, and a stereo step after an odd number of mono
    // ones reads the right lane of the other slot: as stepped).
    template <typename L>
    static void putLastTwo (std::array<StereoLanes, 2>& node, int last, L value, L before, int T) noexcept
    {
        put (node[(size_t) last], value);
        if (T >= 2)
            put (node[(size_t) (last ^ 1)], before);
    }

    static auto readAt (const LaneBlock<2>& x, int t) noexcept { return StereoLanes::of (x.v[0][t], x.v[1][t]); }
    static double readAt (const LaneBlock<1>& x, int t) noexcept { return x.v[0][t]; }
    static void writeAt (const LaneBlock<2>& x, int t, StereoLanes v) noexcept
    {
        x.v[0][t] = v.left();
        x.v[1][t] = v.right();
    }
    static void writeAt (const LaneBlock<1>& x, int t, double v) noexcept { x.v[0][t] = v; }

    // One step of C cascades over N lanes each. Stages outer, the C
    // independent chains inner, so their recursions overlap; a stereo
    // chain's two lanes are one packed value (L = StereoLanes), a mono
    // chain the left lane alone (L = double). Each lane's operations are
    // those of a lone scalar step, in the same order.
    template <int N, int C>
    static void step (ChirpCascade* const* cascades, const Lanes<N>* lanes) noexcept
    {
        using L = std::conditional_t<N == 2, StereoLanes, double>;
        L n[C], a[C];
        int cur[C], prev[C];
        int longest = 0;
        for (int j = 0; j < C; ++j)
        {
            ChirpCascade& k = *cascades[j];
            cur[j] = k.counter & 1;
            prev[j] = cur[j] ^ 1;
            longest = std::max (longest, k.stages);
            a[j] = LaneMath::splat<L> (k.a);
            n[j] = read<N> (lanes[j]) - a[j] * LaneMath::load<L> (k.nodes[0][(size_t) prev[j]]);
            put (k.nodes[0][(size_t) cur[j]], n[j]);
        }
        for (int s = 1; s < longest; ++s)
            for (int j = 0; j < C; ++j)
            {
                ChirpCascade& k = *cascades[j];
                if (s >= k.stages)
                    continue;
                n[j] = a[j] * (n[j] - LaneMath::load<L> (k.nodes[(size_t) s][(size_t) prev[j]])) + LaneMath::load<L> (k.nodes[(size_t) s - 1][(size_t) prev[j]]);
                put (k.nodes[(size_t) s][(size_t) cur[j]], n[j]);
            }
        for (int j = 0; j < C; ++j)
        {
            ChirpCascade& k = *cascades[j];
            const L out = a[j] * n[j] + LaneMath::load<L> (k.nodes[(size_t) k.stages - 1][(size_t) prev[j]]);
            put (k.nodes[(size_t) k.stages][(size_t) cur[j]], out);
            write (lanes[j], out);
            ++k.counter;
        }
    }

    template <int N>
    static auto read (const Lanes<N>& x) noexcept
    {
        if constexpr (N == 2)
            return StereoLanes::of (x[0], x[1]);
        else
            return x[0];
    }
    static void write (const Lanes<2>& x, StereoLanes v) noexcept
    {
        x[0] = v.left();
        x[1] = v.right();
    }
    static void write (const Lanes<1>& x, double v) noexcept { x[0] = v; }

    // A mono step reads (LaneMath::load) and writes the left lane only: the
    // right lane's states stay as the last stereo step left them.
    static void put (StereoLanes& node, StereoLanes v) noexcept { node = v; }
    static void put (StereoLanes& node, double v) noexcept { node = StereoLanes::of (v, node.right()); }

    int stages = 100;
    double a = 0.6;
    // By node, then parity; both channels side by side in each.
    alignas (16) std::array<std::array<StereoLanes, 2>, MaxStages + 1> nodes {};
    unsigned counter = 0;
};

using ChirpHighDS = ChirpCascade<100>;
using ChirpLowDS = ChirpCascade<110>;

// The decimated branch of a chirp over a run: the cascades step on every
// factor-th sample of the run (those where phase, carried from run to run,
// is 0), their outputs times factor (the level the skipped samples took
// away), every other sample 0. C cascades (one, or a pair stepped
// together), lanes[j] cascade j's run, in place; the same as stepping the
// cascades sample by sample.
template <int N, int C, int Max>
void runDecimatedChirps (ChirpCascade<Max>* const* cascades, const LaneBlock<N>* lanes, int& phase, int factor) noexcept
{
    static_assert (C == 1 || C == 2, "one cascade or a pair");
    constexpr int maxRun = ChirpCascade<Max>::maxRun;
    const int length = lanes[0].length;
    phase %= factor;
    for (int begin = 0; begin < length; begin += 2 * maxRun)
    {
        const int end = std::min (length, begin + 2 * maxRun);
        int steps[2 * maxRun];
        int T = 0;
        for (int k = begin; k < end; ++k)
        {
            if (phase == 0)
                steps[T++] = k;
            phase = phase + 1 == factor ? 0 : phase + 1;
        }
        // The steps' inputs first, then the whole stretch zeroed at once (a
        // test per sample for whether it is a step, or a fill per gap, costs
        // more than the rest of this branch together), then the cascades'
        // outputs into the steps.
        double gathered[C][2][2 * maxRun];
        for (int j = 0; j < C; ++j)
            for (int c = 0; c < N; ++c)
            {
                for (int t = 0; t < T; ++t)
                    gathered[j][c][t] = lanes[j].v[c][steps[t]];
                std::fill (lanes[j].v[c] + begin, lanes[j].v[c] + end, 0.0);
            }
        for (int first = 0; first < T; first += maxRun)
        {
            const int m = std::min (maxRun, T - first);
            LaneBlock<N> run[C];
            for (int j = 0; j < C; ++j)
            {
                for (int c = 0; c < N; ++c)
                    run[j].v[c] = gathered[j][c] + first;
                run[j].length = m;
            }
            if constexpr (C == 1)
                cascades[0]->processRun (run[0]);
            else
                ChirpCascade<Max>::processRunPair (*cascades[0], run[0], *cascades[1], run[1]);
            for (int j = 0; j < C; ++j)
                for (int c = 0; c < N; ++c)
                    for (int t = 0; t < m; ++t)
                        lanes[j].v[c][steps[first + t]] = gathered[j][c][first + t] * (double) factor;
        }
    }
}

// The decimated branch of runDecimatedChirps with the runs' cascade step
// given: run (LaneBlock<N>* runs) steps the cascades over runs[0 .. C - 1],
// each at most MaxRun long, in place.
template <int MaxRun, int N, int C, class Run>
void runDecimatedRuns (const LaneBlock<N>* lanes, int& phase, int factor, Run&& run) noexcept
{
    const int length = lanes[0].length;
    phase %= factor;
    // The steps are every factor-th sample from the first whose phase is 0.
    const int firstStep = phase == 0 ? 0 : factor - phase;
    for (int begin = firstStep; begin < length; begin += MaxRun * factor)
    {
        const int m = std::min (MaxRun, (length - begin + factor - 1) / factor);
        double gathered[C][2][MaxRun];
        LaneBlock<N> runs[C];
        for (int j = 0; j < C; ++j)
        {
            for (int c = 0; c < N; ++c)
            {
                runs[j].v[c] = gathered[j][c];
                const double* from = lanes[j].v[c] + begin;
                for (int t = 0; t < m; ++t)
                    gathered[j][c][t] = from[t * factor];
            }
            runs[j].length = m;
        }
        run (runs);
        for (int j = 0; j < C; ++j)
            for (int c = 0; c < N; ++c)
            {
                double* to = lanes[j].v[c] + begin;
                for (int t = 0; t < m; ++t)
                    to[t * factor] = gathered[j][c][t] * (double) factor;
            }
    }
    if (factor > 1)
        for (int j = 0; j < C; ++j)
            for (int c = 0; c < N; ++c)
            {
                double* v = lanes[j].v[c];
                // Every other sample is 0: those before the first step, then
                // the factor - 1 after each.
                for (int k = 0; k < std::min (firstStep, length); ++k)
                    v[k] = 0.0;
                for (int k = firstStep; k < length; k += factor)
                    for (int z = k + 1; z < std::min (k + factor, length); ++z)
                        v[z] = 0.0;
            }
    phase = (int) (((long long) phase + length) % factor);
}

// One cascade's decimated branch through its skewed run form: the same
// values as runDecimatedChirps<N, 1>.
template <int N, int Max>
void runDecimatedChirpSkewed (ChirpCascade<Max>& cascade, const LaneBlock<N>& lanes, int& phase, int factor) noexcept
{
    runDecimatedRuns<ChirpCascade<Max>::maxRun, N, 1> (&lanes, phase, factor,
                                                       [&] (LaneBlock<N>* runs) { cascade.processRunSkewed (runs[0]); });
}

class ChirpFractionalDelay : public ModuleBase
{
public:
    static constexpr int ringSize = 16384;

    ChirpFractionalDelay() noexcept
    {
        ChirpFractionalDelay::clearState();
        ChirpFractionalDelay::initialise();
    }

    // D and c for M sections of coefficient a run every K-th sample, matched
    // at f Hz at this block's rate; returns c.
    double matchChirpDelay (float M, float K, float a, float f) noexcept;

    int getWholeDelay() const noexcept { return D; }
    double getCoefficient() const noexcept { return c; }
    double getMatchedDelay() const noexcept { return h; }

    void clearState() override
    {
        ring = {};
        write = 0;
        state = {};
    }

    void initialise() override
    {
        D = 0;
        c = (double) -0.6f;
    }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        for (int ch = 0; ch < N; ++ch)
        {
            auto& r = ring[(size_t) ch];
            r[(size_t) write] = x[ch];
            const double v = r[(size_t) ((write - D) & (ringSize - 1))];
            const double s = v - c * state[(size_t) ch];
            x[ch] = c * s + state[(size_t) ch];
            state[(size_t) ch] = s;
        }
        write = (write + 1) & (ringSize - 1);
    }

    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

private:
    int D = 0;
    double c = -0.6;
    double h = 0.0;
    std::array<std::array<double, ringSize>, 2> ring {};
    int write = 0;
    std::array<double, 2> state {};
};

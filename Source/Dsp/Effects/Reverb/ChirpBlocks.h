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
//   ChirpFractionalDelay  D whole samples and one first-order all-pass, set
//                         by matchChirpDelay so that its group delay at one
//                         frequency equals a cascade's: the band that skips
//                         the cascade lines up with the chirped band at the
//                         crossover.
//
// The owners run the cascades at a reduced rate (every K-th sample) between
// anti-aliasing and interpolation low-passes, which stretches the chirp by K.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/StereoLanes.h"
#include "Processor/Module/DspBase.h"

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

    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

private:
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
            n[j] = read<N> (lanes[j]) - a[j] * get<L> (k.nodes[0][(size_t) prev[j]]);
            put (k.nodes[0][(size_t) cur[j]], n[j]);
        }
        for (int s = 1; s < longest; ++s)
            for (int j = 0; j < C; ++j)
            {
                ChirpCascade& k = *cascades[j];
                if (s >= k.stages)
                    continue;
                n[j] = a[j] * (n[j] - get<L> (k.nodes[(size_t) s][(size_t) prev[j]])) + get<L> (k.nodes[(size_t) s - 1][(size_t) prev[j]]);
                put (k.nodes[(size_t) s][(size_t) cur[j]], n[j]);
            }
        for (int j = 0; j < C; ++j)
        {
            ChirpCascade& k = *cascades[j];
            const L out = a[j] * n[j] + get<L> (k.nodes[(size_t) k.stages - 1][(size_t) prev[j]]);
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

    // A mono step reads and writes the left lane only: the right lane's
    // states stay as the last stereo step left them.
    template <typename L>
    static L get (const StereoLanes& node) noexcept
    {
        if constexpr (std::is_same_v<L, double>)
            return node.left();
        else
            return node;
    }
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

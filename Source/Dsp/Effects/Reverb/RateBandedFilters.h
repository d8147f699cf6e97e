#pragma once

// Fixed low-pass and high-pass filters of the plate and spring reverbs: the
// 10 kHz band split (fourth-order Butterworth pair sharing one denominator,
// so low and high cross at -3 dB with complementary slopes) and the
// Chebyshev type I low-passes around the decimated chirp cascades (ripple
// factor 0.100377: at most 0.0435 dB of ripple, -3.01 dB below the pass-band
// peak at the cut-off, unity at DC).
//
// Each design is the analog prototype mapped by the bilinear transform with
// pre-warping at the cut-off, carried out at one design rate per rate band
// (22.05 .. 192 kHz). At any other rate the band's set applies unchanged, so
// the cut-off moves with the rate. The eight sets of a filter are designed
// once per process, not when the rate changes.
//
// The filters run as cascaded second-order sections with the transfer
// function of the direct form: a tenth-order direct form at 176.4 or 192 kHz
// puts its poles so close to z = 1 that rounding its coefficients to double
// moves them visibly (or out of the unit circle); the sections keep every
// pole where the design put it. Each section runs in transposed direct
// form II: two states instead of the direct form's two past inputs and two
// past outputs, so a run carries half as much from one step to the next.

// First: it turns off a note the four-lane runs draw in the steps below (QuadLanes.h).
#include "Dsp/Effects/Reverb/QuadLanes.h"

#include "Dsp/Blocks/DiagonalRun.h"
#include "Dsp/Effects/Reverb/PackedRuns.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Base/DspBase.h"

#include <array>
#include <type_traits>
#include <vector>

namespace RateBandedDesign
{
    enum class Response
    {
        butterworthLowpass,
        butterworthHighpass,
        chebyshevLowpass
    };

    struct Spec
    {
        Response response;
        int order;        // even
        float cutoffs[2]; // Hz: for the 44.1 kHz family (22.05, 44.1, 88.2, 176.4) and the 48 kHz one
    };

    constexpr int numBands = 8;
    constexpr float designRates[numBands] = { 22050.0f, 24000.0f, 44100.0f, 48000.0f,
                                              88200.0f, 96000.0f, 176400.0f, 192000.0f };

    // Band of a running rate: below 23025, 34050, 46000, 68000, 92000,
    // 136200, 184200 Hz, and above.
    int bandOf (float sampleRate) noexcept;

    // The Chebyshev ripple factor: sqrt (1 / 0.995^2 - 1).
    double chebyshevEpsilon() noexcept;

    struct Section
    {
        double b0, b1, b2; // numerator (gain folded in)
        double a1, a2;     // denominator 1 + a1 z^-1 + a2 z^-2
    };

    // The design at one rate, as sections.
    std::vector<Section> design (const Spec& spec, double rate);

    // The same transfer function in direct form: numerator b0..bN and
    // denominator 1, a1..aN (for comparing with printed tables).
    void directForm (const std::vector<Section>& sections, std::vector<double>& b, std::vector<double>& a);
}

// One filter kind: Spec fixed at compile time by the derived class.
template <int Order>
class RateBandedFilter : public ModuleBase
{
public:
    static constexpr int numSections = Order / 2;

    void setSampleRate (float fs) override
    {
        DspBase::setSampleRate (fs);
        band = RateBandedDesign::bandOf (fs);
        sections = &sets()[(size_t) band];
    }

    void clearState() override
    {
        for (auto& h : history)
            h = {};
    }
    void reset() override { clearState(); }

    // Sections outer, lanes inner: the two channels' chains are independent,
    // so a stereo step overlaps them instead of running one after the other
    // (each lane's arithmetic is the same either way).
    template <int N>
    void process (Lanes<N> x) noexcept
    {
        double v[N];
        for (int c = 0; c < N; ++c)
            v[c] = x[c];
        for (int k = 0; k < numSections; ++k)
        {
            const auto& s = (*sections)[(size_t) k];
            for (int c = 0; c < N; ++c)
            {
                auto& h = history[(size_t) (c * numSections + k)];
                const double tiny = 1e-20;
                step (s, h.s1, h.s2, v[c], tiny);
            }
        }
        for (int c = 0; c < N; ++c)
            x[c] = v[c];
    }

    // A run of samples (LaneBlock<N>::through): the sections advance along
    // the run's diagonal (DiagonalRun.h) with their states and coefficients
    // in registers and a stereo pair's lanes packed in one value; each lane's
    // arithmetic is that of process, sample by sample.
    template <int N>
    void process (LaneBlock<N> x) noexcept
    {
        RateBandedFilter* one[1] = { this };
        runFilters<N, 1> (one, &x);
    }

    // Two filters of this order over two runs of one length (an owner's two
    // paths through the same design): exactly p's run, then q's, but with
    // the two filters' recursions side by side, so twice as many are in
    // flight on the run's diagonal.
    template <int N>
    static void processRunPair (RateBandedFilter& p, LaneBlock<N> x, RateBandedFilter& q, LaneBlock<N> y) noexcept
    {
        RateBandedFilter* two[2] = { &p, &q };
        const LaneBlock<N> runs[2] = { x, y };
        if constexpr (N == 1)
            runMonoPair (two, runs);
#if FDEK_REVERB_QUADS
        else if constexpr (N == 2)
            runQuad (two, runs);
#endif
        else
            runFilters<N, 2> (two, runs);
    }

    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

    int getBand() const noexcept { return band; }
    const std::array<RateBandedDesign::Section, numSections>& getSections() const noexcept { return *sections; }

protected:
    using Sets = std::array<std::array<RateBandedDesign::Section, numSections>, RateBandedDesign::numBands>;

public:
    // Derived classes: the eight sets of their design.
    explicit RateBandedFilter (const Sets& designSets) noexcept : setsRef (designSets)
    {
        RateBandedFilter::setSampleRate (44100.0f);
        RateBandedFilter::clearState();
    }

    static Sets makeSets (const RateBandedDesign::Spec& spec)
    {
        Sets s {};
        for (int b = 0; b < RateBandedDesign::numBands; ++b)
        {
            const auto d = RateBandedDesign::design (spec, (double) RateBandedDesign::designRates[b]);
            for (int k = 0; k < numSections; ++k)
                s[(size_t) b][(size_t) k] = d[(size_t) k];
        }
        return s;
    }

private:
    const Sets& sets() const noexcept { return setsRef; }

    struct History
    {
        double s1, s2;
    };

    // One section's step in transposed direct form II, written once for the
    // sample form (double coefficients) and the run form (coefficients and
    // values in lanes), so both do the same arithmetic in the same order.
    // The order keeps the recursion short: from one output to the next, a
    // product, a difference, a sum and the guard's difference; the input's
    // terms and the guard's sum come off that path. The guard: values too
    // small to survive the sum with tiny end as exact zeros.
    // The value v is taken and given back in place (a four-lane value is
    // then never passed by value).
    template <class Coefficients, class L>
    static FDEK_FILTER_INLINE void step (const Coefficients& s, L& s1, L& s2, L& v, const L& tiny) noexcept
    {
        const L y = s.b0 * v + tiny + s1 - tiny;
        s1 = s.b1 * v + s2 - s.a1 * y;
        s2 = s.b2 * v - s.a2 * y;
        v = y;
    }

    // A run of length samples in chunks: each chunk's values into a row
    // (load (row, start, n)), every section along the row's diagonal
    // (sectionStep (section, value), DiagonalRun.h), then out of the row
    // again (store (row, start, n)).
    template <class Value, class Load, class SectionStep, class Store>
    static FDEK_FILTER_INLINE void runChunks (int length, Load&& load, SectionStep&& sectionStep, Store&& store) noexcept
    {
        constexpr int chunk = 256;
        Value row[chunk];
        for (int start = 0; start < length; start += chunk)
        {
            const int n = length - start < chunk ? length - start : chunk;
            load (row, start, n);
            diagonalRun<numSections> (row, n, sectionStep);
            store (row, start, n);
        }
    }

    // C filters over C runs of one length (x[j] through f[j]), in place.
    template <int N, int C>
    static void runFilters (RateBandedFilter* const* f, const LaneBlock<N>* x) noexcept
    {
        using L = std::conditional_t<N == 2, StereoLanes, double>;
        struct State
        {
            L s1, s2;
        };
        // A section's coefficients in every lane, made once for the run.
        struct Coefficients
        {
            L b0, b1, b2, a1, a2;
        };
        struct Value
        {
            L v[C];
        };
        State state[numSections][C];
        Coefficients coefficients[numSections][C];
        for (int j = 0; j < C; ++j)
            for (int k = 0; k < numSections; ++k)
            {
                const History& h0 = f[j]->history[(size_t) k];
                if constexpr (N == 2)
                {
                    const History& h1 = f[j]->history[(size_t) (numSections + k)];
                    state[k][j] = { StereoLanes::of (h0.s1, h1.s1), StereoLanes::of (h0.s2, h1.s2) };
                }
                else
                    state[k][j] = { h0.s1, h0.s2 };
                const auto& s = (*f[j]->sections)[(size_t) k];
                coefficients[k][j] = { LaneMath::splat<L> (s.b0), LaneMath::splat<L> (s.b1), LaneMath::splat<L> (s.b2),
                                       LaneMath::splat<L> (s.a1), LaneMath::splat<L> (s.a2) };
            }
        const L tiny = LaneMath::splat<L> (1e-20);
        runChunks<Value> (
            x[0].length,
            [x] (Value* row, int start, int n) {
                for (int j = 0; j < C; ++j)
                    for (int t = 0; t < n; ++t)
                    {
                        if constexpr (N == 2)
                            row[t].v[j] = StereoLanes::of (x[j].v[0][start + t], x[j].v[1][start + t]);
                        else
                            row[t].v[j] = x[j].v[0][start + t];
                    }
            },
            [&] (int k, const Value& in) {
                Value out;
                FDEK_UNROLL
                for (int j = 0; j < C; ++j)
                {
                    out.v[j] = in.v[j];
                    step (coefficients[k][j], state[k][j].s1, state[k][j].s2, out.v[j], tiny);
                }
                return out;
            },
            [x] (const Value* row, int start, int n) {
                for (int j = 0; j < C; ++j)
                    for (int t = 0; t < n; ++t)
                    {
                        if constexpr (N == 2)
                        {
                            x[j].v[0][start + t] = row[t].v[j].left();
                            x[j].v[1][start + t] = row[t].v[j].right();
                        }
                        else
                            x[j].v[0][start + t] = row[t].v[j];
                    }
            });
        for (int j = 0; j < C; ++j)
            for (int k = 0; k < numSections; ++k)
            {
                const State& h = state[k][j];
                if constexpr (N == 2)
                {
                    f[j]->history[(size_t) k] = { h.s1.left(), h.s2.left() };
                    f[j]->history[(size_t) (numSections + k)] = { h.s1.right(), h.s2.right() };
                }
                else
                    f[j]->history[(size_t) k] = { h.s1, h.s2 };
            }
    }

    // How a packed run holds two filters' lanes in one value: the value
    // type, a coefficient of the two filters, a section's two states in and
    // out (a sample of the runs goes in and out through PackedRuns.h).
    //   MonoPairPacking   two filters over two mono runs as one StereoLanes
    //                     (p's lane, q's lane): what runFilters<1, 2> does,
    //                     in half the instructions (a mono owner's two paths
    //                     then cost what a stereo one's four do in the
    //                     four-lane form)
    //   QuadPacking       two filters over two stereo runs as one four-lane
    //                     value (p's left and right, q's left and right):
    //                     what runFilters<2, 2> does, in half the
    //                     instructions where a register holds four
    template <class V>
    struct PackedState
    {
        V s1, s2;
    };

    struct MonoPairPacking
    {
        using Value = StereoLanes;
        using Run = LaneBlock<1>;
        static FDEK_FILTER_INLINE Value coefficient (double p, double q) noexcept { return StereoLanes::of (p, q); }
        static FDEK_FILTER_INLINE PackedState<Value> loadState (RateBandedFilter* const* f, int k) noexcept
        {
            const History& h0 = f[0]->history[(size_t) k];
            const History& h1 = f[1]->history[(size_t) k];
            return { StereoLanes::of (h0.s1, h1.s1), StereoLanes::of (h0.s2, h1.s2) };
        }
        static FDEK_FILTER_INLINE void saveState (RateBandedFilter* const* f, int k, const PackedState<Value>& h) noexcept
        {
            f[0]->history[(size_t) k] = { h.s1.left(), h.s2.left() };
            f[1]->history[(size_t) k] = { h.s1.right(), h.s2.right() };
        }
    };

    static void runMonoPair (RateBandedFilter* const* f, const LaneBlock<1>* x) noexcept { runPacked<MonoPairPacking> (f, x); }

#if FDEK_REVERB_QUADS
    using Quad = QuadLanes::Vector;

    struct QuadPacking
    {
        using Value = Quad;
        using Run = LaneBlock<2>;
        static FDEK_FILTER_INLINE Value coefficient (double p, double q) noexcept { return Quad { p, p, q, q }; }
        static FDEK_FILTER_INLINE PackedState<Value> loadState (RateBandedFilter* const* f, int k) noexcept
        {
            const History* h[4] = { &f[0]->history[(size_t) k], &f[0]->history[(size_t) (numSections + k)],
                                    &f[1]->history[(size_t) k], &f[1]->history[(size_t) (numSections + k)] };
            return { Quad { h[0]->s1, h[1]->s1, h[2]->s1, h[3]->s1 }, Quad { h[0]->s2, h[1]->s2, h[2]->s2, h[3]->s2 } };
        }
        static FDEK_FILTER_INLINE void saveState (RateBandedFilter* const* f, int k, const PackedState<Value>& h) noexcept
        {
            f[0]->history[(size_t) k] = { h.s1[0], h.s2[0] };
            f[0]->history[(size_t) (numSections + k)] = { h.s1[1], h.s2[1] };
            f[1]->history[(size_t) k] = { h.s1[2], h.s2[2] };
            f[1]->history[(size_t) (numSections + k)] = { h.s1[3], h.s2[3] };
        }
    };

    // The stereo pair's packed run, compiled for AVX2 too.
    FDEK_REVERB_CLONES static void runQuad (RateBandedFilter* const* f, const LaneBlock<2>* x) noexcept { runPacked<QuadPacking> (f, x); }
#endif

    // Two filters over two runs of one length with their lanes as one packed
    // value (Packing above), lane for lane the arithmetic of runFilters.
    template <class Packing>
    static FDEK_FILTER_INLINE void runPacked (RateBandedFilter* const* f, const typename Packing::Run* x) noexcept
    {
        using V = typename Packing::Value;
        struct Coefficients
        {
            V b0, b1, b2, a1, a2;
        };
        PackedState<V> state[numSections];
        Coefficients coefficients[numSections];
        FDEK_UNROLL
        for (int k = 0; k < numSections; ++k)
        {
            state[k] = Packing::loadState (f, k);
            const auto& p = (*f[0]->sections)[(size_t) k];
            const auto& q = (*f[1]->sections)[(size_t) k];
            coefficients[k] = { Packing::coefficient (p.b0, q.b0), Packing::coefficient (p.b1, q.b1),
                                Packing::coefficient (p.b2, q.b2), Packing::coefficient (p.a1, q.a1),
                                Packing::coefficient (p.a2, q.a2) };
        }
        const V tiny = Packing::coefficient (1e-20, 1e-20);
        runChunks<V> (
            x[0].length,
            [x] (V* row, int start, int n) {
                for (int t = 0; t < n; ++t)
                    row[t] = PackedRuns::read (x, start + t);
            },
            [&] (int k, const V& in) {
                V out = in;
                step (coefficients[k], state[k].s1, state[k].s2, out, tiny);
                return out;
            },
            [x] (const V* row, int start, int n) {
                for (int t = 0; t < n; ++t)
                    PackedRuns::write (x, start + t, row[t]);
            });
        FDEK_UNROLL
        for (int k = 0; k < numSections; ++k)
            Packing::saveState (f, k, state[k]);
    }

    const Sets& setsRef;
    const std::array<RateBandedDesign::Section, numSections>* sections = nullptr;
    std::array<History, 2 * numSections> history {};
    int band = 2;
};

// The designs the reverbs use, one row each.
namespace RateBandedDesigns
{
    using RateBandedDesign::Response;
    using RateBandedDesign::Spec;

    inline constexpr Spec crossLow10k { Response::butterworthLowpass, 4, { 10000.0f, 10000.0f } };
    inline constexpr Spec crossHigh10k { Response::butterworthHighpass, 4, { 10000.0f, 10000.0f } };
    inline constexpr Spec chebyshev4k2 { Response::chebyshevLowpass, 10, { 4200.0f, 4200.0f } };
    inline constexpr Spec lp4k2SixPole { Response::chebyshevLowpass, 6, { 4200.0f, 4200.0f } };
    inline constexpr Spec chebyshev5k { Response::chebyshevLowpass, 10, { 5000.0f, 5000.0f } };
    // The 48 kHz family's sets put the cut-off at 5442 Hz.
    inline constexpr Spec chirpDownSampleOld { Response::chebyshevLowpass, 10, { 5000.0f, 5442.0f } };
}

// The filter of one design (a row of RateBandedDesigns): its eight sets are
// made the first time one is built.
template <const RateBandedDesign::Spec& design>
class FixedBandFilter : public RateBandedFilter<design.order>
{
public:
    using Base = RateBandedFilter<design.order>;
    static constexpr const RateBandedDesign::Spec& spec = design;

    FixedBandFilter() : Base (designSets()) { }

    static const typename Base::Sets& designSets()
    {
        static const typename Base::Sets sets = Base::makeSets (design);
        return sets;
    }
};

using CrossLow10k = FixedBandFilter<RateBandedDesigns::crossLow10k>;
using CrossHigh10k = FixedBandFilter<RateBandedDesigns::crossHigh10k>;
using SpringLowpassFilter = FixedBandFilter<RateBandedDesigns::chebyshev4k2>;
using ChirpDownSampleFilter = FixedBandFilter<RateBandedDesigns::chebyshev4k2>;
using LP4k2_6P = FixedBandFilter<RateBandedDesigns::lp4k2SixPole>;
using CinnabrixSpringLowpassFilter = FixedBandFilter<RateBandedDesigns::chebyshev5k>;
using ChirpDownSampleFilterOld = FixedBandFilter<RateBandedDesigns::chirpDownSampleOld>;

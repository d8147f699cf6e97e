#include "Dsp/Effects/Modulation/ChorusEngines.h"

// The wide forms' four-double values (BbdFilterSetsWide.h) live only inside
// the functions built for AVX: none crosses a call between code built with
// and without it, so the compiler's note on their calling convention (given
// at the end of this file for the inlined helpers) does not apply.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

using ModulationDetail::biasedSaturation;
using ModulationDetail::clearAll;
using ModulationDetail::initialiseAll;
using ModulationDetail::maxRun;
using ModulationDetail::runOf;
using ModulationDetail::setRate;
using ModulationDetail::updateAll;

//==============================================================================
CE2Chorus::CE2Chorus() : ChorusEngine ("CE2Chorus", oscillator) { initialiseEngine(); }

void CE2Chorus::setSampleRate (float fs)
{
    ChorusEngine::setSampleRate (fs);
    setRate (fs, preEmphasis, antiAliasing, reconstruction, deEmphasis, expander, lfoSmoother);
}

void CE2Chorus::clearState()
{
    ChorusEngine::clearState();
    clearAll (preEmphasis, antiAliasing, reconstruction, deEmphasis, expander, lfoSmoother);
}

void CE2Chorus::initialise()
{
    ChorusEngine::initialise();
    initialiseAll (preEmphasis, antiAliasing, reconstruction, deEmphasis, expander, lfoSmoother);
}

void CE2Chorus::prepareBody()
{
    lfoSmoother.setCutoff (50.0f);
    expander.setCapacitance (capacitance);
    updateAll (lfoSmoother, preEmphasis, antiAliasing, reconstruction, deEmphasis, expander);
    prepareChorus();
}

// A run in three loops, each stepping several stages whose states are held
// in locals (BbdFilterSetsRuns.h): the input stages and the wet path up to
// the lines; the lines; the rest. Every stage does its samples in order.
template <int N>
void CE2Chorus::run (LaneBlock<N> x, bool opposed) noexcept
{
    using BbdRuns::pack;
    using BbdRuns::unpack;
    // The LFO of each sample (it hears nothing of the signal).
    float v[2][maxRun];
    for (int k = 0; k < x.length; ++k)
    {
        if (N == 2 && opposed)
        {
            oscillator.readNextStereoValues (&v[0][k], &v[1][k]);
            lfoSmoother.lowpassStereoFloat (v[0][k], v[1][k]);
        }
        else
        {
            oscillator.readNextValue (&v[0][k]);
            lfoSmoother.lowpassMonoFloat (v[0][k]);
            v[1][k] = v[0][k];
        }
    }
    const int n = x.length;
    double* const x0 = x.v[0];
    double* const x1 = x.v[N - 1];
    double wet[N][maxRun];
    double* const w0 = wet[0];
    double* const w1 = wet[N - 1];
    {
        ModulationDetail::HighpassSteps<N> inputSteps (inputHighpass);
        auto pre = preEmphasis.steps<N>();
        auto compress = compressor.steps<N>();
        auto band = antiAliasing.steps<N>();
        // Not opposed, both lanes take the one sweep (and share its taps).
        const float* const sweeps[2] = { v[0], N == 1 ? nullptr : opposed ? v[1]
                                                                          : v[0] };
        using Feed = ChorusEngine::Feed;
        feedLines<N == 2 ? Feed::tapsInLoop : Feed::samples> (sweeps, { w0, w1 }, n, [&] (auto&& delay) {
            for (int k = 0; k < n; ++k)
            {
                const auto dry = pre (inputSteps (pack<N> (x0, x1, k)));
                unpack<N> (dry, x0, x1, k);
                unpack<N> (band (compress (dry)), w0, w1, k);
                for (int c = 0; c < N; ++c)
                    wet[c][k] = delay (c, wet[c][k], k);
            }
        });
        inputSteps.keep (inputHighpass);
        preEmphasis.keep (pre);
        compressor.keep (compress);
        antiAliasing.keep (band);
    }
    {
        const auto w = runOf<N> (wet, n);
        biasedSaturation (w);
        auto rebuild = reconstruction.steps<N>();
        auto expand = expander.steps<N>();
        auto emphasis = deEmphasis.steps<N>();
        ModulationDetail::HighpassSteps<N> outputSteps (outputHighpass);
        auto wetGain = wetRamp.steps(), dryGain = dryRamp.steps(), levelGain = levelRamp.steps();
        for (int k = 0; k < n; ++k)
        {
            unpack<N> (expand (rebuild (pack<N> (w0, w1, k))), w0, w1, k);
            w.at (k) *= wetGain.next();
            x.at (k) *= dryGain.next();
            const auto mixed = LaneMath::splat<BbdRuns::LaneValue<N>> (1.3) * pack<N> (w0, w1, k) + pack<N> (x0, x1, k);
            unpack<N> (outputSteps (emphasis (mixed)), x0, x1, k);
            x.at (k) *= levelGain.next();
        }
        wetRamp.keep (wetGain);
        dryRamp.keep (dryGain);
        levelRamp.keep (levelGain);
        reconstruction.keep (rebuild);
        expander.keep (expand);
        deEmphasis.keep (emphasis);
        outputSteps.keep (outputHighpass);
    }
}

void CE2Chorus::processBody (float* left, float* right, int numSamples)
{
    runBlock (left, right, numSamples, [this] (auto x, bool opposed) { run (x, opposed); });
}

//==============================================================================
DimensionCChorus::DimensionCChorus() : ChorusEngine ("DimensionChorus", oscillator) { initialiseEngine(); }

void DimensionCChorus::setSampleRate (float fs)
{
    ChorusEngine::setSampleRate (fs);
    setRate (fs, antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis, deEmphasis,
             crossFilter, crossRamp, lfoSmoother);
}

void DimensionCChorus::clearState()
{
    ChorusEngine::clearState();
    clearAll (antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis, deEmphasis,
              crossFilter, lfoSmoother);
}

void DimensionCChorus::initialise()
{
    ChorusEngine::initialise();
    initialiseAll (antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis, deEmphasis,
                   crossFilter, lfoSmoother);
    crossRamp.resetRamp();
}

void DimensionCChorus::setMixTargets() noexcept
{
    ChorusEngine::setMixTargets();
    crossRamp.setTargetGain (getParameter (mix));
}

void DimensionCChorus::startMixRamps() noexcept
{
    ChorusEngine::startMixRamps();
    crossRamp.startRamp();
}

void DimensionCChorus::prepareBody()
{
    // Playback starts from a cleared circuit: every filter, envelope and
    // line empty (the LFO starts over at the reset before a prepare).
    clearState();
    lfoSmoother.setCutoff (50.0f);
    expander1.setCapacitance (capacitance);
    expander2.setCapacitance (capacitance);
    updateAll (lfoSmoother, antiAliasing, reconstruction1, reconstruction2, expander1, expander2, preEmphasis,
               deEmphasis, crossFilter);
    prepareChorus();
}

// A run in four loops, each stepping several stages whose states are held
// in locals (BbdFilterSetsRuns.h), so their recursions overlap: the input
// stages and the wet path up to the lines; the lines; the wet paths after
// them and the cross filter; the mix and the output stages. The chain has
// no feedback: every stage does its samples in order, as the per-sample
// chain did.
//
// The wide form (four lanes a register, CpuFeatures.h) steps both sides'
// reconstruction filters and expanders in one loop and does the curve four
// samples at a time; each lane is the pair form's, bit for bit.
template <int N, bool wide>
void DimensionCChorus::runLanes (LaneBlock<N> x, bool crossed) noexcept
{
    using BbdRuns::pack;
    using BbdRuns::unpack;
    using ModulationDetail::HighpassSteps;
    const int n = x.length;
    float a[maxRun], b[maxRun];
    double awake[maxRun];
    for (int k = 0; k < n; ++k)
    {
        oscillator.readNextStereoValues (&a[k], &b[k]);
        lfoSmoother.lowpassStereoFloat (a[k], b[k]);
        awake[k] = wake.next();
    }
    // wL, w2L, wR, w2R: the lines' signals; cL, cR: the cross paths.
    double v[6][maxRun];
    double *wL = v[0], *w2L = v[1], *wR = v[2], *w2R = v[3], *cL = v[4], *cR = v[5];
    double* const x0 = x.v[0];
    double* const x1 = x.v[N - 1];

    // Two lines on each side, or (crossed) one, each side's inverted line
    // then crossing into the other side.
    const bool paired = N == 1 || ! crossed;
    {
        HighpassSteps<N> inputSteps (inputHighpass);
        auto pre = preEmphasis.steps<N>();
        auto compress = compressor.steps<N>();
        auto band = antiAliasing.steps<N>();
        const float* const sweeps[4] = { a, paired && N == 2 ? a : nullptr, paired ? b : nullptr,
                                         paired && N == 1 ? nullptr : b };
        using Feed = ChorusEngine::Feed;
        feedLines<N == 2 ? Feed::tapsAfterLoop : Feed::tapsInLoop> (sweeps, { wL, wR, w2L, paired ? w2R : wR }, n, [&] (auto&& delay) {
            for (int k = 0; k < n; ++k)
            {
                const auto dry = pre (inputSteps (pack<N> (x0, x1, k)));
                unpack<N> (dry, x0, x1, k);
                unpack<N> (band (compress (dry)), wL, wR, k);
                if (paired)
                {
                    w2L[k] = delay (2, wL[k], k);
                    wL[k] = delay (0, wL[k], k);
                    if (N == 2)
                    {
                        w2R[k] = delay (3, wR[k], k);
                        wR[k] = delay (1, wR[k], k);
                    }
                }
                else
                {
                    wL[k] = delay (0, wL[k], k);
                    wR[k] = delay (3, wR[k], k);
                }
            }
        });
        inputSteps.keep (inputHighpass);
        preEmphasis.keep (pre);
        compressor.keep (compress);
        antiAliasing.keep (band);
    }
    // The lines' outputs through the BBD curve, each line's run at once
    // (vectorised, out of the reconstruction's recursion).
    {
        constexpr int width = wide ? 4 : 2;
        ModulationDetail::biasedCurveRun<width> (wL, n);
        ModulationDetail::biasedCurveRun<width> (paired ? w2L : wR, n);
        if (paired && N == 2)
        {
            ModulationDetail::biasedCurveRun<width> (wR, n);
            ModulationDetail::biasedCurveRun<width> (w2R, n);
        }
    }

#if FDEK_WIDE_LANES
    if constexpr (wide && N == 2)
        if (paired)
        {
            using BbdWide::LaneOf;
            const LaneOf<DimensionCReconstructionFilter> filters[4] = {
                { &reconstruction1, 0 }, { &reconstruction1, 1 }, { &reconstruction2, 0 }, { &reconstruction2, 1 }
            };
            const LaneOf<Expander251> expanders[4] = { { &expander1, 0 }, { &expander1, 1 }, { &expander2, 0 }, { &expander2, 1 } };
            double* const lanes[4] = { wL, w2L, wR, w2R };
            BbdWide::rebuildAndExpand (filters, expanders, lanes, n);
            auto cross = crossFilter.steps<2>();
            for (int k = 0; k < n; ++k)
                unpack<2> (cross (StereoLanes::of (-w2L[k], -w2R[k])), cL, cR, k);
            crossFilter.keep (cross);
        }
    if (! (wide && N == 2 && paired))
#endif
    {
        auto rebuild1 = reconstruction1.steps<2>();
        auto expand1 = expander1.steps<2>();
        auto cross = crossFilter.steps<N>();
        if constexpr (N == 1)
        {
            for (int k = 0; k < n; ++k)
            {
                const auto pair = expand1 (rebuild1 (pack<2> (wL, w2L, k)));
                wL[k] = pair.left();
                cL[k] = cross (-pair.right());
            }
        }
        else if (paired)
        {
            // A side at a time: two fourth-order histories in one loop would
            // not stay in registers.
            auto rebuild2 = reconstruction2.steps<2>();
            auto expand2 = expander2.steps<2>();
            for (int k = 0; k < n; ++k)
            {
                const auto left = expand1 (rebuild1 (pack<2> (wL, w2L, k)));
                wL[k] = left.left();
                cL[k] = -left.right();
            }
            for (int k = 0; k < n; ++k)
            {
                const auto right = expand2 (rebuild2 (pack<2> (wR, w2R, k)));
                wR[k] = right.left();
                cR[k] = -right.right();
            }
            for (int k = 0; k < n; ++k)
                unpack<2> (cross (pack<2> (cL, cR, k)), cL, cR, k);
            reconstruction2.keep (rebuild2);
            expander2.keep (expand2);
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                const auto pair = expand1 (rebuild1 (pack<2> (wL, wR, k)));
                unpack<2> (pair, wL, wR, k);
                unpack<2> (cross (pair * StereoLanes::splat (-1.0)), cL, cR, k);
            }
        }
        reconstruction1.keep (rebuild1);
        expander1.keep (expand1);
        crossFilter.keep (cross);
    }

    {
        auto emphasis = deEmphasis.steps<N>();
        HighpassSteps<N> outputSteps (outputHighpass);
        auto wetGain = wetRamp.steps(), crossGain = crossRamp.steps(), dryGain = dryRamp.steps(),
             levelGain = levelRamp.steps();
        // Both lanes packed through the gains, each lane's products as the
        // per-lane form's.
        using L = BbdRuns::LaneValue<N>;
        const auto all = [] (double g) { return LaneMath::splat<L> (g); };
        for (int k = 0; k < n; ++k)
        {
            const L fade = all (awake[k]);
            const L w = (pack<N> (wL, wR, k) * fade) * all (wetGain.next());
            L c = (pack<N> (cL, cR, k) * fade) * all (crossGain.next());
            const L dry = pack<N> (x0, x1, k) * all (dryGain.next());
            auto y = emphasis (w + dry);
            // Crossed, each side takes the other side's inverted wet signal.
            if constexpr (N == 2)
                if (crossed)
                    c = StereoLanes::of (c.right(), c.left());
            y = y + c;
            const L out = outputSteps (y);
            unpack<N> (all (1.33) * (out * all (levelGain.next())), x0, x1, k);
        }
        wetRamp.keep (wetGain);
        crossRamp.keep (crossGain);
        dryRamp.keep (dryGain);
        levelRamp.keep (levelGain);
        deEmphasis.keep (emphasis);
        outputSteps.keep (outputHighpass);
    }
}

template <int N>
void DimensionCChorus::run (LaneBlock<N> x, bool crossed) noexcept
{
    runLanes<N, false> (x, crossed);
}

#if FDEK_WIDE_LANES
template <int N>
FDEK_WIDE_TARGET void DimensionCChorus::runWide (LaneBlock<N> x, bool crossed) noexcept
{
    runLanes<N, true> (x, crossed);
}
#endif

void DimensionCChorus::processBody (float* left, float* right, int numSamples)
{
    runBlock (left, right, numSamples, [this] (auto x, bool crossed) {
#if FDEK_WIDE_LANES
        if (wideLanes)
        {
            runWide (x, crossed);
            return;
        }
#endif
        run (x, crossed);
    });
}

//==============================================================================
TriChorus::TriChorus() : ChorusEngine ("TriChorus", oscillator) { initialiseEngine(); }

void TriChorus::setSampleRate (float fs)
{
    ChorusEngine::setSampleRate (fs);
    antiAliasing.setSampleRate (fs);
    for (int k = 0; k < 3; ++k)
        setRate (fs, reconstruction[(size_t) k], expander[(size_t) k]);
}

void TriChorus::clearState()
{
    ChorusEngine::clearState();
    antiAliasing.clearState();
    for (int k = 0; k < 3; ++k)
        clearAll (reconstruction[(size_t) k], expander[(size_t) k]);
}

void TriChorus::initialise()
{
    ChorusEngine::initialise();
    antiAliasing.initialise();
    for (int k = 0; k < 3; ++k)
        initialiseAll (reconstruction[(size_t) k], expander[(size_t) k]);
}

void TriChorus::prepareBody()
{
    clearState();
    antiAliasing.update();
    for (int k = 0; k < 3; ++k)
    {
        expander[(size_t) k].setCapacitance (capacitance);
        updateAll (reconstruction[(size_t) k], expander[(size_t) k]);
    }
    prepareChorus();
}

// A run in three loops, each stepping several stages whose states are held
// in locals (BbdFilterSetsRuns.h): the wet path up to the lines; the lines;
// the voices after them, their sum and the mix. The chain has no feedback:
// every stage does its samples in order. The dry path is the input as it
// came.
//
// The wide form (four lanes a register, CpuFeatures.h) steps four voice
// lanes' reconstruction filters and expanders in one loop (mono or spread:
// all three voices; otherwise two voices of both sides, the third voice a
// pair) and does the curve four samples at a time; each lane is the pair
// or mono form's, bit for bit.
template <int N, bool wide>
void TriChorus::runLanes (LaneBlock<N> x, bool spread) noexcept
{
    using BbdRuns::pack;
    using BbdRuns::unpack;
    const int n = x.length;
    float lfo[3][maxRun];
    double awake[maxRun];
    for (int k = 0; k < n; ++k)
    {
        oscillator.readNextValues (&lfo[0][k], &lfo[1][k], &lfo[2][k]);
        awake[k] = wake.next();
    }
    // The three voices of each side, the input's wet copy, the sums.
    double vL[3][maxRun], vR[3][maxRun], w[2][maxRun], s[2][maxRun];
    double* const x0 = x.v[0];
    double* const x1 = x.v[N - 1];
    // The BBD curve over a voice's run at once, out of the reconstruction's
    // recursion: two samples a register, four in the wide form.
    constexpr int width = wide ? 4 : 2;
    // Mono: three voices of the one side. Spread: left, centre and right
    // voices, the centre joining both sides. Otherwise three voices a side.
    const bool voicesOfOne = N == 1 || spread;
    {
        ModulationDetail::HighpassSteps<N> inputSteps (inputHighpass);
        auto compress = compressor.steps<N>();
        auto band = antiAliasing.steps<N>();
        const bool right = ! voicesOfOne;
        const float* const sweeps[6] = { lfo[0], lfo[1], lfo[2], right ? lfo[0] : nullptr,
                                         right ? lfo[1] : nullptr, right ? lfo[2] : nullptr };
        using Feed = ChorusEngine::Feed;
        feedLines<N == 2 ? Feed::tapsAfterLoop : Feed::tapsInLoop> (sweeps, { vL[0], vL[1], vL[2], vR[0], vR[1], vR[2] }, n, [&] (auto&& delay) {
            for (int k = 0; k < n; ++k)
            {
                unpack<N> (band (compress (inputSteps (pack<N> (x0, x1, k)))), w[0], w[N - 1], k);
                if (voicesOfOne)
                {
                    vL[0][k] = delay (0, w[0][k], k);
                    vL[1][k] = delay (1, N == 1 ? w[0][k] : (w[N - 1][k] + w[0][k]) * 0.5, k);
                    vL[2][k] = delay (2, w[N - 1][k], k);
                }
                else
                    for (int v = 0; v < 3; ++v)
                    {
                        vL[v][k] = delay (v, w[0][k], k);
                        vR[v][k] = delay (v + 3, w[N - 1][k], k);
                    }
            }
        });
        inputSteps.keep (inputHighpass);
        compressor.keep (compress);
        antiAliasing.keep (band);
    }
    // The voices through their curves, reconstruction filters and
    // expanders.
    for (int v = 0; v < 3; ++v)
    {
        ModulationDetail::biasedCurveRun<width> (vL[v], n);
        if (! voicesOfOne)
            ModulationDetail::biasedCurveRun<width> (vR[v], n);
    }
#if FDEK_WIDE_LANES
    if constexpr (wide)
    {
        // Mono or spread: the three voices and an unused lane; otherwise
        // voices 0 and 1 of both sides, then voice 2 as a pair.
        auto* const r = reconstruction.data();
        auto* const e = expander.data();
        using BbdWide::LaneOf;
        const LaneOf<TriReconstructionFilter> oneSide[4] = { { r, 0 }, { r + 1, 0 }, { r + 2, 0 }, { nullptr, 0 } };
        const LaneOf<TriReconstructionFilter> bothSides[4] = { { r, 0 }, { r, 1 }, { r + 1, 0 }, { r + 1, 1 } };
        const LaneOf<Expander251> oneSideExpanders[4] = { { e, 0 }, { e + 1, 0 }, { e + 2, 0 }, { nullptr, 0 } };
        const LaneOf<Expander251> bothSidesExpanders[4] = { { e, 0 }, { e, 1 }, { e + 1, 0 }, { e + 1, 1 } };
        double unused[maxRun] = {};
        double* const oneSideLanes[4] = { vL[0], vL[1], vL[2], unused };
        double* const bothSidesLanes[4] = { vL[0], vR[0], vL[1], vR[1] };
        if (voicesOfOne)
            BbdWide::rebuildAndExpand (oneSide, oneSideExpanders, oneSideLanes, n);
        else
        {
            BbdWide::rebuildAndExpand (bothSides, bothSidesExpanders, bothSidesLanes, n);
            auto rebuild = reconstruction[2].steps<2>();
            auto expand = expander[2].steps<2>();
            for (int k = 0; k < n; ++k)
                unpack<2> (expand (rebuild (pack<2> (vL[2], vR[2], k))), vL[2], vR[2], k);
            reconstruction[2].keep (rebuild);
            expander[2].keep (expand);
        }
    }
    else
#endif
        if (voicesOfOne)
    {
        // The outer voices two to a register (each one's left lane), the
        // centre voice alone: a voice's reconstruction and expander in one
        // loop (three voices in one would not keep their histories in
        // registers).
        {
            auto rebuild = reconstruction[0].pairSteps (reconstruction[2]);
            auto expand = expander[0].pairSteps (expander[2]);
            for (int k = 0; k < n; ++k)
                unpack<2> (expand (rebuild (pack<2> (vL[0], vL[2], k))), vL[0], vL[2], k);
            reconstruction[0].keepPair (reconstruction[2], rebuild);
            expander[0].keepPair (expander[2], expand);
        }
        {
            auto rebuild = reconstruction[1].steps<1>();
            auto expand = expander[1].steps<1>();
            for (int k = 0; k < n; ++k)
                vL[1][k] = expand (rebuild (vL[1][k]));
            reconstruction[1].keep (rebuild);
            expander[1].keep (expand);
        }
    }
    else
        for (int v = 0; v < 3; ++v)
        {
            auto rebuild = reconstruction[(size_t) v].steps<2>();
            auto expand = expander[(size_t) v].steps<2>();
            for (int k = 0; k < n; ++k)
                unpack<2> (expand (rebuild (pack<2> (vL[v], vR[v], k))), vL[v], vR[v], k);
            reconstruction[(size_t) v].keep (rebuild);
            expander[(size_t) v].keep (expand);
        }
    // The sums of each side's voices.
    for (int k = 0; k < n; ++k)
    {
        if (N == 1)
            s[0][k] = vL[1][k] + vL[0][k] + vL[2][k];
        else if (voicesOfOne)
        {
            s[0][k] = vL[0][k] + vL[1][k];
            s[N - 1][k] = vL[2][k] + vL[1][k];
        }
        else
        {
            s[0][k] = vL[1][k] + vL[0][k] + vL[2][k];
            s[N - 1][k] = vR[1][k] + vR[0][k] + vR[2][k];
        }
    }
    {
        ModulationDetail::HighpassSteps<N> outputSteps (outputHighpass);
        auto wetGain = wetRamp.steps(), dryGain = dryRamp.steps(), levelGain = levelRamp.steps();
        // Both lanes packed through the gains, each lane's products and sums
        // as the per-lane form's.
        using L = BbdRuns::LaneValue<N>;
        const auto all = [] (double g) { return LaneMath::splat<L> (g); };
        for (int k = 0; k < n; ++k)
        {
            const L wet = (outputSteps (pack<N> (s[0], s[N - 1], k)) * all (awake[k])) * all (wetGain.next());
            const L dry = pack<N> (x0, x1, k) * all (dryGain.next());
            unpack<N> ((all (0.667) * wet + dry) * all (levelGain.next()), x0, x1, k);
        }
        wetRamp.keep (wetGain);
        dryRamp.keep (dryGain);
        levelRamp.keep (levelGain);
        outputSteps.keep (outputHighpass);
    }
}

template <int N>
void TriChorus::run (LaneBlock<N> x, bool spread) noexcept
{
    runLanes<N, false> (x, spread);
}

#if FDEK_WIDE_LANES
template <int N>
FDEK_WIDE_TARGET void TriChorus::runWide (LaneBlock<N> x, bool spread) noexcept
{
    runLanes<N, true> (x, spread);
}
#endif

void TriChorus::processBody (float* left, float* right, int numSamples)
{
    runBlock (left, right, numSamples, [this] (auto x, bool spread) {
#if FDEK_WIDE_LANES
        if (wideLanes)
        {
            runWide (x, spread);
            return;
        }
#endif
        run (x, spread);
    });
}

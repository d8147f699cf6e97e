#include "Dsp/Effects/Modulation/FlangerEngines.h"
#include "Dsp/Effects/Modulation/FlangerEnginesDiagonal.h"

using ModulationDetail::flushAll;
using ModulationDetail::updateAll;

namespace
{
    template <int N>
    void bbd (Lanes<N> x) noexcept
    {
        x.map ([] (double v) { return BBDNonLinear::apply (v); });
    }

    // The output stages after the feedback loop in one loop, their states
    // in locals: stages (y, k) takes sample k of every lane, y[0 .. N - 1],
    // through the engine's own stages in place, then come the Level ramp
    // and the output gain, times -0.667 (say) in single precision. Each
    // stage does its samples in order, as stage-by-stage runs did.
    template <int N, class Stages>
    void outputTail (LaneBlock<N> x, SmoothVolume& level, float gain, Stages&& stages) noexcept
    {
        auto levelGain = level.steps();
        for (int k = 0; k < x.length; ++k)
        {
            double y[2];
            for (int c = 0; c < N; ++c)
                y[c] = x.v[c][k];
            stages (y, k);
            const double g = levelGain.next();
            for (int c = 0; c < N; ++c)
                x.v[c][k] = (double) ((float) (y[c] * g) * gain);
        }
        level.keep (levelGain);
    }

    using ModulationDetail::maxRun;

    // A one-pole's states below 1e-20 to exactly 0 (the unguarded forms' flush).
    template <class OnePoleType>
    void flushStates (OnePoleType& f) noexcept
    {
        double s[2] = { f.getLeftState(), f.getRightState() };
        TinyStates::flush (s, 2);
        f.setStates (s[0], s[1]);
    }
}

FlangerEngine::FlangerEngine (const char* dspName, bool jetOrder, bool smoothBothWhenTogether)
    : ModulationEngine (dspName, jetOrder ? jetRows : rows, jetOrder ? jetParameters : parameters,
                        ModulationRate::FreeLaw::modulation, oscillator),
      delayParameter (jetOrder ? fifth : fourth),
      feedbackParameter (jetOrder ? fourth : fifth),
      smoothBoth (smoothBothWhenTogether)
{
    for (auto& line : lines)
        line.setMaxDelay (ModulationDetail::lineMaxDelayMs);
}

void FlangerEngine::setSampleRate (float fs)
{
    ModulationEngine::setSampleRate (fs);
    for (auto& line : lines)
        line.setSampleRate (fs);
    lfoSmoother.setSampleRate (fs);
    mixRamp.setLength (RateBands::rampLength (fs));
}

void FlangerEngine::clearState()
{
    ModulationEngine::clearState();
    feedbackState[0] = feedbackState[1] = 0.0;
    for (auto& line : lines)
        line.clearState();
    lfoSmoother.clearState();
    flushClock.reset();
}

void FlangerEngine::initialise()
{
    ModulationEngine::initialise();
    for (auto& line : lines)
        line.initialise();
    lfoSmoother.initialise();
}

void FlangerEngine::updateDepth() noexcept
{
    const float ms = depthMs (getParameter (depth));
    for (auto& line : lines)
    {
        line.setDepth (ms);
        line.startDepthGlide();
    }
}

void FlangerEngine::updateDelay() noexcept
{
    const float ms = delayMs (getParameter (delayParameter));
    for (auto& line : lines)
    {
        line.setDelay (ms);
        line.startDelayGlide();
    }
}

void FlangerEngine::updateFeedback() noexcept { applyFeedback (getParameter (feedbackParameter)); }

void FlangerEngine::startMixGlide() noexcept
{
    mixRamp.target = getParameter (mix);
    mixRamp.restart();
}

void FlangerEngine::prepareFlanger (bool reapplyStereoOn)
{
    lfoSmoother.setCutoff (72.0f);
    lfoSmoother.update();
    for (auto& line : lines)
    {
        line.setDepth (depthMs (getParameter (depth)));
        line.setDelay (delayMs (getParameter (delayParameter)));
    }
    applyFeedback (getParameter (feedbackParameter));
    mixRamp.target = getParameter (mix);
    mixRamp.jump();
    if (reapplyStereoOn)
        setStereoOn (getParameter (stereoOnParameter) > 0.5f);
    prepareModulation();
    wideLanes = wideLanesAllowed && CpuFeatures::hasWideLanes();
    for (auto& line : lines)
        line.jumpToTargets();
}

//==============================================================================
DeluxeElectricMistressFlanger::DeluxeElectricMistressFlanger()
    : FlangerModel ("DeluxeElectricMistressFlanger", false, false)
{
    initialiseEngine();
}

void DeluxeElectricMistressFlanger::flushTiny() noexcept
{
    flushAll (inputFilter, preEmphasis, feedbackPreEmphasis, regeneration, wetFilter);
    flushStates (outputLowpass);
    flushStates (dcBlocker);
}

void DeluxeElectricMistressFlanger::prepareBody()
{
    outputLowpass.setCutoff (800.0f);
    dcBlocker.setCutoff (10.0f);
    updateAll (inputFilter, preEmphasis, feedbackPreEmphasis, wetFilter, outputLowpass, dcBlocker);
    prepareFlanger (true);
}

// Flattened: the cut loop grew past what the inliner takes in on its
// own, and a filter step called out of line each sample costs more than
// the cut saves.
template <int N>
[[gnu::flatten]] void DeluxeElectricMistressFlanger::run (LaneBlock<N> x, float (*lfo)[maxRun], const double* mix,
                                                          bool opposed) noexcept
{
    const int n = x.length;
    {
        // Both input stages and the LFO's smoother in one loop: their
        // recursions overlap.
        auto input = inputFilter.steps<N>();
        auto emphasis = preEmphasis.steps<N>();
        auto smoother = lfoSteps<N> (opposed);
        double* const x0 = x.v[0];
        double* const x1 = x.v[N - 1];
        if constexpr (N == 1)
        {
            // Mono: the two filters as a diagonal pair
            // (FlangerEnginesDiagonal.h), the smoother two samples a step
            // beside it.
            FlangerDiagonal::Pair<2> pair (input.c, input.h, emphasis.c, emphasis.h);
            FlangerDiagonal::run (pair, x0, n, [&] (int k, double v) {
                x0[k] = v;
                if (k & 1)
                    smoother.stepTwo (lfo, k - 1);
            });
            pair.keep (input.h, emphasis.h);
            if (n & 1)
                smoother.step (lfo, n - 1);
        }
        else
            for (int k = 0; k < n; ++k)
            {
                BbdRuns::unpack<N> (emphasis (input (BbdRuns::pack<N> (x0, x1, k))), x0, x1, k);
                smoother.step (lfo, k);
            }
        inputFilter.keep (input);
        preEmphasis.keep (emphasis);
        keepLfo (smoother);
    }
    double wet[N][maxRun];
    // The loop's states in locals over the piece (BbdFilterSetsRuns.h).
    double state[2] = { feedbackState[0], feedbackState[1] };
    auto emphasis = feedbackPreEmphasis.steps<N>();
    const auto loop = [&] (auto&& delay, auto&& regenerate, int begin, int end) {
        for (int k = begin; k < end; ++k)
        {
            double s[N], fb[2];
            for (int c = 0; c < N; ++c)
            {
                s[c] = BBDNonLinear::apply (delay (c, 2.0 * (x.v[c][k] - state[c]), k));
                fb[c] = s[c];
                wet[c][k] = s[c];
            }
            regenerate (fb);
            BbdRuns::unpack<N> (emphasis (BbdRuns::pack<N> (fb, fb + 1, 0)), state, state + 1, 0);
        }
    };
    // A span whose reads lie behind its writes: the reads and the BBD curve
    // as runs, then the loop's filters alone, then the writes.
    const auto split = [&] (auto& regenerate, int begin, int m, const float (*offsets)[maxRun]) {
        const int end = begin + m;
        double in[N][maxRun];
        for (int c = 0; c < N; ++c)
        {
            lines[(size_t) c].readRun (offsets[c] + begin, wet[c] + begin, m);
            BBDNonLinear::applyRun (wet[c] + begin, m);
        }
        if constexpr (N == 1)
        {
            // Mono: the network's second-order section and the emphasis as
            // a diagonal pair (FlangerEnginesDiagonal.h), the network's
            // first-order section between them; each section's sums as
            // the sample form's.
            static_assert (std::size (decltype (regenerate.c) {}) == 8, "a second-order and a first-order section");
            double* const network = regenerate.h[0];
            FlangerDiagonal::Pair<2> pair (regenerate.c, network, emphasis.c, emphasis.h);
            const double firstOrder[3] = { regenerate.c[5], regenerate.c[6], regenerate.c[7] };
            double firstOrderHistory[2] = { network[4], network[5] };
            FlangerDiagonal::run (
                pair, wet[0] + begin, m,
                [&] (double v) { return BbdRuns::directFormI<1, false> (firstOrder, firstOrderHistory, v); },
                [&] (int j, double v) {
                    in[0][begin + j] = 2.0 * (x.v[0][begin + j] - state[0]);
                    state[0] = v;
                });
            pair.keep (network, emphasis.h);
            network[4] = firstOrderHistory[0];
            network[5] = firstOrderHistory[1];
        }
        else
            for (int k = begin; k < end; ++k)
            {
                double fb[2];
                for (int c = 0; c < N; ++c)
                {
                    in[c][k] = 2.0 * (x.v[c][k] - state[c]);
                    fb[c] = wet[c][k];
                }
                regenerate (fb);
                BbdRuns::unpack<N> (emphasis (BbdRuns::pack<N> (fb, fb + 1, 0)), state, state + 1, 0);
            }
        for (int c = 0; c < N; ++c)
            lines[(size_t) c].writeRun (in[c] + begin, m);
    };
    // The settled network's steps without the guard (flushTiny flushes it).
    loopSplitOrNot<N, false> (regeneration, lfo, n, loop, split);
    feedbackPreEmphasis.keep (emphasis);
    feedbackState[0] = state[0];
    feedbackState[1] = state[1];
    // The output stages without the guards' two additions on each one's
    // path from sample to sample (their states flushed by flushTiny): the
    // low-pass's recursion and the DC blocker's path form, b0 x - a1 s and
    // 2 g k x + (1 - g) k s.
    const auto lowpass = outputLowpass.recursion();
    double lowpassState[2] = { outputLowpass.getLeftState(), outputLowpass.getRightState() };
    auto blocker = dcBlocker.pathSteps();
    // The wet filter steps (wetStep) in the output loop where it can, so
    // its recursion overlaps the output stages'.
    const auto tail = [&] (auto&& wetStep) {
        outputTail (x, levelRamp, -0.667f, [&] (double* y, int k) {
            double v[2] = { wet[0][k], wet[N - 1][k] };
            wetStep (v);
            for (int c = 0; c < N; ++c)
            {
                const double mixed = v[c] * mix[k] * 0.75 + y[c] * (1.0 - mix[k]);
                lowpassState[c] = lowpass.b0 * mixed + -lowpass.a1 * lowpassState[c];
                const double in = lowpassState[c];
                const double low = (blocker.g * in + blocker.s[c]) * blocker.k;
                blocker.s[c] = blocker.inputGain * in + blocker.stateGain * blocker.s[c];
                y[c] = in - low;
            }
        });
    };
    if (wetFilter.isSettled())
    {
        // The ramped base's steps (the fixed filters' own are for the
        // immediate bases), unguarded as the network's.
        auto wetSteps = wetFilter.SZBase2x::steps<N, false>();
        tail ([&wetSteps] (double* v) { wetSteps (v); });
        wetFilter.SZBase2x::keep (wetSteps);
    }
    else
    {
        ModulationDetail::runOf<N> (wet, n).through (wetFilter);
        tail ([] (double*) {});
    }
    outputLowpass.setStates (lowpassState[0], lowpassState[1]);
    dcBlocker.keep (blocker);
}

// Flattened: every step of the chain inlined into the one function built
// for the wide registers.
[[gnu::flatten]] FDEK_WIDE_TARGET void DeluxeElectricMistressFlanger::runChainWide (float* left, float* right,
                                                                                    int numSamples) noexcept
{
    runChain (*this, left, right, numSamples);
}

//==============================================================================
Flanger117::Flanger117() : FlangerModel ("Flanger117", true, true) { initialiseEngine(); }

void Flanger117::flushTiny() noexcept { flushAll (preEmphasis, antiAliasing, reconstruction, deEmphasis); }

void Flanger117::prepareBody()
{
    limiterOffset = limiter.networkByCells (OpampLimiter::softLimit (0.0));
    updateAll (preEmphasis, antiAliasing, reconstruction, deEmphasis);
    prepareFlanger (false);
}

// Flattened: the cut loop grew past what the inliner takes in on its
// own, and a filter step called out of line each sample costs more than
// the cut saves.
template <int N>
[[gnu::flatten]] void Flanger117::run (LaneBlock<N> x, float (*lfo)[maxRun], const double* mix, bool opposed) noexcept
{
    const int n = x.length;
    {
        // The pre-emphasis and the LFO's smoother in one loop: their
        // recursions overlap.
        auto pre = preEmphasis.steps<N>();
        auto smoother = lfoSteps<N> (opposed);
        double* const x0 = x.v[0];
        double* const x1 = x.v[N - 1];
        int k = 0;
        if constexpr (N == 1)
            for (; k + 1 < n; k += 2)
            {
                x0[k] = pre (x0[k]);
                x0[k + 1] = pre (x0[k + 1]);
                smoother.stepTwo (lfo, k);
            }
        for (; k < n; ++k)
        {
            BbdRuns::unpack<N> (pre (BbdRuns::pack<N> (x0, x1, k)), x0, x1, k);
            smoother.step (lfo, k);
        }
        preEmphasis.keep (pre);
        keepLfo (smoother);
    }
    // The loop's states in locals over the piece (BbdFilterSetsRuns.h).
    double state[2] = { feedbackState[0], feedbackState[1] };
    auto band = antiAliasing.steps<N>();
    auto rebuild = reconstruction.steps<N>();
    // The limiter, the network read by its cubic cells (double rounding
    // apart from the Lagrange form).
    const auto limit = [this] (double* s) {
        for (int c = 0; c < N; ++c)
            s[c] = OpampLimiter::softLimit (s[c]);
        for (int c = 0; c < N; ++c)
            s[c] = limiter.networkByCells (s[c]);
    };
    // The output stages (de-emphasis, Level ramp, output gain) for sample k.
    // Mono, they step where the loops leave the sample mixed, so the
    // de-emphasis's recursion overlaps the band-pass's instead of taking a
    // loop of its own; stereo, whose two lanes already fill the loops,
    // measured faster with that loop after them.
    constexpr bool outputInLoops = N == 1;
    auto emphasis = deEmphasis.steps<N>();
    auto levelGain = levelRamp.steps();
    const auto output = [&] (int k) {
        double y[2];
        for (int c = 0; c < N; ++c)
            y[c] = x.v[c][k];
        BbdRuns::unpack<N> (emphasis (BbdRuns::pack<N> (y, y + 1, 0)), y, y + 1, 0);
        const double g = levelGain.next();
        for (int c = 0; c < N; ++c)
            x.v[c][k] = (double) ((float) (y[c] * g) * -1.47f);
    };
    const auto loop = [&] (auto&& delay, auto&& regenerate, int begin, int end) {
        for (int k = begin; k < end; ++k)
        {
            double s[2];
            for (int c = 0; c < N; ++c)
                s[c] = x.v[c][k] + 1.25 * state[c];
            BbdRuns::unpack<N> (band (BbdRuns::pack<N> (s, s + 1, 0)), s, s + 1, 0);
            auto w = Lanes<N>::over (s);
            limit (s);
            for (int c = 0; c < N; ++c)
            {
                // The diode network's table is read slightly off its grid, so
                // 0 V in gives about 1e-5 out: a DC step into the line at
                // start-up that the filters turned into a transient heard
                // from silence.
                s[c] = delay (c, s[c] - limiterOffset, k);
            }
            bbd (w);
            BbdRuns::unpack<N> (rebuild (BbdRuns::pack<N> (s, s + 1, 0)), s, s + 1, 0);
            double fb[2];
            for (int c = 0; c < N; ++c)
                fb[c] = s[c];
            regenerate (fb);
            for (int c = 0; c < N; ++c)
            {
                state[c] = fb[c];
                x.v[c][k] = s[c] * mix[k] * (double) 1.8292683f + x.v[c][k] * (1.0 - mix[k]);
            }
            if constexpr (outputInLoops)
                output (k);
        }
    };
    // A span whose reads lie behind its writes: the reads and the BBD curve
    // as runs; the stages after the line (reconstruction, network: the
    // feedback) over the span; then the stages before it (sum, band-pass,
    // limiter) and the mix, which take the feedback of the sample before;
    // then the writes.
    const auto split = [&] (auto&& regenerate, int begin, int m, const float (*offsets)[maxRun]) {
        const int end = begin + m;
        double delayed[N][maxRun], feedback[N][maxRun], in[N][maxRun];
        for (int c = 0; c < N; ++c)
        {
            lines[(size_t) c].readRun (offsets[c] + begin, delayed[c] + begin, m);
            for (int k = begin; k < end; ++k)
                delayed[c][k] = BBDNonLinear::apply (delayed[c][k]);
        }
        if constexpr (N == 1)
        {
            // Mono: the reconstruction's first two sections as a diagonal
            // pair (FlangerEnginesDiagonal.h); the rest and the network
            // follow the pair's second section.
            FlangerDiagonal::run<5> (rebuild, delayed[0] + begin, m, [&] (int j, double v) {
                double fb[2];
                v = FlangerDiagonal::afterTwoSections<5> (rebuild, v);
                fb[0] = v;
                regenerate (fb);
                delayed[0][begin + j] = v;
                feedback[0][begin + j] = fb[0];
            });
        }
        else
            for (int k = begin; k < end; ++k)
            {
                double s[2], fb[2];
                BbdRuns::unpack<N> (rebuild (BbdRuns::pack<N> (delayed[0], delayed[N - 1], k)), s, s + 1, 0);
                for (int c = 0; c < N; ++c)
                    fb[c] = s[c];
                regenerate (fb);
                for (int c = 0; c < N; ++c)
                {
                    delayed[c][k] = s[c];
                    feedback[c][k] = fb[c];
                }
            }
        for (int k = begin; k < end; ++k)
        {
            double s[2];
            for (int c = 0; c < N; ++c)
                s[c] = x.v[c][k] + 1.25 * state[c];
            BbdRuns::unpack<N> (band (BbdRuns::pack<N> (s, s + 1, 0)), s, s + 1, 0);
            for (int c = 0; c < N; ++c)
            {
                in[c][k] = s[c];
                state[c] = feedback[c][k];
                x.v[c][k] = delayed[c][k] * mix[k] * (double) 1.8292683f + x.v[c][k] * (1.0 - mix[k]);
            }
            if constexpr (outputInLoops)
                output (k);
        }
        // The limiter as a run of its own: nothing in it carries from one
        // sample to the next, so its long chain per sample (lookup, cubic)
        // goes two samples a packed step, apart from the band-pass's
        // recursion.
        for (int c = 0; c < N; ++c)
        {
            limiter.limitRunByCells (in[c] + begin, in[c] + begin, m, limiterOffset);
            lines[(size_t) c].writeRun (in[c] + begin, m);
        }
    };
    loopSplitOrNot<N> (regeneration, lfo, n, loop, split);
    antiAliasing.keep (band);
    reconstruction.keep (rebuild);
    feedbackState[0] = state[0];
    feedbackState[1] = state[1];
    if constexpr (! outputInLoops)
        for (int k = 0; k < n; ++k)
            output (k);
    deEmphasis.keep (emphasis);
    levelRamp.keep (levelGain);
}

//==============================================================================
ElectricMistressFlanger::ElectricMistressFlanger() : FlangerModel ("ElectricMistressFlanger", false, false)
{
    initialiseEngine();
}

void ElectricMistressFlanger::flushTiny() noexcept { flushAll (dryPreEmphasis, dryDeEmphasis); }

void ElectricMistressFlanger::prepareBody()
{
    regeneration.setSecondPot (1.0f);
    dcBlocker.setCutoff (10.0f);
    updateAll (dryPreEmphasis, dryDeEmphasis, dcBlocker);
    prepareFlanger (true);
}

template <int N>
void ElectricMistressFlanger::run (LaneBlock<N> x, const float (*lfo)[maxRun], const double* mix) noexcept
{
    const int n = x.length;
    // The loop's states in locals over the piece (BbdFilterSetsRuns.h).
    double state[2] = { feedbackState[0], feedbackState[1] };
    auto pre = dryPreEmphasis.steps<N>();
    auto de = dryDeEmphasis.steps<N>();
    double* const x0 = x.v[0];
    double* const x1 = x.v[N - 1];
    // The loop closes sample by sample (pre-emphasis, mix, de-emphasis,
    // network, back to the sum): steady, its filters take the new input
    // last (inputLast), which shortens that path to a product and a sum or
    // two per section; the output moves by double rounding only.
    const auto loop = [&] (auto&& delay, auto&& regenerate, auto&& filter) {
        for (int k = 0; k < n; ++k)
        {
            regenerate (state);
            double y[2];
            BbdRuns::unpack<N> (BbdRuns::pack<N> (x0, x1, k), y, y + 1, 0);
            for (int c = 0; c < N; ++c)
                y[c] = y[c] + 1.4 * state[c];
            BbdRuns::unpack<N> (filter (pre, BbdRuns::pack<N> (y, y + 1, 0)), y, y + 1, 0);
            for (int c = 0; c < N; ++c)
            {
                const double d = BBDNonLinear::apply (delay (c, y[c], k));
                y[c] = y[c] * (1.0 - mix[k]) + d * mix[k];
            }
            BbdRuns::unpack<N> (filter (de, BbdRuns::pack<N> (y, y + 1, 0)), state, state + 1, 0);
            BbdRuns::unpack<N> (BbdRuns::pack<N> (state, state + 1, 0), x0, x1, k);
        }
    };
    if (steadyLoop<N> (regeneration))
    {
        auto regenerate = regeneration.steps<N>();
        steadyLines<N> (lfo, n, [&] (auto&& delay) {
            loop (
                delay, [&regenerate] (double* values) { regenerate.inputLast (values); },
                [] (auto& f, auto v) { return f.inputLast (v); });
        });
        regeneration.keep (regenerate);
    }
    else
        loopSteadyOrNot<N> (regeneration, lfo, n, [&] (auto&& delay, auto&& regenerate) {
            loop (delay, regenerate, [] (auto& f, auto v) { return f (v); });
        });
    dryPreEmphasis.keep (pre);
    dryDeEmphasis.keep (de);
    feedbackState[0] = state[0];
    feedbackState[1] = state[1];
    // Nothing else in this loop to overlap the DC blocker's state path
    // with: its path form.
    auto blocker = dcBlocker.pathSteps();
    outputTail (x, levelRamp, 1.57f, [&blocker] (double* y, int) {
        for (int c = 0; c < N; ++c)
            y[c] = blocker (c, y[c]);
    });
    dcBlocker.keep (blocker);
}

// The engines' processBody is written in the header and calls run for one
// and two lanes: both forms must exist here, whether or not this file's own
// code keeps an out-of-line copy (an -O2 build inlines them all away).
template void DeluxeElectricMistressFlanger::run<1> (LaneBlock<1>, float (*)[maxRun], const double*, bool) noexcept;
template void DeluxeElectricMistressFlanger::run<2> (LaneBlock<2>, float (*)[maxRun], const double*, bool) noexcept;
template void Flanger117::run<1> (LaneBlock<1>, float (*)[maxRun], const double*, bool) noexcept;
template void Flanger117::run<2> (LaneBlock<2>, float (*)[maxRun], const double*, bool) noexcept;
template void ElectricMistressFlanger::run<1> (LaneBlock<1>, const float (*)[maxRun], const double*) noexcept;
template void ElectricMistressFlanger::run<2> (LaneBlock<2>, const float (*)[maxRun], const double*) noexcept;

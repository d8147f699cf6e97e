#pragma once

// The bucket-brigade flangers: the input (emphasised) feeds a short BBD line
// swept by a capacitor-charge LFO between Delay and Delay + Depth ms (0..20
// ms), the line output saturates on the BBD curve, a regeneration network
// whose gain follows the Feedback pot feeds part of it back to the line's
// input, and the delayed signal is mixed with the dry one.
//
//   DeluxeElectricMistressFlanger (Royal)  input and emphasis filters,
//       feedback subtracted and doubled, a band-pass regeneration network,
//       an 800 Hz de-emphasis low-pass; output x -0.667
//   Flanger117 (Jet)                        emphasis, anti-aliasing and an
//       op-amp limiter before the line, a fifth-order reconstruction after,
//       a high-pass regeneration network; output x -1.47 (Delay and
//       Feedback stored at each other's index)
//   ElectricMistressFlanger (Electro)       the loop closes through the whole
//       de-emphasised mix, so Feedback acts even at Mix 0; output x 1.57
//
// The three share one frame (FlangerEngine): parameters, lines, LFO and its
// 72 Hz smoother, the feedback states.

#include "Dsp/Blocks/CpuFeatures.h"
#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Effects/Frame/LevelRamp.h"
#include "Dsp/Effects/Modulation/BbdFilterSets.h"
#include "Dsp/Effects/Modulation/ModulatingDelayLine.h"
#include "Dsp/Effects/Modulation/ModulationEngine.h"
#include "Dsp/Effects/Modulation/ModulationLanes.h"

#include <algorithm>
#include <array>
#include <tuple>

class FlangerEngine : public ModulationEngine
{
    // What the engine's own rows drive at block start: the lines' depth and
    // delay, the feedback, the mix's glide.
    void updateDepth() noexcept;
    void updateDelay() noexcept;
    void updateFeedback() noexcept;
    void startMixGlide() noexcept;

    using Rows = ModulationEngine::Rows<FlangerEngine>;

public:
    // One list: the Royal and the Electro hold Delay at 4 and Feedback at 5,
    // the Jet the two the other way round (jetRows).
    static constexpr auto rows = Rows::table ({
        Rows::onBypass(),
        Rows::rate (0.2f),
        Rows::rateSync (0.16666667f),
        Rows::design<&FlangerEngine::updateDepth> (Rows::knob ("Depth", "DEPTH", 0.2f)),
        Rows::design<&FlangerEngine::updateDelay> (Rows::knob ("Delay", "DELAY", 0.0f)),
        Rows::design<&FlangerEngine::updateFeedback> (Rows::knob ("Feedback", "FEEDBACK")),
        Rows::design<&FlangerEngine::startMixGlide> (Rows::knob ("Mix", "MIX")),
        Rows::level(),
        Rows::stereoOn(),
        Rows::syncOn(),
    });
    static constexpr auto jetRows = Rows::swapped (rows, "Delay", "Feedback");
    static constexpr auto parameters = ParameterRows::specsOf (rows);
    static constexpr auto jetParameters = ParameterRows::specsOf (jetRows);
    static_assert (ParameterRows::keysUnique (rows), "a key used twice");

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int rate = ParameterRows::at (rows, "Rate");
    static constexpr int rateSync = ParameterRows::at (rows, "RateSync");
    static constexpr int depth = ParameterRows::at (rows, "Depth");
    static constexpr int fourth = ParameterRows::at (rows, "Delay");
    static constexpr int fifth = ParameterRows::at (rows, "Feedback");
    static constexpr int mix = ParameterRows::at (rows, "Mix");
    static constexpr int level = ParameterRows::at (rows, "Level");
    static constexpr int stereoOnParameter = ParameterRows::at (rows, "StereoOn");
    static constexpr int syncOn = ParameterRows::at (rows, "SyncOn");
    static constexpr int numFlangerParameters = (int) rows.size();
    static_assert (ParameterRows::at (jetRows, "Feedback") == fourth && ParameterRows::at (jetRows, "Delay") == fifth,
                   "the Jet's Feedback at 4, its Delay at 5");

    static float depthMs (float x) noexcept { return x * 9.99f + 0.01f; }
    static float delayMs (float x) noexcept { return x * 10.0f; }

    const int delayParameter;
    const int feedbackParameter;

    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;

    const ModulatingDelayLine& getLine (int i) const noexcept { return lines[(size_t) i]; }

    // Tests: whether a model with a wide form (built for AVX registers, bit
    // for bit the baseline form) may take it where the processor has them,
    // and whether it does since the last prepare.
    void allowWideLanes (bool allowed) noexcept { wideLanesAllowed = allowed; }
    bool usesWideLanes() const noexcept { return wideLanes; }

protected:
    FlangerEngine (const char* dspName, bool jetOrder, bool smoothBothWhenTogether);

    virtual void applyFeedback (float feedback) noexcept = 0;

    // prepare, shared part (after the engine's own filters are set).
    void prepareFlanger (bool reapplyStereoOn);

    // Per sample: the smoothed LFO value of each lane.
    template <int N>
    void readLfo (float* v, bool opposed) noexcept
    {
        if constexpr (N == 1)
        {
            oscillator.readNextValue (&v[0]);
            lfoSmoother.lowpassMonoFloat (v[0]);
        }
        else if (opposed)
        {
            oscillator.readNextStereoValues (&v[0], &v[1]);
            lfoSmoother.lowpassStereoFloat (v[0], v[1]);
        }
        else if (smoothBoth)
        {
            oscillator.readNextValue (&v[0]);
            v[1] = v[0];
            lfoSmoother.lowpassStereoFloat (v[0], v[1]);
        }
        else
        {
            oscillator.readNextValue (&v[0]);
            lfoSmoother.lowpassMonoFloat (v[0]);
            v[1] = v[0];
        }
    }

    // readLfo's smoother as steps over a piece, its states in locals: for
    // an engine that smooths the raw values in a loop of its own with work
    // to overlap (the smoother's recursion alone would be a loop's whole
    // cost). step (lfo, k) smooths sample k of every lane in place, as
    // readLfo does; keepLfo hands the states back.
    template <int N>
    struct LfoSteps
    {
        OnePole::Recursion recursion;
        double left, right;
        bool both;

        // Samples k and k + 1 (mono), the second straight from the state
        // before the first: s[k+1] = (b0 x[k+1] + m b0 x[k]) + m^2 s[k-1],
        // m = -a1, so the recursion's path is one step a pair. Sample k is
        // step ()'s bit for bit; k + 1 is the same sum in another order
        // (double rounding apart, the guard on both).
        void stepTwo (float (*lfo)[ModulationDetail::maxRun], int k) noexcept
        {
            static_assert (N == 1, "mono");
            const double m = -recursion.a1;
            const double first = recursion.b0 * (double) lfo[0][k];
            const double second = recursion.b0 * (double) lfo[0][k + 1] + m * first;
            lfo[0][k] = (float) OnePoleDetail::guardedSum (first, m * left);
            left = OnePoleDetail::guardedSum (second, (m * m) * left);
            lfo[0][k + 1] = (float) left;
        }

        void step (float (*lfo)[ModulationDetail::maxRun], int k) noexcept
        {
            left = recursion ((double) lfo[0][k], left);
            lfo[0][k] = (float) left;
            if constexpr (N == 2)
            {
                if (both)
                {
                    right = recursion ((double) lfo[1][k], right);
                    lfo[1][k] = (float) right;
                }
                else
                    lfo[1][k] = lfo[0][k];
            }
        }
    };

    template <int N>
    LfoSteps<N> lfoSteps (bool opposed) const noexcept
    {
        return { lfoSmoother.recursion(), lfoSmoother.getLeftState(), lfoSmoother.getRightState(),
                 opposed || smoothBoth };
    }

    template <int N>
    void keepLfo (const LfoSteps<N>& steps) noexcept
    {
        lfoSmoother.setStates (steps.left, steps.right);
    }

    // The block loop, a piece of the flush clock at a time (at most
    // FlushClock::period samples): the LFO values and the mix of every
    // sample first (they hear nothing of the signal), then the engine's
    // run (lanes, lfo values, mix) over the piece. An engine with
    // smoothsLfo takes the oscillator's raw values and smooths them itself
    // (lfoSteps), run (lanes, lfo values, mix, opposed). A Mix change moves along
    // a ramp rather than stepping at the block start. The engine's
    // unguarded filters are flushed on the flush clock (engine.flushTiny ()).
    template <class Engine>
    void runChain (Engine& engine, float* left, float* right, int numSamples)
    {
        static_assert (FlushClock::period <= ModulationDetail::maxRun, "a piece fits a run");
        auto flush = [&] { engine.flushTiny(); };
        const bool opposed = right != nullptr && isStereoOn();
        flushClock.over (
            numSamples,
            [&] (int start, int n) {
                if (right == nullptr)
                    runPiece<1> (engine, left + start, nullptr, n, false);
                else
                    runPiece<2> (engine, left + start, right + start, n, opposed);
            },
            flush);
    }

    template <int N, class Engine>
    void runPiece (Engine& engine, float* left, float* right, int n, bool opposed)
    {
        using ModulationDetail::maxRun;
        float* io[2] = { left, right };
        double lanes[N][maxRun];
        float lfo[N][maxRun];
        double mixes[maxRun];
        if constexpr (Engine::smoothsLfo)
        {
            // The raw readings as a run (the engine smooths them).
            oscillator.readRun (lfo[0], N == 2 && opposed ? lfo[N - 1] : nullptr, n);
            if constexpr (N == 2)
                if (! opposed)
                    for (int k = 0; k < n; ++k)
                        lfo[1][k] = lfo[0][k];
        }
        else
            for (int k = 0; k < n; ++k)
            {
                float v[N];
                readLfo<N> (v, opposed);
                for (int c = 0; c < N; ++c)
                    lfo[c][k] = v[c];
            }
        mixRamp.fill (mixes, n);
        for (int c = 0; c < N; ++c)
            for (int k = 0; k < n; ++k)
                lanes[c][k] = (double) io[c][k];
        if constexpr (Engine::smoothsLfo)
            engine.run (ModulationDetail::runOf<N> (lanes, n), lfo, mixes, opposed);
        else
            engine.run (ModulationDetail::runOf<N> (lanes, n), lfo, mixes);
        for (int c = 0; c < N; ++c)
            for (int k = 0; k < n; ++k)
                io[c][k] = (float) lanes[c][k];
    }

    // A piece's feedback loop, loop (delay, regenerate), run one of two
    // ways with the same arithmetic. Steady (no line glide, no ramp in the
    // regeneration network), the lines' sweep offsets are taken for the
    // whole piece first and the network's coefficients and histories are
    // locals; otherwise each sample goes through the line's and the
    // network's own sample calls. delay (lane, value, k) gives the line's
    // delayed value; regenerate (values) filters the lanes in place.
    template <int N, class Regeneration>
    bool steadyLoop (const Regeneration& regeneration) const noexcept
    {
        return regeneration.isSettled() && lines[0].isSteady() && lines[(size_t) N - 1].isSteady();
    }

    // Steady lines: their sweep offsets for the piece, then
    // loop (delay) with delay (lane, value, k) as in loopSteadyOrNot.
    template <int N, class Loop>
    void steadyLines (const float (*lfo)[ModulationDetail::maxRun], int n, const Loop& loop) noexcept
    {
        float offsets[N][ModulationDetail::maxRun];
        for (int c = 0; c < N; ++c)
            lines[(size_t) c].sweepOffsets (lfo[c], offsets[c], n);
        loop ([this, &offsets] (int c, double v, int k) { return lines[(size_t) c].writeRead (v, offsets[c][k]); });
    }

    template <int N, class Regeneration, class Loop>
    void loopSteadyOrNot (Regeneration& regeneration, const float (*lfo)[ModulationDetail::maxRun], int n,
                          const Loop& loop) noexcept
    {
        if (steadyLoop<N> (regeneration))
        {
            auto regenerate = regeneration.template steps<N>();
            steadyLines<N> (lfo, n, [&] (auto&& delay) {
                loop (delay, [&regenerate] (double* values) { regenerate (values); });
            });
            regeneration.keep (regenerate);
        }
        else
            loop (
                [this, lfo] (int c, double v, int k) {
                    lines[(size_t) c].process (v, tap, lfo[c][k]);
                    return v;
                },
                [&regeneration] (double* values) { Lanes<N>::over (values).through (regeneration); });
    }

    // A feedback loop closed through the lines, cut into spans where it can
    // be. Steady, wherever every lane's reads over a span lie behind the
    // span's writes (readsBehind), the span goes to split (steps, k, m,
    // offsets), steps the network's settled steps (steps (values) filters
    // the lanes in place, as regenerate does; its coefficients and
    // histories are there for a caller that steps them its own way): its
    // reads first (readRun), then the stages after the line,
    // then those before it, then the writes (writeRun), each a shorter
    // chain of its own. The samples between such spans, and every sample of
    // a piece that is not steady, go through loop (delay, regenerate,
    // begin, end) as in loopSteadyOrNot. The arithmetic is the same both ways.
    // With guarded false the network's steady steps leave out the 1e-20
    // guard (SZBaseTransitions.h), for an engine that flushes the network
    // on its flush clock.
    template <int N, bool guarded = true, class Regeneration, class Loop, class Split>
    void loopSplitOrNot (Regeneration& regeneration, const float (*lfo)[ModulationDetail::maxRun], int n,
                         const Loop& loop, const Split& split) noexcept
    {
        if (! steadyLoop<N> (regeneration))
        {
            loopSteadyOrNot<N> (regeneration, lfo, n,
                                [&] (auto&& delay, auto&& regenerate) { loop (delay, regenerate, 0, n); });
            return;
        }
        auto steps = regeneration.template steps<N, guarded>();
        const auto regenerate = [&steps] (double* values) { steps (values); };
        float offsets[N][ModulationDetail::maxRun];
        for (int c = 0; c < N; ++c)
            lines[(size_t) c].sweepOffsets (lfo[c], offsets[c], n);
        const auto delay = [this, &offsets] (int c, double v, int k) {
            return lines[(size_t) c].writeRead (v, offsets[c][k]);
        };
        // Shorter spans than this cost more cut apart than they save.
        constexpr int shortestSpan = 4;
        for (int k = 0; k < n;)
        {
            int m = lines[0].readsBehind (offsets[0] + k, n - k);
            if constexpr (N == 2)
                m = lines[1].readsBehind (offsets[1] + k, m);
            if (m >= shortestSpan)
            {
                split (steps, k, m, offsets);
                k += m;
            }
            else
            {
                loop (delay, regenerate, k, k + 1);
                ++k;
            }
        }
        regeneration.keep (steps);
    }

    WavetableTriOscILP30 oscillator;
    std::array<ModulatingDelayLine, 2> lines;
    OnePole lfoSmoother;
    LevelRamp mixRamp;
    double feedbackState[2] = { 0.0, 0.0 };
    double tap = 0.0;
    FlushClock flushClock;
    bool wideLanes = false, wideLanesAllowed = true;

private:
    const bool smoothBoth;
};

//==============================================================================
// What the three flangers do alike around their own stages: each lists them
// once (stages (), in the order their rates, clearing and initialising go),
// its regeneration network takes the Feedback pot, and its body is
// runChain over its own run.
template <class Model>
class FlangerModel : public FlangerEngine
{
public:
    void setSampleRate (float fs) override
    {
        FlangerEngine::setSampleRate (fs);
        StageList::setSampleRate (self().stages(), fs);
    }

    void clearState() override
    {
        FlangerEngine::clearState();
        StageList::clearState (self().stages());
    }

    void initialise() override
    {
        FlangerEngine::initialise();
        StageList::initialise (self().stages());
    }

protected:
    using FlangerEngine::FlangerEngine;

    void applyFeedback (float feedback) noexcept override
    {
        self().regeneration.setFeedback (feedback);
        self().regeneration.update();
    }

    void processBody (float* left, float* right, int numSamples) override
    {
        if constexpr (Model::hasWideForm)
            if (wideLanes)
            {
                self().runChainWide (left, right, numSamples);
                return;
            }
        runChain (self(), left, right, numSamples);
    }

private:
    Model& self() noexcept { return static_cast<Model&> (*this); }
};

//==============================================================================
class DeluxeElectricMistressFlanger : public FlangerModel<DeluxeElectricMistressFlanger>
{
public:
    DeluxeElectricMistressFlanger();

    // A piece stage by stage, the feedback loop (line to line) a sample at a
    // time: each stage still does its samples in order. The LFO comes raw
    // and is smoothed in the first loop.
    static constexpr bool smoothsLfo = true;
    template <int N>
    void run (LaneBlock<N> x, float (*lfo)[ModulationDetail::maxRun], const double* mix, bool opposed) noexcept;
    void flushTiny() noexcept;

    // The whole chain, the piece loop and the LFO's reading with it, built
    // for AVX registers (CpuFeatures.h): the same operations in the same
    // order, so the same samples, bit for bit; three-operand instructions
    // spare the register copies the baseline's two-operand forms need.
    static constexpr bool hasWideForm = true;
    FDEK_WIDE_TARGET void runChainWide (float* left, float* right, int numSamples) noexcept;

protected:
    void prepareBody() override;

private:
    friend class FlangerModel<DeluxeElectricMistressFlanger>;
    auto stages() noexcept { return std::tie (inputFilter, preEmphasis, feedbackPreEmphasis, regeneration, wetFilter, outputLowpass, dcBlocker); }

    DeluxeElectricMistressInputFilter inputFilter;
    DeluxeElectricMistressPreEmphasis preEmphasis, feedbackPreEmphasis;
    DeluxeElectricMistressFeedbackFilter regeneration;
    DeluxeElectricMistressWetFilter wetFilter;
    OnePole outputLowpass;
    OnePoleHighpass dcBlocker;
};

//==============================================================================
class Flanger117 : public FlangerModel<Flanger117>
{
public:
    Flanger117();
    static constexpr bool hasWideForm = false;

    // A piece stage by stage, the feedback loop (line to line) a sample at a
    // time: each stage still does its samples in order. The LFO comes raw
    // and is smoothed in the first loop.
    static constexpr bool smoothsLfo = true;
    template <int N>
    void run (LaneBlock<N> x, float (*lfo)[ModulationDetail::maxRun], const double* mix, bool opposed) noexcept;
    void flushTiny() noexcept;

protected:
    void prepareBody() override;

private:
    friend class FlangerModel<Flanger117>;
    auto stages() noexcept { return std::tie (preEmphasis, antiAliasing, reconstruction, regeneration, deEmphasis); }

    Flanger117PreEmphasis preEmphasis;
    Flanger117AntiAliasing antiAliasing;
    OpampLimiter limiter;
    Flanger117Reconstruction reconstruction;
    Flanger117FilterRegen regeneration;
    Flanger117DeEmphasis deEmphasis;
    double limiterOffset = 0.0; // the limiter's output for a silent input
};

//==============================================================================
class ElectricMistressFlanger : public FlangerModel<ElectricMistressFlanger>
{
public:
    ElectricMistressFlanger();
    static constexpr bool hasWideForm = false;

    // A piece stage by stage, the feedback loop (line to line) a sample at a
    // time: each stage still does its samples in order.
    static constexpr bool smoothsLfo = false;
    template <int N>
    void run (LaneBlock<N> x, const float (*lfo)[ModulationDetail::maxRun], const double* mix) noexcept;
    void flushTiny() noexcept;

protected:
    void prepareBody() override;

private:
    friend class FlangerModel<ElectricMistressFlanger>;
    auto stages() noexcept { return std::tie (regeneration, dryPreEmphasis, dryDeEmphasis, dcBlocker); }

    ElectricMistressFeedbackPreEmphasisFilter regeneration;
    ElectricMistresDryPreEmphasisFilter dryPreEmphasis;
    ElectricMistressDryDeEmphasisFilter dryDeEmphasis;
    OnePoleHighpass dcBlocker;
};

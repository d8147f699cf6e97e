#pragma once

// CompressorEngine: the frame of the three compressors. It holds their
// rows (CompressorRows), the 2x resampler their circuits run in and the
// output level's ramp, and does for each what they all did: every stage at
// twice the rate, cleared and initialised in the order the engine lists
// them, the level's glide. An engine (Derived) supplies
//
//   auto stages();               its circuit's stages (StageList.h)
//   void clearMemories();        what clearState resets besides the stages
//   void updateCompression();    the designs of the Compressor and Release
//   void updateRelease();        rows, at block start
//   primeSeconds                 the input its circuit runs through when
//                                switched on (SwitchOnPrimer): about as long
//                                as its attack takes to settle
//
// ends its prepareBody with prepareOutput (or prepareLevel), runs its block
// through runBlock, and calls
// setSampleRate and initialiseEngine at the end of its constructor.
// Switched on, each comes in primed on the input it let pass while bypassed
// (SwitchOnPrimer).
//
// An engine's processBody calls runForm, which runs the engine's
//   void runCircuit (float* left, float* right, int numSamples);
// (FDEK_FILTER_INLINE, its block through runBlock). Where the processor has
// AVX (asked at prepare; allowWideLanes can forbid it) runForm takes a twin
// of that loop built for it (FDEK_WIDE_TARGET, CpuFeatures.h): the same
// operations in the same order, bit for bit, in three-operand instructions
// (a fifth fewer of them, the register copies gone). Everything the loop
// calls is inlined into it (FDEK_FILTER_INLINE, FDEK_LOOP_INLINE on the
// circuit lambdas), so the twin holds the whole loop.

#include "Dsp/Blocks/CpuFeatures.h"
#include "Dsp/Blocks/RateBands.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Blocks/StereoLanes.h"
#include "Dsp/Effects/Dynamics/CompressorRows.h"
#include "Dsp/Effects/Dynamics/SwitchOnPrimer.h"
#include "Dsp/Effects/Dynamics/TwoTimesResampler.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/LevelRamp.h"

// On an engine's circuit lambda: inlined into the loop that calls it.
#if defined(__GNUC__) || defined(__clang__)
#define FDEK_LOOP_INLINE __attribute__ ((always_inline))
#else
#define FDEK_LOOP_INLINE
#endif

template <class Derived, bool releaseBeforeCompression>
class CompressorEngine : public EffectEngine
    , public CompressorRows::Indices<releaseBeforeCompression>
{
    using Indices = CompressorRows::Indices<releaseBeforeCompression>;

    // What the rows drive at block start: the engine's compression and
    // release designs, the level's glide.
    void designCompression() noexcept { self().updateCompression(); }
    void designRelease() noexcept { self().updateRelease(); }
    void startLevelGlide() noexcept
    {
        levelRamp.target = getParameter (Indices::level);
        levelRamp.restart();
    }

public:
    static constexpr auto rows = releaseBeforeCompression
                                     ? CompressorRows::releaseFirst<CompressorEngine> (
                                         &ParameterRows::run<CompressorEngine, &CompressorEngine::designCompression>,
                                         &ParameterRows::run<CompressorEngine, &CompressorEngine::designRelease>,
                                         &ParameterRows::run<CompressorEngine, &CompressorEngine::startLevelGlide>)
                                     : CompressorRows::rows<CompressorEngine> (
                                         &ParameterRows::run<CompressorEngine, &CompressorEngine::designCompression>,
                                         &ParameterRows::run<CompressorEngine, &CompressorEngine::designRelease>,
                                         &ParameterRows::run<CompressorEngine, &CompressorEngine::startLevelGlide>);
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    void setSampleRate (float rate) override
    {
        EffectEngine::setSampleRate (rate);
        StageList::setSampleRate (self().stages(), 2.0f * rate);
        levelRamp.setLength (RateBands::rampLength (rate));
        primer.allocate ((int) (Derived::primeSeconds * (double) rate), getBufferCapacity());
    }

    void clearState() override
    {
        StageList::clearState (self().stages());
        self().clearMemories();
        resampler.clearState();
        primer.clear();
    }

    // The frame's, keeping the input of every block it lets pass while
    // bypassed; from a block that starts bypassed on, the circuit is to
    // catch up over what was kept once it runs.
    void processStereo (float* left, float* right, int numSamples) override
    {
        const bool bypassed = getFadeState() == BypassFadeState::bypassed;
        if (bypassed)
            primer.start (bypassFadeLength (sampleRate));
        EffectEngine::processStereo (left, right, numSamples);
        if (bypassed && getFadeState() == BypassFadeState::bypassed)
            primer.keep (left, right, numSamples);
    }
    void processMono (float* samples, int numSamples) override
    {
        const bool bypassed = getFadeState() == BypassFadeState::bypassed;
        if (bypassed)
            primer.start (bypassFadeLength (sampleRate));
        EffectEngine::processMono (samples, numSamples);
        if (bypassed && getFadeState() == BypassFadeState::bypassed)
            primer.keep (samples, nullptr, numSamples);
    }

    void initialise() override
    {
        StageList::initialise (self().stages());
    }

    // Whether the twin built for AVX may run (where the processor has it),
    // from the next prepare on; and whether it runs.
    void allowWideLanes (bool allowed) noexcept { wideLanesAllowed = allowed; }
    bool usesWideLanes() const noexcept { return wideLanes; }

protected:
    explicit CompressorEngine (const char* dspName) : EffectEngine (dspName, rows, parameters, Frame {}) { }

    // The level at its knob at once (prepare), over the ramp of this rate.
    void prepareLevel() noexcept
    {
        wideLanes = wideLanesAllowed && CpuFeatures::hasWideLanes();
        levelRamp.setLength (RateBands::rampLength (sampleRate));
        levelRamp.target = getParameter (Indices::level);
        levelRamp.jump();
    }

    // The end of every engine's prepare: its output high-pass at its fixed
    // corner, then the level.
    template <class Highpass>
    void prepareOutput (Highpass& outputHighpass, float cornerHz) noexcept
    {
        outputHighpass.setCutoff (cornerHz);
        outputHighpass.update();
        prepareLevel();
    }

    // The block through the engine's circuit: mono (u) on a mono input;
    // on a pair stereo (l, r, link), link the LinkOn switch as the block
    // starts.
    template <class Mono, class Stereo>
    FDEK_FILTER_INLINE void runBlock (float* left, float* right, int numSamples, float outputScale, Mono&& mono, Stereo&& stereo) noexcept
    {
        const float* inLeft = primer.input (0, left);
        if (right == nullptr)
        {
            auto step = [&] (double& l, double&) FDEK_LOOP_INLINE { l = resampler.processMono (l, mono); };
            if (primer.isBusy())
                runPrimed (inLeft, nullptr, left, nullptr, numSamples, outputScale, step);
            else
                runMono (inLeft, left, numSamples, outputScale, mono);
        }
        else
        {
            const float* inRight = primer.input (1, right);
            const bool link = getParameter (Indices::linkOn) > 0.5f;
            auto circuit = [&stereo, link] (double& l, double& r) FDEK_LOOP_INLINE { stereo (l, r, link); };
            auto step = [&] (double& l, double& r) FDEK_LOOP_INLINE { resampler.processStereo (l, r, circuit); };
            if (primer.isBusy())
                runPrimed (inLeft, inRight, left, right, numSamples, outputScale, step);
            else
                runStereo (inLeft, inRight, left, right, numSamples, outputScale, circuit);
        }
        primer.blockDone();
    }

    // The block through the circuit at twice the rate, each sample leaving
    // times the level's gain and the engine's output scale: circuit (u)
    // returns the mono sample, circuit (l, r) works on the pair in place.
    // The input (in) may be the frame's copy of the block (SwitchOnPrimer).
    template <class Circuit>
    FDEK_FILTER_INLINE void runMono (const float* in, float* samples, int numSamples, float outputScale, Circuit& circuit) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            samples[i] = (float) resampler.processMono ((double) in[i], circuit) * gain * outputScale;
        }
    }
    template <class Circuit>
    FDEK_FILTER_INLINE void runStereo (const float* inLeft, const float* inRight, float* left, float* right, int numSamples,
                                       float outputScale, Circuit& circuit) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            double l = (double) inLeft[i], r = (double) inRight[i];
            resampler.processStereo (l, r, circuit);
            left[i] = (float) l * gain * outputScale;
            right[i] = (float) r * gain * outputScale;
        }
    }
    // While the primer catches up or fades the circuit in (right null: mono).
    template <class Step>
    FDEK_FILTER_INLINE void runPrimed (const float* inLeft, const float* inRight, float* left, float* right, int numSamples,
                                       float outputScale, Step& step) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            const double x = (double) inLeft[i], y = right != nullptr ? (double) inRight[i] : x;
            primer.run (x, y, gain, outputScale, left + i, right != nullptr ? right + i : nullptr, step);
        }
    }

    // The frame's copy of a fading block's input (SwitchOnPrimer).
    void captureDry (const float* left, const float* right, float* dryLeft, float* dryRight, int numSamples,
                     bool fromInput) noexcept override
    {
        EffectEngine::captureDry (left, right, dryLeft, dryRight, numSamples, fromInput);
        if (fromInput)
            primer.keepInput (left, right, numSamples);
    }

    void allocateBodyBuffers (int numSamples, bool grow) override
    {
        EffectEngine::allocateBodyBuffers (numSamples, grow);
        if (grow)
            primer.allocate ((int) (Derived::primeSeconds * (double) sampleRate), numSamples);
    }

    // The engine's block through its runCircuit, in the form for the processor.
    void runForm (float* left, float* right, int numSamples) noexcept
    {
#if FDEK_WIDE_LANES
        if (wideLanes)
        {
            runWide (left, right, numSamples);
            return;
        }
#endif
        self().runCircuit (left, right, numSamples);
    }

    TwoTimesResampler resampler;
    LevelRamp levelRamp;

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

#if FDEK_WIDE_LANES
    FDEK_WIDE_TARGET void runWide (float* left, float* right, int numSamples) noexcept
    {
        self().runCircuit (left, right, numSamples);
    }
#endif

    SwitchOnPrimer primer;
    bool wideLanes = false, wideLanesAllowed = true;
};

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
//
// ends its prepareBody with prepareOutput (or prepareLevel), runs its block
// through runBlock, and calls
// setSampleRate and initialiseEngine at the end of its constructor.

#include "Dsp/Blocks/RateBands.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Effects/Dynamics/CompressorRows.h"
#include "Dsp/Effects/Dynamics/TwoTimesResampler.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/LevelRamp.h"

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
    }

    void clearState() override
    {
        StageList::clearState (self().stages());
        self().clearMemories();
        resampler.clearState();
    }

    void initialise() override
    {
        StageList::initialise (self().stages());
    }

protected:
    explicit CompressorEngine (const char* dspName) : EffectEngine (dspName, rows, parameters, Frame {}) { }

    // The level at its knob at once (prepare), over the ramp of this rate.
    void prepareLevel() noexcept
    {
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
    void runBlock (float* left, float* right, int numSamples, float outputScale, Mono&& mono, Stereo&& stereo) noexcept
    {
        if (right == nullptr)
        {
            runMono (left, numSamples, outputScale, mono);
            return;
        }
        const bool link = getParameter (Indices::linkOn) > 0.5f;
        auto circuit = [&stereo, link] (double& l, double& r) { stereo (l, r, link); };
        runStereo (left, right, numSamples, outputScale, circuit);
    }

    // The block through the circuit at twice the rate, each sample leaving
    // times the level's gain and the engine's output scale: circuit (u)
    // returns the mono sample, circuit (l, r) works on the pair in place.
    template <class Circuit>
    void runMono (float* samples, int numSamples, float outputScale, Circuit& circuit) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            samples[i] = (float) resampler.processMono ((double) samples[i], circuit) * gain * outputScale;
        }
    }
    template <class Circuit>
    void runStereo (float* left, float* right, int numSamples, float outputScale, Circuit& circuit) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            double l = (double) left[i], r = (double) right[i];
            resampler.processStereo (l, r, circuit);
            left[i] = (float) l * gain * outputScale;
            right[i] = (float) r * gain * outputScale;
        }
    }

    TwoTimesResampler resampler;
    LevelRamp levelRamp;

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};

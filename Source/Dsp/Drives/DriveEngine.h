#pragma once

// DriveEngine: the overdrive and distortion pedals on the module-engine
// frame (ModuleEngine: request stamps, chunking, the on/off fade that a
// toggle turns round from the gains reached, the rebuild behind silence).
// The frame adds what a pedal has around its circuit:
//
//   input gain      2 x InputVolume, ramped (SmoothVolumeFx), then a peak
//                   meter (0..1, decay time 0.2 s) that the panel reads
//   chain           the pedal's circuit stages in order, one of them an
//                   oversampled diode stage reading a device table
//   dry path        a copy of the input through the same oversampling
//                   filters (OversamplingAlignment), so dry and wet stay
//                   aligned at every factor; out = (1 - DryWet) dry +
//                   DryWet wet, DryWet ramped over 4.5 ms so a turn of the
//                   knob never steps
//   oversampling    the choice 1x/2x/4x/8x (step = round-half-even of the
//                   float value x 3, as the state writer stores it). A
//                   request equal to the factor in force or already on its
//                   way does nothing; any other one fades the output to
//                   silence (continuing from the gains reached when a fade
//                   runs), and the timer rebuilds the diode stage's and the
//                   dry path's filters with the factor requested then
//   missing tables  a pedal whose diode table did not load is silent where
//                   it would sound, passes its input while off, fades
//                   between the two as usual, and raises hasMissingData()
//
// Threads: knob setters (any thread) store atomics and ask the stages for a
// design at the next block; the rebuild runs on the message thread only
// while the audio thread has let the chain go (Silent or Bypassed).
//
// An engine is DriveEngineWith<Chain>: the chain names its stages once
// (stages()), marks the oversampled one (oversampled()), routes the three
// knobs (setKnob) and runs a block over lanes (process).

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversamplingAlignment.h"
#include "Dsp/Blocks/StageList.h"
#include "Processor/Module/ModuleEngine.h"
#include "Processor/Module/SmoothVolume.h"

#include <atomic>
#include <memory>

class DriveEngine : public ModuleEngine
{
public:
    enum Parameter
    {
        onBypass,
        inputVolume,
        drive, // "Overdrive" or "Distortion"
        tone,
        level,
        dryWet,
        oversampling,
        numDriveParameters
    };

    // The two parameter lists: only the name of the drive knob differs.
    static const ParameterSpec overdriveParameters[numDriveParameters];
    static const ParameterSpec distortionParameters[numDriveParameters];

    static constexpr float meterFloor = 2.0e-8f;

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void prepare() override;

    // Any thread.
    bool hasMissingData() const noexcept { return ! tablesLoaded; }
    float getInputPeak() const noexcept { return inputPeakShared.load (std::memory_order_relaxed); }
    int getRequestedExponent() const noexcept { return requestedExponent.load (std::memory_order_relaxed); }
    // The exponent the filters were last built for (before the rate's cap).
    int getAppliedExponent() const noexcept { return appliedExponent.load (std::memory_order_relaxed); }
    float getDryWet() const noexcept { return dryWetTarget.load (std::memory_order_relaxed); }

    static int dryWetRampLength (float rate) noexcept { return juce::jmax (1, bypassFadeLength (rate)); }
    static float peakReleaseFor (float rate) noexcept { return std::exp (-1000.0f / (rate * 200.0f)); }

protected:
    DriveEngine (const char* dspName, const ParameterSpec* parameters);

    // Set once by the constructor of the engine, before any other thread sees it.
    bool tablesLoaded = false;

    //==========================================================================
    // What DriveEngineWith supplies from its chain.
    virtual void chainSetSampleRate (float rate) = 0;
    virtual void chainClearState() = 0;
    virtual void chainInitialise() = 0;
    // Designs every stage but the oversampled one with the knobs as they stand.
    virtual void chainUpdate() = 0;
    // The oversampled stage: a full preparation, or only its filters.
    virtual void chainPrepareOversampling (int exponent) = 0;
    virtual void chainRebuildOversampling (int exponent) = 0;
    virtual void chainProcess (float* left, float* right, int numSamples) noexcept = 0;
    virtual void chainSetKnob (int parameter, float value) = 0;

private:
    // ModuleEngine
    void processBody (float* left, float* right, int numSamples) override;
    void applyParameter (int index, float value) override;
    bool performRequest (int index) override;
    void rebuild() override;
    void prepareBody() override;
    void allocateBodyBuffers (int numSamples, bool grow) override;

    void applyOversampling (int exponent);

    SmoothVolumeFx inputVolumeStage;
    OversamplingAlignment dryAlignment;

    // Requested values (any thread).
    std::atomic<int> requestedExponent { 0 };
    std::atomic<int> appliedExponent { 0 };
    std::atomic<float> dryWetTarget { 1.0f };
    std::atomic<float> inputPeakShared { 0.0f };

    // Audio thread.
    int scheduledExponent = 0; // the factor in force or on its way
    float inputPeak = 0.0f;
    float peakRelease = 0.999f;
    float dryWetGain = 1.0f, dryWetStep = 0.0f, dryWetRampTarget = 1.0f;
    int dryWetCount = 0;

    std::unique_ptr<float[]> dryLeft, dryRight;
};

template <class Chain>
class DriveEngineWith : public DriveEngine
{
public:
    // The timer stops before the chain it may rebuild is gone.
    ~DriveEngineWith() override { stopTimer(); }

    Chain& getChain() noexcept { return chain; }

protected:
    DriveEngineWith (const char* dspName, const ParameterSpec* parameters)
        : DriveEngine (dspName, parameters)
    {
        // The chain (a member) exists only now: its tables were read by its
        // constructor.
        tablesLoaded = chain.oversampled().isLoaded();
        initialiseEngine();
    }

private:
    void chainSetSampleRate (float rate) override { StageList::setSampleRate (chain.stages(), rate); }
    void chainClearState() override { StageList::clearState (chain.stages()); }
    void chainInitialise() override { StageList::initialise (chain.stages()); }

    void chainUpdate() override
    {
        auto& os = chain.oversampled();
        StageList::forEach (chain.stages(), [&os] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasUpdate<S>::value)
                if ((void*) &s != (void*) &os)
                    s.S::update();
        });
    }

    void chainPrepareOversampling (int exponent) override
    {
        chain.oversampled().setOversampling (exponent);
        chain.oversampled().prepareOversampling();
    }

    void chainRebuildOversampling (int exponent) override
    {
        chain.oversampled().setOversampling (exponent);
        chain.oversampled().updateOversampling();
    }

    void chainProcess (float* left, float* right, int numSamples) noexcept override
    {
        if (right == nullptr)
            chain.process (BlockLanes<1>::of (left, nullptr, numSamples));
        else
            chain.process (BlockLanes<2>::of (left, right, numSamples));
    }

    void chainSetKnob (int parameter, float value) override { chain.setKnob (parameter, value); }

    Chain chain;
};

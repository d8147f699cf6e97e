#pragma once

// DelayEngine: what the five delays share (digital, analog, tape, lo-fi and
// reverse). One parameter table with one set of laws:
//
//   Delay      free time (9^x - 1) x 0.25 s, taken to whole ms: 0..2000 ms
//   DelaySync  17 note values counted in eighth notes (1/32 triplet .. 2/1),
//              while DelaySyncOn; 4000 ms at most (the lines' length)
//   Rate       LFO (81^x - 1) x 0.25 Hz, or RateSync's note value while
//              RateSyncOn (ModulationRate); never below 0.01 Hz
//   Depth      (81^x - 1) x 0.3125 ms of extra delay at the LFO's top
//   Feedback   the gain of the regeneration loop, unmapped
//   Dry/Wet    x 2 (unity at the middle), ramped
//
// a delay time that never jumps (the line glides to every new target; a
// tempo change with a sync switch on re-derives both times at the next
// block), the LFO through a 1 Hz smoother (fast rates wobble the delay only
// slightly whatever the depth), ping-pong (the left line records both inputs
// halved, the feedback crosses sides, so echoes go left, right, left) and
// stereo modulation (the right channel's LFO half a period on), a mono input
// widened to stereo while either switch is on, and a tempo LED lit for the
// first half of every delay period (always lit at 50 ms or less, dark
// while not active).
//
// A tempo that is not finite or not positive holds the synced delay at
// 4000 ms and the synced rate at 0.01 Hz.
//
// DelayEngineOf (below) runs an engine's per-sample chain over its lanes in
// one of five loops chosen per block (mono; stereo by ping-pong x stereo
// modulation), with the LFO, the feedback memories and the wet and dry
// volumes; the engines supply their delay line, their voicing stages and
// the chain between input and wet volume.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleLanes.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Base/SmoothVolume.h"

#include <atomic>

class DelayEngine : public EffectEngine
{
    // What the rows drive: the stereo rule (either switch widens a mono
    // input) at once; at block start the delay time, the LFO's rate, the
    // depth's glide and the level ramps, from the stored values.
    void widen (float) { setStereoOn (getParameter (pingpongOn) > 0.5f || getParameter (stereoModOn) > 0.5f); }
    void updateDelayTime() noexcept;
    void updateLfoRate() noexcept;
    void updateDepth() noexcept;
    void updateDryLevel() noexcept;
    void updateWetLevel() noexcept;

    using Rows = EffectRows<DelayEngine>;

public:
    // Feedback has no row's setter: the loop reads it at each block.
    static constexpr auto rows = Rows::engine ({
        Rows::setAtOnce<&DelayEngine::widen> (Rows::toggle ("PingpongOn", "Ping-Pong")),
        Rows::design<&DelayEngine::updateDelayTime> (Rows::toggle ("DelaySyncOn", "Delay Sync")),
        Rows::design<&DelayEngine::updateDelayTime> (Rows::knob ("Delay", "Delay")),
        Rows::design<&DelayEngine::updateDelayTime> (Rows::choice ("DelaySync", "Delay", ChoiceTexts::delayDivisions, 0.625f)),
        Rows::knob ("Feedback", "Feedback"),
        Rows::setAtOnce<&DelayEngine::widen> (Rows::toggle ("StereoModOn", "Stereo Mod")),
        Rows::design<&DelayEngine::updateLfoRate> (Rows::toggle ("RateSyncOn", "Rate Sync")),
        Rows::design<&DelayEngine::updateLfoRate> (Rows::knob ("Rate", "Rate")),
        Rows::design<&DelayEngine::updateLfoRate> (Rows::choice ("RateSync", "Rate", ChoiceTexts::rateDivisions, 0.16666667f)),
        Rows::design<&DelayEngine::updateDepth> (Rows::knob ("Depth", "Depth", 0.0f)),
        Rows::design<&DelayEngine::updateDryLevel> (Rows::knob ("DryLevel", "Dry")),
        Rows::design<&DelayEngine::updateWetLevel> (Rows::knob ("WetLevel", "Wet")),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int pingpongOn = ParameterRows::at (rows, "PingpongOn");
    static constexpr int delaySyncOn = ParameterRows::at (rows, "DelaySyncOn");
    static constexpr int delay = ParameterRows::at (rows, "Delay");
    static constexpr int delaySync = ParameterRows::at (rows, "DelaySync");
    static constexpr int feedback = ParameterRows::at (rows, "Feedback");
    static constexpr int stereoModOn = ParameterRows::at (rows, "StereoModOn");
    static constexpr int rateSyncOn = ParameterRows::at (rows, "RateSyncOn");
    static constexpr int rate = ParameterRows::at (rows, "Rate");
    static constexpr int rateSync = ParameterRows::at (rows, "RateSync");
    static constexpr int depth = ParameterRows::at (rows, "Depth");
    static constexpr int dryLevel = ParameterRows::at (rows, "DryLevel");
    static constexpr int wetLevel = ParameterRows::at (rows, "WetLevel");
    static constexpr int numDelayParameters = (int) rows.size();

    static constexpr float maxDelayMs = 4000.0f;

    // Note values of DelaySync in eighth notes, and the knob's labels.
    static constexpr int numSyncEntries = 17;
    static const float syncEighths[numSyncEntries];
    static const char* const syncLabels[numSyncEntries];

    // Entry of a DelaySync value: x * 16 to the nearest integer (ties to
    // even); -1 outside the table.
    static int syncIndex (float delaySync) noexcept;

    // Free time in ms: floor ((9^x - 1) * 0.25 * 1000).
    static float freeDelayMs (float delay) noexcept;

    // (60 / tempo) * (eighths * 0.5) * 1000 ms (an index outside the table
    // counts 1 eighth); 4000 ms for a tempo not finite or not positive.
    static float syncedDelayMs (int index, float beatsPerMinute) noexcept;

    static float depthMs (float depthValue) noexcept;

    // The target delay the parameters ask for at a tempo (before the line's limit).
    float requestedDelayMs (float beatsPerMinute) const noexcept;

    // Delays widen a mono input while ping-pong or stereo modulation is on.
    bool isWideOutputOn() const noexcept override { return isStereoOn(); }

    // The tempo LED (message thread reads it; one block old at most).
    bool isTempoLedOn() const noexcept { return tempoLedOn.load (std::memory_order_relaxed); }

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    // The LFO value that reached the line at the last sample (left channel), for tests.
    float getLastLfo() const noexcept { return lastLfo; }
    float getLfoRate() const noexcept { return lfo.getRate(); }

    // The line's target delay in ms.
    virtual float getLineTargetDelay() const noexcept = 0;

protected:
    explicit DelayEngine (const char* dspName);

    void tempoChanged (float beatsPerMinute) override;
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

    // The engine's line: new target delay (then its glide), new depth
    // (then its glide unless preparing), update, jump to the targets.
    virtual void setLineDelay (float ms) noexcept = 0;
    virtual void setLineDepth (float ms) noexcept = 0;
    virtual void startLineDepthGlide() noexcept = 0;
    // Line and voicing: rate, clear, initialise, update, jump.
    virtual void setBlocksSampleRate (float rate) = 0;
    virtual void clearBlocks() noexcept = 0;
    virtual void initialiseBlocks() noexcept = 0;
    virtual void updateBlocks() noexcept = 0;
    virtual void jumpLineToTargets() noexcept = 0;
    // The per-sample chains over a block (right null in mono).
    virtual void runChain (float* left, float* right, int numSamples, bool pingpong, bool stereoMod) noexcept = 0;

    void advanceTempoLed (int numSamples) noexcept;

    // The next LFO value per lane, through the smoother.
    template <int N, bool stereoMod>
    void nextLfo (float* values) noexcept
    {
        if constexpr (N == 2 && stereoMod)
        {
            lfo.readNextStereoValues (&values[0], &values[1]);
            lfoSmoother.lowpassStereoFloat (values[0], values[1]);
        }
        else
        {
            lfo.readNextValue (&values[0]);
            lfoSmoother.lowpassMonoFloat (values[0]);
            for (int i = 1; i < N; ++i)
                values[i] = values[0];
        }
    }

    // Feedback into the line's input: ping-pong records both inputs halved
    // on the left, the right line only its feedback.
    template <int N, bool pingpong>
    void inject (Lanes<N> w) const noexcept
    {
        if constexpr (N == 2 && pingpong)
        {
            w[0] = 0.5 * (w[0] + w[1]) + feedbackGain * feedbackMemory[0];
            w[1] = feedbackGain * feedbackMemory[1];
        }
        else
        {
            for (int i = 0; i < N; ++i)
                w[i] += feedbackGain * feedbackMemory[i];
        }
    }

    // What the feedback path returned this sample; ping-pong crosses sides.
    template <int N, bool pingpong>
    void refill (Lanes<N> values) noexcept
    {
        if constexpr (N == 2 && pingpong)
        {
            feedbackMemory[1] = values[0];
            feedbackMemory[0] = values[1];
        }
        else
        {
            for (int i = 0; i < N; ++i)
                feedbackMemory[i] = values[i];
        }
    }

    // A one-pole on lanes: its high-pass (input minus low-pass) or low-pass.
    template <int N>
    static void highpass (OnePole& filter, Lanes<N> x) noexcept
    {
        highpassLanes (filter, x);
    }
    template <int N>
    static void lowpass (OnePole& filter, Lanes<N> x) noexcept
    {
        x.through (filter);
    }

    WavetableDelayOsc lfo;
    OnePole lfoSmoother;
    SmoothVolume wetVolume, dryVolume;
    double feedbackMemory[2] = { 0.0, 0.0 };
    double feedbackGain = 0.5; // Feedback, read at each block
    float lastLfo = 0.0f;

private:
    std::atomic<bool> tempoLedOn { true };
    float ledCounter = 0.0f;
};

//==============================================================================
// The loops of an engine: Derived supplies
//   Line line;                                  the delay line
//   auto stages();                               its voicing stages (StageList.h)
//   template <int N, bool pingpong>
//   void step (Lanes<N> w, const float* lfo);   input to wet, one sample
// and calls initialiseEngine at the end of its constructor.
template <class Derived, class Line>
class DelayEngineOf : public DelayEngine
{
public:
    float getLineTargetDelay() const noexcept override { return line.getDelay(); }
    const Line& getLine() const noexcept { return line; }

protected:
    using DelayEngine::DelayEngine;

    void setLineDelay (float ms) noexcept override
    {
        line.setDelay (ms);
        line.startDelayGlide();
    }
    void setLineDepth (float ms) noexcept override { line.setDepth (ms); }
    void startLineDepthGlide() noexcept override { line.startDepthGlide(); }

    void setBlocksSampleRate (float rate) override
    {
        line.setSampleRate (rate);
        line.setMaxDelay (maxDelayMs);
        StageList::setSampleRate (self().stages(), rate);
    }
    void clearBlocks() noexcept override
    {
        line.clearState();
        StageList::clearState (self().stages());
    }
    void initialiseBlocks() noexcept override
    {
        line.initialise();
        StageList::initialise (self().stages());
    }
    void updateBlocks() noexcept override
    {
        line.update();
        StageList::update (self().stages());
    }
    void jumpLineToTargets() noexcept override { line.jumpToTargets(); }

    void runChain (float* left, float* right, int numSamples, bool pingpong, bool stereoMod) noexcept override
    {
        if (right == nullptr)
            run<1, false, false> (left, right, numSamples);
        else if (pingpong)
            stereoMod ? run<2, true, true> (left, right, numSamples) : run<2, true, false> (left, right, numSamples);
        else
            stereoMod ? run<2, false, true> (left, right, numSamples) : run<2, false, false> (left, right, numSamples);
    }

    Line line;

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

    template <int N, bool pingpong, bool stereoMod>
    void run (float* left, float* right, int numSamples) noexcept
    {
        float* io[2] = { left, right };
        for (int i = 0; i < numSamples; ++i)
        {
            double w[N], dry[N];
            for (int c = 0; c < N; ++c)
                w[c] = dry[c] = (double) io[c][i];

            float lfoValues[N];
            nextLfo<N, stereoMod> (lfoValues);
            self().template step<N, pingpong> (Lanes<N>::over (w), lfoValues);

            Lanes<N>::over (w).through (wetVolume);
            Lanes<N>::over (dry).through (dryVolume);
            for (int c = 0; c < N; ++c)
                io[c][i] = (float) (dry[c] + w[c]);
            lastLfo = lfoValues[0];
        }
    }
};

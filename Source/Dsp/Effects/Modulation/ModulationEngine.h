#pragma once

// ModulationEngine: what the choruses, flangers, phasers and tremolos share
// on top of the effect frame: an LFO whose rate follows Rate / RateSync /
// SyncOn (free law of the family, or the tempo), a StereoOn switch that widens
// a mono input, and an output Level (gain 2 x Level, unity at 0.5) ramped by
// a SmoothVolume. Every change is carried out on the audio thread at block
// start from the request stamps: the rate, the level ramp, and whatever the
// engine adds through performModulationRequest.
//
// An engine: passes its table and the indices of these five controls, its
// LFO (a member, used only after initialiseEngine), and overrides
// processBody, performModulationRequest, prepareBody (calling
// prepareModulation), setSampleRate, clearState and initialise (each calling
// the base's).

#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/ModulationRate.h"
#include "Processor/Module/SmoothVolume.h"

class ModulationEngine : public EffectEngine
{
public:
    struct Controls
    {
        int rate, rateSync, syncOn, stereoOn, level;
        ModulationRate::FreeLaw law;
    };

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // For tests and panels.
    float getLfoRate() const noexcept { return lfo.getRate(); }
    double getLevelGain() const noexcept { return levelRamp.getCurrentGain(); }

    // 2 x Level: unity at 0.5.
    float levelGain() const noexcept { return 2.0f * getParameter (controls.level); }

protected:
    ModulationEngine (const char* dspName, const Table& engineTable, const Controls& engineControls,
                      OscBaseClass& engineLfo);

    // Audio thread, block start: rate and level here, the rest to the engine.
    bool performRequest (int index) final;
    virtual bool performModulationRequest (int /*index*/) { return true; }

    void tempoChanged (float /*beatsPerMinute*/) final { updateRate(); }

    // The LFO's rate from the knobs and the tempo (the step glides to it).
    void updateRate() noexcept;

    // prepare: the level target and rate at once, no glide pending.
    void prepareModulation() noexcept;

    bool isSyncOn() const noexcept { return getParameter (controls.syncOn) > 0.5f; }

    const Controls controls;
    OscBaseClass& lfo;
    SmoothVolume levelRamp;
};

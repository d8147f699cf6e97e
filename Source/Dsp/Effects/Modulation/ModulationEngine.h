#pragma once

// ModulationEngine: what the choruses, flangers, phasers and tremolos share
// on top of the effect frame: an LFO whose rate follows Rate / RateSync /
// SyncOn (free law of the family, or the tempo), a StereoOn switch that widens
// a mono input, and an output Level (gain 2 x Level, unity at 0.5) ramped by
// a SmoothVolume. Their rows (Rows below) redesign the rate and start the
// level ramp at block start; an engine's own rows add the rest.
//
// An engine: passes its rows (the five controls found in them by key), its
// free rate law and its LFO (a member, used only after initialiseEngine),
// and overrides processBody, prepareBody (calling prepareModulation),
// setSampleRate, clearState and initialise (each calling the base's).

#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/ModulationRate.h"
#include "Dsp/Base/SmoothVolume.h"

class ModulationEngine : public EffectEngine
{
public:
    // The rows of the five controls, in the words of an engine's rows
    // (Target: the engine): Rate, RateSync and SyncOn design the LFO's rate,
    // StereoOn runs the frame's stereo rule, Level starts its ramp.
    template <class Target>
    struct Rows : EffectRows<Target>
    {
        using Words = EffectRows<Target>;
        using Row = typename Words::Row;

        static constexpr Row rate (float defaultValue) noexcept
        {
            return Words::template design<&ModulationEngine::updateRate> (Words::knob ("Rate", "RATE", defaultValue));
        }
        static constexpr Row rateSync (float defaultValue) noexcept
        {
            return Words::template design<&ModulationEngine::updateRate> (
                Words::choice ("RateSync", "Rate", ChoiceTexts::rateDivisions, defaultValue));
        }
        static constexpr Row syncOn() noexcept
        {
            return Words::template design<&ModulationEngine::updateRate> (Words::toggle ("SyncOn", "Rate Sync"));
        }
        static constexpr Row stereoOn() noexcept { return Words::toggle ("StereoOn", "Stereo Mod"); }
        static constexpr Row level() noexcept
        {
            return Words::template design<&ModulationEngine::startLevelRamp> (Words::knob ("Level", "LEVEL"));
        }
    };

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
    template <class Target, std::size_t N>
    ModulationEngine (const char* dspName, const std::array<ParameterRow<Target>, N>& rows,
                      const std::array<ParameterSpec, N>& specs, ModulationRate::FreeLaw law, OscBaseClass& engineLfo)
        : EffectEngine (dspName, rows, specs,
                        Frame { Dispatch::stereoOption, ParameterRows::indexOf (rows, "StereoOn"), { ParameterRows::indexOf (rows, "SyncOn"), -1 } }),
          controls { ParameterRows::indexOf (rows, "Rate"), ParameterRows::indexOf (rows, "RateSync"),
                     ParameterRows::indexOf (rows, "SyncOn"), ParameterRows::indexOf (rows, "StereoOn"),
                     ParameterRows::indexOf (rows, "Level"), law },
          lfo (engineLfo)
    {
    }

    void tempoChanged (float /*beatsPerMinute*/) final { updateRate(); }

    // Off: the LFO moves on by the block.
    void heardWhileOff (const float* left, const float* right, int numSamples) noexcept override;

    // The LFO's rate from the knobs and the tempo (the step glides to it).
    void updateRate() noexcept;

    // The level's ramp to 2 x Level.
    void startLevelRamp() noexcept;

    // prepare: the level target and rate at once, no glide pending.
    void prepareModulation() noexcept;

    bool isSyncOn() const noexcept { return getParameter (controls.syncOn) > 0.5f; }

    const Controls controls;
    OscBaseClass& lfo;
    SmoothVolume levelRamp;
};

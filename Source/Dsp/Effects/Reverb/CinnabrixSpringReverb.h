#pragma once

// CinnabrixSpringReverb: the amp-style spring reverb module's engine, a thin
// frame around one CinnabrixSpring (which holds the whole path and its own
// wet and dry ramps). WetLevel is the wet gain itself, DryLevel twice the
// knob (0.5 is unity). Its parameters number WetLevel before DryLevel.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Reverb/SpringBlocks.h"

class CinnabrixSpringReverb : public EffectEngine
{
    // What the rows drive: the spring's stereo switch at once (after the
    // frame's stereo rule); at block start the level ramps.
    void setSpringStereo (float value) noexcept;
    void startWetRamp() noexcept;
    void startDryRamp() noexcept;

    using Rows = EffectRows<CinnabrixSpringReverb>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::setAtOnce<&CinnabrixSpringReverb::setSpringStereo> (Rows::toggle ("StereoOn", "Stereo")),
        Rows::design<&CinnabrixSpringReverb::startWetRamp> (Rows::knob ("WetLevel", "WET")),
        Rows::design<&CinnabrixSpringReverb::startDryRamp> (Rows::knob ("DryLevel", "DRY")),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int stereoOnParameter = ParameterRows::at (rows, "StereoOn");
    static constexpr int wetLevel = ParameterRows::at (rows, "WetLevel");
    static constexpr int dryLevel = ParameterRows::at (rows, "DryLevel");
    static constexpr int numSpringParameters = (int) rows.size();

    CinnabrixSpringReverb();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    const CinnabrixSpring& getSpring() const noexcept { return spring; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    CinnabrixSpring spring;
};

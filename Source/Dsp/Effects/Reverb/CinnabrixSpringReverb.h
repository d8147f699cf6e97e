#pragma once

// CinnabrixSpringReverb: the amp-style spring reverb module's engine, a thin
// frame around one CinnabrixSpring (which holds the whole path and its own
// wet and dry ramps). WetLevel is the wet gain itself, DryLevel twice the
// knob (0.5 is unity). Its parameters number WetLevel before DryLevel.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Reverb/SpringBlocks.h"

class CinnabrixSpringReverb : public EffectEngine
{
public:
    enum Parameter
    {
        onBypass,
        stereoOnParameter,
        wetLevel,
        dryLevel,
        numSpringParameters
    };

    static const ParameterSpec parameters[numSpringParameters];

    CinnabrixSpringReverb();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    const CinnabrixSpring& getSpring() const noexcept { return spring; }

protected:
    void applyEffectParameter (int index, float value) override;
    bool performRequest (int index) override;
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    CinnabrixSpring spring;
};

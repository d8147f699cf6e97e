#pragma once

// KillSwitch: a mute pedal. "OnBypass" on mutes: the wet path is silence, so
// the frame's 4.5 ms crossfade fades the input out, and back in when it is
// switched off again (from the weight reached, when switched mid-fade). It
// holds no signal memory, so the clearState after a fade-out has nothing to do.
// Defaults to off: a new kill switch passes the signal untouched.

#include "Dsp/Effects/Frame/EffectEngine.h"

class KillSwitch : public EffectEngine
{
    using Rows = EffectRows<KillSwitch>;

public:
    static constexpr auto rows = Rows::table ({ Rows::onBypass ("On", 0.0f) });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int numKillSwitchParameters = (int) rows.size();

    KillSwitch();

protected:
    void processBody (float* left, float* right, int numSamples) override;
};

#include "Dsp/Effects/Utility/KillSwitch.h"

#include <algorithm>

const ParameterSpec KillSwitch::parameters[numKillSwitchParameters] = {
    { "OnBypass", ParameterKind::toggle, 0, 0.0f, -1, "On" },
};

KillSwitch::KillSwitch()
    : EffectEngine ("KillSwitch", { parameters, numKillSwitchParameters, onBypass, -1 }, Frame {})
{
    initialiseEngine();
}

void KillSwitch::processBody (float* left, float* right, int numSamples)
{
    std::fill (left, left + numSamples, 0.0f);
    if (right != nullptr)
        std::fill (right, right + numSamples, 0.0f);
}

/*
 * Overwrites both channels with zeros whatever the input holds, leaving the right one out when its
 * pointer is null.
 */
#include "Dsp/Effects/Utility/KillSwitch.h"

#include <algorithm>

KillSwitch::KillSwitch()
    : EffectEngine ("KillSwitch", rows, parameters, Frame {})
{
    initialiseEngine();
}

void KillSwitch::processBody (float* left, float* right, int numSamples)
{
    std::fill (left, left + numSamples, 0.0f);
    if (right != nullptr)
        std::fill (right, right + numSamples, 0.0f);
}

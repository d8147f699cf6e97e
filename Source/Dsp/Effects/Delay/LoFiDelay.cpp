/*
 * Fixes the converter's resolution and both loop corners, then initialises the engine.
 */
#include "Dsp/Effects/Delay/LoFiDelay.h"

DeepBlueDelay::DeepBlueDelay() : DelayEngineOf ("DeepBlueDelay")
{
    bitReducer.setBits (12);
    loopHighpass.setCutoff (80.0f);
    feedbackLowpass.setCutoff (3386.2754f);
    initialiseEngine();
}

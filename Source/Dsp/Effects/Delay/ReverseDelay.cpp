/*
 * Sets the loop's DC-blocking corner, then initialises the engine.
 */
#include "Dsp/Effects/Delay/ReverseDelay.h"

BackTalkReverseDelay::BackTalkReverseDelay() : DelayEngineOf ("BackTalkReverseDelay")
{
    dcBlocker.setCutoff (5.0f);
    initialiseEngine();
}

/*
 * Sets no corners here; construction only names and initialises the engine.
 */
#include "Dsp/Effects/Delay/TapeDelay.h"

TapeDelay::TapeDelay() : DelayEngineOf ("TapeDelay") { initialiseEngine(); }

#pragma once

// The blocks and circuit stages of the Hydrane bass amps (Valve, Fet, Drive).
// Each amp is one whole-amp chain (HydraneChain.h) that runs, over whole
// oversampled blocks:
//
//   compressor -> pre-amp -> contour -> low/high -> mid-low -> mid-high ->
//   boosts -> power amp
//
// Block / stage          Kind                          Valve   Fet     Drive
// ---------------------  ----------------------------  ------  ------  -----------
// HydraneCompressor6     float block, per sample       yes     yes     yes
// HydranePreAmp1         valve stage, gain ramp        yes
// HydranePreAmp41        valve stage, fixed input                      1st
// HydranePreAmp2         gain network + tanh + AFG1            yes
// HydranePreAmp4         gain network + tanh + FreqCorr.               2nd
// HydraneContour1/2/3    knob stage, block form        1       2       3
// HydraneLowHigh1/2/3    knob stage, block form        1       2       3
// HydraneMidLow          knob stage, block form        yes     yes     yes
// HydraneMidHigh         knob stage, block form        yes     yes     yes
// HydraneLowHighBoost3   knob stage, block form        yes     yes     yes
// HydranePowerAmp1/2     float block, per sample       2       1       1
//
// HydraneCompressor.h, HydranePreAmps.h, HydraneEqualiserStages.h and
// HydranePowerAmps.h say what each models and how. The knob stages are the
// circuit stages of the other amps (LattoraStages.h) run through the block
// forms of their transposed-direct-form-II base; the blocks are driven by
// their chain on the audio thread only.

#include "Dsp/Amps/Hydrane/HydraneCompressor.h"
#include "Dsp/Amps/Hydrane/HydraneEqualiserStages.h"
#include "Dsp/Amps/Hydrane/HydranePowerAmps.h"
#include "Dsp/Amps/Hydrane/HydranePreAmps.h"

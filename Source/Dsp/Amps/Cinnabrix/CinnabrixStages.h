#pragma once

// Circuit stages of the Cinnabrix channel cores. Each stage models one
// network of the amplifier; its knobs become element values (resistances in
// single precision), the element values the coefficients of the analog
// transfer function in s, kept as term tables (CircuitTermStage.h), and its
// filter base (Dsp/Blocks) discretises them by the bilinear transform at the
// stage's own (oversampled) rate, ramps changes and filters one double sample
// at a time.
//
// Class               Base             Knobs (default 0.5)             Owners
// ------------------  ---------------  ------------------------------  -------------------------------
// MVCleanGainTS       ModSZBase6cD     setGain/Low/Mid/High            MVAmpCleanV2
// MVLeadGain          ModSZBase3cD     setGain                         MVAmpLeadV2
// MVLeadTS            ModSZBase3cD     setLow/Mid/High                 MVAmpLeadV2
// MVMasterPresence    ModSZBase2yTII   setPresence/Master              MVAmpCleanV2, MVAmpLeadV2
// BKVGGain            ModSZBase2yTII   setGain                         BKVGAmpCleanV2, BKVGAmpLeadV2
// BKVGTS              ModSZBase6cD     setLow/Mid/High                 BKVGAmpCleanV2, BKVGAmpLeadV2
// BKVGPresence        ModSZBase1yTII   setPresence                     BKVGAmpCleanV2, BKVGAmpLeadV2
// JCInput             SZBase4s         fixed                           JCAmpCleanV2, JCAmpLeadV2
// JCGain              ModSZBase2yTII   setGain                         JCAmpCleanV2, JCAmpLeadV2
// JCTSPresenceMaster  ModSZBase4cD     setLow/Mid/High/Presence/Master JCAmpCleanV2, JCAmpLeadV2
//
// Owners drive them as the Lattora stages (LattoraStages.h): rate and knobs,
// reset, update() out of the audio path; setters from any thread (the design
// follows at the stage's next startCoefficientRamp()); startCoefficientRamp()
// once per block and processMono / processStereo once per oversampled sample.
// getAnalogCoefficients (den, num) gives the analog polynomials (ascending
// powers of s) at the stored positions, getElements their element values.

#include "Dsp/Amps/Cinnabrix/CinnabrixAStages.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixBStages.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixCStages.h"

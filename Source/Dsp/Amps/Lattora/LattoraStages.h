#pragma once

// Circuit stages of the Lattora channel cores (and the Brandole tone stacks,
// which share the three-knob network). Each stage models one small network of
// the amplifier; its knobs become component values, the component values the
// coefficients of the analog transfer function in s, and its filter base
// (Dsp/Blocks) discretises them by the bilinear transform at the stage's own
// (oversampled) rate, ramps changes and filters one double sample at a time.
//
// Class               Base               Knobs (default)            Owners
// ------------------  -----------------  -------------------------  ------------------------------------
// AZCleanLeadTS       ModSZBase3cD       setLow/Mid/High (0.5)       AZAmpCleanV2, AZAmpLeadV2
// AZLeadBoostTS       ModSZBase3cD       setLow/Mid/High (0.5)       AZAmpLeadBoostV2
// AZLowShelf          CommonBase         setShelf (Hz, Q, dB)        AZAmpLeadV2, AZAmpLeadBoostV2
// CRVCleanLeadTS      ModSZBase5cD       setLow/Mid/High (0.5)       CRVAmpCleanV2, CRVAmpLeadV2
// CRVLeadBoostTS      ModSZBase5cD       setLow/Mid/High (0.5)       CRVAmpLeadBoostV2
// CRVGain             ModSZBase3cD       setGain (0.5)               CRVAmpLeadV2, CRVAmpLeadBoostV2
// CRVAfg1             SZBase3s           fixed                       CRVAmpLeadV2, CRVAmpLeadBoostV2
// CRVAfg2             SZBase2s           fixed                       CRVAmpLeadV2, CRVAmpLeadBoostV2
// KRKCleanTS          ModSZBase3x        setLow/Mid/High (0.5)       KRKAmpCleanV2
// KRKLeadTS           ModSZBase3cD       setLow/Mid/High (0.5)       KRKAmpLeadV2
// KRKLeadBoostTS      ModSZBase3cD       setLow/Mid/High (0.5)       KRKAmpLeadBoostV2
// KRKGain             ModSZBase2yTII     setGain (0.5)               KRKAmpLeadV2, KRKAmpLeadBoostV2
// KRKAfg1             SZBase2s           fixed                       KRKAmpLeadV2, KRKAmpLeadBoostV2
// KRKAfg2             SZBase1s           fixed                       KRKAmpLeadV2, KRKAmpLeadBoostV2
// JTM45ToneStackStage ModSZBase3c        setLow/High/Mid/Master (0)  Brandole preamps
// M800ToneStackStage  ModSZBase3c        setLow/High/Mid/Master (0)  Brandole preamps
// M900ToneStackStage  ModSZBase3c        setLow/High/Mid (0)         Brandole preamps
//
// How an owner drives them
//   prepare / channel selected / oversampling redesigned (audio not running,
//   or on the audio thread):
//       stage.setSampleRate (baseRate * oversamplingFactor);
//       stage.setLow (...) ...;           // from the owner's copies
//       stage.clearState(); stage.initialise();   // or reset()
//       stage.update();                   // first design applies at once
//   knob change (any thread, message thread included):
//       stage.setLow (value);             // stores it and requests a design;
//                                         // never call update() off the audio thread
//   every block (audio thread), before the first (oversampled) sample:
//       knobStage.startCoefficientRamp(); // runs a requested update(), starts the ramp
//       fixedStage.beginBlock();          // only needed if requestUpdate() was used on it
//   every (oversampled) sample:
//       stage.processMono (x);  or  stage.processStereo (l, r);     (double&)
//   AZLowShelf: setSampleRate (oversampled rate), setShelf (30.0f, 0.5f, 10.0f) in
//       the core's update, clear() from the core's clearState, processSample (x) /
//       processStereoSample (l, r) per oversampled sample.
//
// A setter alone is enough for a knob change to be heard: the design follows
// at the stage's next startCoefficientRamp(), so an owner never needs to call
// update() after a setter. A stage whose design the owner wants redone from
// another thread (e.g. a channel switch made on the message thread) gets
// requestUpdate(): the audio thread designs at that stage's next
// startCoefficientRamp() / beginBlock(). A knob or gain at a position that
// mutes the network (Master 0, Gain 0) designs exact silence.
// getAnalogCoefficients (den, num) gives the analog polynomials (ascending
// powers of s) at the stored positions, for checks and tools.

#include "Dsp/Amps/Lattora/LattoraIIStages.h"
#include "Dsp/Amps/Lattora/LattoraShelfGainStages.h"
#include "Dsp/Amps/Stages/ThreeKnobToneStack.h"

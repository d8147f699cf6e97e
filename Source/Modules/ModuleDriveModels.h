#pragma once

// The overdrive (300-304) and distortion (400-404) modules: one drive engine
// each on the effect module family (identity from the catalogue row, as
// many outputs as inputs, the engine's seven parameters stored in index
// order: OnBypass B, InputVolume / the drive knob / Tone / Level / DryWet N,
// Oversampling S3).

#include "Dsp/Drives/OverdriveDistortion/DriveEngines.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxBluesOverdriveModel = EffectModuleModel<BluesBreakerOverdrive2>;
using ModuleFxBoutiqueOverdriveModel = EffectModuleModel<CJOverdrive2>;
using ModuleFxMadOverdriveModel = EffectModuleModel<LittleGreenOverdrive2>;
using ModuleFxModernOverdriveModel = EffectModuleModel<OCDOverdrive2>;
using ModuleFxProOverdriveModel = EffectModuleModel<TS9Overdrive2>;
using ModuleFxClassicDistortionModel = EffectModuleModel<Distortion3Distortion2>;
using ModuleFxHeavyDistortionModel = EffectModuleModel<DS1Distortion2>;
using ModuleFxLeadDistortionModel = EffectModuleModel<SuperLeadDistortion2>;
using ModuleFxMetalDistortionModel = EffectModuleModel<CrunchBoxDistortion2>;
using ModuleFxProDistortionModel = EffectModuleModel<RatDistortion2>;

#pragma once

// The overdrive (300-304) and distortion (400-404) modules: one drive engine
// each on the effect module family (identity from the catalogue row, as
// many outputs as inputs, the engine's seven parameters stored in index
// order: OnBypass B, InputVolume / the drive knob / Tone / Level / DryWet N,
// Oversampling S3).

#include "Dsp/Drives/OverdriveDistortion/DriveEngines.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxBluesOverdriveModel = EffectModuleModel<BluesBreakerOverdrive2, 300>;
using ModuleFxBoutiqueOverdriveModel = EffectModuleModel<CJOverdrive2, 301>;
using ModuleFxMadOverdriveModel = EffectModuleModel<LittleGreenOverdrive2, 302>;
using ModuleFxModernOverdriveModel = EffectModuleModel<OCDOverdrive2, 303>;
using ModuleFxProOverdriveModel = EffectModuleModel<TS9Overdrive2, 304>;
using ModuleFxClassicDistortionModel = EffectModuleModel<Distortion3Distortion2, 400>;
using ModuleFxHeavyDistortionModel = EffectModuleModel<DS1Distortion2, 401>;
using ModuleFxLeadDistortionModel = EffectModuleModel<SuperLeadDistortion2, 402>;
using ModuleFxMetalDistortionModel = EffectModuleModel<CrunchBoxDistortion2, 403>;
using ModuleFxProDistortionModel = EffectModuleModel<RatDistortion2, 404>;

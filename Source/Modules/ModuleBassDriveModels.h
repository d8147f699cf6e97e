#pragma once

// The bass drive modules: one whole-circuit drive engine each on the effect
// module family, nine parameters stored in index order (OnBypass B,
// InputVolume / the five knobs / DryWet N, Oversampling S3).

#include "Dsp/Drives/Bass/BassDriveEngines.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxBassGrindeloDistortionModel = EffectModuleModel<GKDDBassDrive>;
using ModuleFxBassGritmorePreampModel = EffectModuleModel<EBSValveBassDrive>;
using ModuleFxBassThrumbelPreampModel = EffectModuleModel<SansBDLateBassDrive>;

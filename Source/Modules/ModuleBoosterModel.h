#pragma once

// The treble booster module (700): its engine on the effect module family,
// four parameters stored in index order (OnBypass B, HPFreq / Level N,
// Oversampling S3).

#include "Dsp/Drives/Booster/TrebleBoosterEngine.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxTollwickTrebleBoosterModel = EffectModuleModel<TollwickTrebleBooster>;

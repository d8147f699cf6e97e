#pragma once

// The filter modules on the effect module family.

#include "Dsp/Effects/Filter/HPLPFilter.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxHPLPFilterModel = EffectModuleModel<HPLPFilter, 1104>;

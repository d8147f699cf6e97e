#pragma once

// The filter modules on the effect module family.

#include "Dsp/Effects/Filter/HPLPFilter.h"
#include "Dsp/Effects/Filter/WahEngine.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxHPLPFilterModel = EffectModuleModel<HPLPFilter, 1104>;

// The wahs are not in the catalogue yet: under loud noise with Range swept
// every few milliseconds the per-sample direct-form filter swings far beyond
// the circuit's steady gain (see WahEngine.h).
using ModuleFxCBWahFilterModel = EffectModuleModel<CryBabyWah535Q, 1100>;
using ModuleFxAXWahFilterModel = EffectModuleModel<VertexAxisWah, 1101>;
using ModuleFxVGWahFilterModel = EffectModuleModel<VoxGreyWah, 1102>;

#pragma once

// The fuzz modules (500-504): one fuzz engine each on the effect module
// family, the same seven parameters stored in index order (OnBypass B,
// InputVolume / Fuzz / Tone / Level / DryWet N, Oversampling S3).

#include "Dsp/Drives/Fuzz/FuzzEngines.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxBigFuzzModel = EffectModuleModel<BigMuffFuzz2>;
using ModuleFxTransFuzzModel = EffectModuleModel<BigMuff227Fuzz2>;
using ModuleFxVintageFuzzModel = EffectModuleModel<IFZ52>;
using ModuleFxSustainerFuzzModel = EffectModuleModel<PF2>;
using ModuleFxZeppFuzzModel = EffectModuleModel<ToneBender2>;

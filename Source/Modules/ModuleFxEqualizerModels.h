#pragma once

// The graphic equaliser modules on the effect module family.

#include "Dsp/Effects/Equaliser/GraphicEqualiser.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxGuitarGraphicEqualizerModel = EffectModuleModel<BossGE7>;
using ModuleFxBassGraphicEqualizerModel = EffectModuleModel<BossGE7B>;
using ModuleFxWideGraphicEqualizerModel = EffectModuleModel<BossGEB7>;

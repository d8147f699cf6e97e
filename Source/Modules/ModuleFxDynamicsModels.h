#pragma once

// The dynamics modules on the effect module family.

#include "Dsp/Effects/Dynamics/NoiseGate.h"
#include "Modules/EffectModuleModel.h"

using ModuleFxSilencerGateModel = EffectModuleModel<NoiseGate, 900>;

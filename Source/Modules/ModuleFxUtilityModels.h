#pragma once

// The utility modules on the effect module family.

#include "Dsp/Effects/Utility/KillSwitch.h"
#include "Modules/EffectModuleModel.h"
#include "Modules/ModuleFxBlankPanelModel.h"

using ModuleFxKillSwitchModel = EffectModuleModel<KillSwitch, 2102>;

#pragma once

// The utility modules on the effect module family.

#include "Dsp/Effects/Utility/KillSwitch.h"
#include "Dsp/Effects/Utility/StereoPanner.h"
#include "Dsp/Effects/Utility/Volume.h"
#include "Modules/EffectModuleModel.h"
#include "Modules/ModuleFxBlankPanelModel.h"

using ModuleFxVolumeModel = EffectModuleModel<Volume>;
using ModuleFxStereoPannerModel = EffectModuleModel<StereoPanner, EffectChannels::alwaysTwo>;
using ModuleFxKillSwitchModel = EffectModuleModel<KillSwitch>;

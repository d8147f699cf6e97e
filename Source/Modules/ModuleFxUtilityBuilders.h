#pragma once

// The builders of the utility modules (volume, panner, kill switch, blank
// panel), which the catalogue's rows hold: defined in
// ModuleFxUtilityModels.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_UTILITY_MODULES(X) \
    X (ModuleFxVolumeModel)        \
    X (ModuleFxStereoPannerModel)  \
    X (ModuleFxKillSwitchModel)    \
    X (ModuleFxBlankPanelModel)

FDEK_FX_UTILITY_MODULES (FDEK_DECLARE_MODULE_BUILDER)

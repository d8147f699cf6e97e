#pragma once

// The builders of the overdrive and distortion modules, which the catalogue's
// rows hold: defined in ModuleDriveModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_DRIVE_MODULES(X)          \
    X (ModuleFxBluesOverdriveModel)    \
    X (ModuleFxBoutiqueOverdriveModel) \
    X (ModuleFxMadOverdriveModel)      \
    X (ModuleFxModernOverdriveModel)   \
    X (ModuleFxProOverdriveModel)      \
    X (ModuleFxClassicDistortionModel) \
    X (ModuleFxHeavyDistortionModel)   \
    X (ModuleFxLeadDistortionModel)    \
    X (ModuleFxMetalDistortionModel)   \
    X (ModuleFxProDistortionModel)

FDEK_DRIVE_MODULES (FDEK_DECLARE_MODULE_BUILDER)

#pragma once

// The builders of the Hydrane bass amp modules, which the catalogue's rows
// hold: defined in ModuleAmpHydraneModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_HYDRANE_MODULES(X) \
    X (ModuleAmpHydraneValveModel)  \
    X (ModuleAmpHydraneFetModel)    \
    X (ModuleAmpHydraneDriveModel)

FDEK_AMP_HYDRANE_MODULES (FDEK_DECLARE_MODULE_BUILDER)

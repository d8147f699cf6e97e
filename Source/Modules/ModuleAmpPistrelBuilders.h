#pragma once

// The builders of the Pistrel amp modules, which the catalogue's rows hold:
// defined in ModuleAmpPistrelModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_PISTREL_MODULES(X) \
    X (ModuleAmpPistrelAModel)      \
    X (ModuleAmpPistrelBModel)      \
    X (ModuleAmpPistrelCModel)

FDEK_AMP_PISTREL_MODULES (FDEK_DECLARE_MODULE_BUILDER)

#pragma once

// The builders of the Tollwick amp modules, which the catalogue's rows hold:
// defined in ModuleAmpTollwickModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_TOLLWICK_MODULES(X) \
    X (ModuleAmpTollwickAModel)      \
    X (ModuleAmpTollwickBModel)      \
    X (ModuleAmpTollwickCModel)

FDEK_AMP_TOLLWICK_MODULES (FDEK_DECLARE_MODULE_BUILDER)

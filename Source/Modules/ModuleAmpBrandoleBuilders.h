#pragma once

// The builders of the Brandole amp modules, which the catalogue's rows hold:
// defined in ModuleAmpBrandoleModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_BRANDOLE_MODULES(X) \
    X (ModuleAmpBrandoleAModel)      \
    X (ModuleAmpBrandoleBModel)      \
    X (ModuleAmpBrandoleCModel)

FDEK_AMP_BRANDOLE_MODULES (FDEK_DECLARE_MODULE_BUILDER)

#pragma once

// The builders of the Cinnabrix amp modules, which the catalogue's rows hold:
// defined in ModuleAmpCinnabrixModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_CINNABRIX_MODULES(X) \
    X (ModuleAmpCinnabrixAModel)      \
    X (ModuleAmpCinnabrixBModel)      \
    X (ModuleAmpCinnabrixCModel)

FDEK_AMP_CINNABRIX_MODULES (FDEK_DECLARE_MODULE_BUILDER)

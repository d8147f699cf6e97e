#pragma once

// The builders of the Diodrum amp modules, which the catalogue's rows hold:
// defined in ModuleAmpDiodrumModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_DIODRUM_MODULES(X) \
    X (ModuleAmpDiodrumAModel)      \
    X (ModuleAmpDiodrumBModel)      \
    X (ModuleAmpDiodrumCModel)

FDEK_AMP_DIODRUM_MODULES (FDEK_DECLARE_MODULE_BUILDER)

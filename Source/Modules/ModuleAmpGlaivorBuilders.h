#pragma once

// The builders of the Glaivor amp modules, which the catalogue's rows hold:
// defined in ModuleAmpGlaivorModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_GLAIVOR_MODULES(X) \
    X (ModuleAmpGlaivorAModel)      \
    X (ModuleAmpGlaivorBModel)      \
    X (ModuleAmpGlaivorCModel)

FDEK_AMP_GLAIVOR_MODULES (FDEK_DECLARE_MODULE_BUILDER)

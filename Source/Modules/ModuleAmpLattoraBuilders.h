#pragma once

// The builders of the Lattora amp modules, which the catalogue's rows hold:
// defined in ModuleAmpLattoraModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_LATTORA_MODULES(X) \
    X (ModuleAmpLattoraIModel)      \
    X (ModuleAmpLattoraIIModel)     \
    X (ModuleAmpLattoraIIIModel)

FDEK_AMP_LATTORA_MODULES (FDEK_DECLARE_MODULE_BUILDER)

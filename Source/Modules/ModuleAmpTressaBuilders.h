#pragma once

// The builders of the Tressa amp modules, which the catalogue's rows hold:
// defined in ModuleAmpTressaModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_TRESSA_MODULES(X) \
    X (ModuleAmpTressaAModel)      \
    X (ModuleAmpTressaBModel)      \
    X (ModuleAmpTressaCModel)

FDEK_AMP_TRESSA_MODULES (FDEK_DECLARE_MODULE_BUILDER)

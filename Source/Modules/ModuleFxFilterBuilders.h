#pragma once

// The builders of the wah and filter modules, which the catalogue's rows hold:
// defined in ModuleFxFilterModels.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_FILTER_MODULES(X) \
    X (ModuleFxCBWahFilterModel)  \
    X (ModuleFxAXWahFilterModel)  \
    X (ModuleFxVGWahFilterModel)  \
    X (ModuleFxMuFilterModel)     \
    X (ModuleFxHPLPFilterModel)

FDEK_FX_FILTER_MODULES (FDEK_DECLARE_MODULE_BUILDER)

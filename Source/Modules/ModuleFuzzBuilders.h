#pragma once

// The builders of the fuzz modules, which the catalogue's rows hold: defined
// in ModuleFuzzModels.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FUZZ_MODULES(X)       \
    X (ModuleFxBigFuzzModel)       \
    X (ModuleFxTransFuzzModel)     \
    X (ModuleFxVintageFuzzModel)   \
    X (ModuleFxSustainerFuzzModel) \
    X (ModuleFxZeppFuzzModel)

FDEK_FUZZ_MODULES (FDEK_DECLARE_MODULE_BUILDER)

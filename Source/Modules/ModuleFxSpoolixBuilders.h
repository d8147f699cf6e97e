#pragma once

// The builders of the Spoolix player module, which the catalogue's rows hold:
// defined in ModuleFxSpoolixModel.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_SPOOLIX_MODULES(X) \
    X (ModuleFxSpoolixModel)

FDEK_FX_SPOOLIX_MODULES (FDEK_DECLARE_MODULE_BUILDER)

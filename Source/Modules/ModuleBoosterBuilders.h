#pragma once

// The builders of the treble booster module, which the catalogue's rows hold:
// defined in ModuleBoosterModel.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_BOOSTER_MODULES(X) \
    X (ModuleFxTollwickTrebleBoosterModel)

FDEK_BOOSTER_MODULES (FDEK_DECLARE_MODULE_BUILDER)

#pragma once

// The builders of the cabinet module, which the catalogue's rows hold: defined
// in ModuleCabinetStandardModel.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_CABINET_MODULES(X) \
    X (ModuleCabinetStandardModel)

FDEK_CABINET_MODULES (FDEK_DECLARE_MODULE_BUILDER)

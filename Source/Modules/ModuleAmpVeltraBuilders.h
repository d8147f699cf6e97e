#pragma once

// The builders of the Veltra amp module, which the catalogue's rows hold:
// defined in ModuleAmpVeltraModel.cpp, the one source that reads their
// engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_AMP_VELTRA_MODULES(X) \
    X (ModuleAmpVeltraModel)

FDEK_AMP_VELTRA_MODULES (FDEK_DECLARE_MODULE_BUILDER)

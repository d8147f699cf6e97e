#pragma once

// The builders of the IRQuad loader module, which the catalogue's rows hold:
// defined in ModuleFxIRQuadModel.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_IR_QUAD_MODULES(X) \
    X (ModuleFxIRQuadModel)

FDEK_FX_IR_QUAD_MODULES (FDEK_DECLARE_MODULE_BUILDER)

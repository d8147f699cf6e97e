/*
 * Defines the builder for the one model in the list macro.
 */
#include "Modules/ModuleFxIRQuadBuilders.h"
#include "Modules/ModuleFxIRQuadModel.h"

FDEK_FX_IR_QUAD_MODULES (FDEK_DEFINE_MODULE_BUILDER)

/*
 * Defines the builder for the one model in the list macro.
 */
#include "Modules/ModuleFxSpoolixBuilders.h"
#include "Modules/ModuleFxSpoolixModel.h"

FDEK_FX_SPOOLIX_MODULES (FDEK_DEFINE_MODULE_BUILDER)

/*
 * Defines the builder of each modulation model in the list macro.
 */
#include "Modules/ModuleFxModulationBuilders.h"
#include "Modules/ModuleFxModulationModels.h"

FDEK_FX_MODULATION_MODULES (FDEK_DEFINE_MODULE_BUILDER)

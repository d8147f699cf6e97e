/*
 * Generates the delay builders from the same list that declares them.
 */
#include "Modules/ModuleFxDelayBuilders.h"
#include "Modules/ModuleFxDelayModels.h"

FDEK_FX_DELAY_MODULES (FDEK_DEFINE_MODULE_BUILDER)

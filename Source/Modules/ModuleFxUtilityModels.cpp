/*
 * Defines the builder of each utility model in the list macro.
 */
#include "Modules/ModuleFxUtilityBuilders.h"
#include "Modules/ModuleFxUtilityModels.h"

FDEK_FX_UTILITY_MODULES (FDEK_DEFINE_MODULE_BUILDER)

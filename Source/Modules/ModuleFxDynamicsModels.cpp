#include "Modules/ModuleFxDynamicsBuilders.h"
#include "Modules/ModuleFxDynamicsModels.h"

// The list fixes which models get builders; their aliases' order is irrelevant.
FDEK_FX_DYNAMICS_MODULES (FDEK_DEFINE_MODULE_BUILDER)

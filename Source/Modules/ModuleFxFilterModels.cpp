#include "Modules/ModuleFxFilterBuilders.h"
#include "Modules/ModuleFxFilterModels.h"

// Names here must match types in the models header, included above.
FDEK_FX_FILTER_MODULES (FDEK_DEFINE_MODULE_BUILDER)

/*
 * Instantiates AmpModule for three Pistrel engines and defines one builder for each.
 */
#include "Modules/ModuleAmpPistrelModels.h"
#include "Modules/ModuleAmpPistrelBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<FT>;
template class AmpModule<FS>;
template class AmpModule<FV>;

FDEK_AMP_PISTREL_MODULES (FDEK_DEFINE_MODULE_BUILDER)

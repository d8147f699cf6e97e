/*
 * Instantiates AmpModule for the Veltra engine and defines its builder.
 */
#include "Modules/ModuleAmpVeltraModel.h"
#include "Modules/ModuleAmpVeltraBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<Veltra>;

FDEK_AMP_VELTRA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

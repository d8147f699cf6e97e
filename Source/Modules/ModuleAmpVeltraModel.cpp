#include "Modules/ModuleAmpVeltraModel.h"
#include "Modules/ModuleAmpVeltraBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<Veltra, 127>;

FDEK_AMP_VELTRA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

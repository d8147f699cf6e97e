#include "Modules/ModuleAmpLattoraModels.h"
#include "Modules/ModuleAmpLattoraBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<LattoraI, 100>;
template class AmpModule<LattoraII, 101>;
template class AmpModule<LattoraIII, 102>;

FDEK_AMP_LATTORA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

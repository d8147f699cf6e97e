/*
 * Instantiates AmpModule for three Lattora engines and defines the builders that make them.
 */
#include "Modules/ModuleAmpLattoraModels.h"
#include "Modules/ModuleAmpLattoraBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<LattoraI>;
template class AmpModule<LattoraII>;
template class AmpModule<LattoraIII>;

FDEK_AMP_LATTORA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

/*
 * Instantiates AmpModule for three Brandole engines and defines the builders that make them.
 */
#include "Modules/ModuleAmpBrandoleModels.h"
#include "Modules/ModuleAmpBrandoleBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<JTM45>;
template class AmpModule<JCM800>;
template class AmpModule<JCM900>;

FDEK_AMP_BRANDOLE_MODULES (FDEK_DEFINE_MODULE_BUILDER)

/*
 * Instantiates AmpModule for three Glaivor engines and defines the builders that make them.
 */
#include "Modules/ModuleAmpGlaivorModels.h"
#include "Modules/ModuleAmpGlaivorBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<ORAD140>;
template class AmpModule<ORTV>;
template class AmpModule<ORRV>;

FDEK_AMP_GLAIVOR_MODULES (FDEK_DEFINE_MODULE_BUILDER)

/*
 * Instantiates AmpModule for three Diodrum engines and defines the builders that make them.
 */
#include "Modules/ModuleAmpDiodrumModels.h"
#include "Modules/ModuleAmpDiodrumBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<MBDRC1>;
template class AmpModule<MBDRC2>;
template class AmpModule<MBDRC3>;

FDEK_AMP_DIODRUM_MODULES (FDEK_DEFINE_MODULE_BUILDER)

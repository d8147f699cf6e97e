#include "Modules/ModuleAmpDiodrumModels.h"
#include "Modules/ModuleAmpDiodrumBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<MBDRC1, 118>;
template class AmpModule<MBDRC2, 119>;
template class AmpModule<MBDRC3, 120>;

FDEK_AMP_DIODRUM_MODULES (FDEK_DEFINE_MODULE_BUILDER)

#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpHydraneBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<HydraneBassAmpValve, 124>;
template class AmpModule<HydraneBassAmpFet, 125>;
template class AmpModule<HydraneBassAmpDrive, 126>;

FDEK_AMP_HYDRANE_MODULES (FDEK_DEFINE_MODULE_BUILDER)

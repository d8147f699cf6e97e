/*
 * Instantiates AmpModule for the valve, fet and drive Hydrane engines and defines their three
 * builders.
 */
#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpHydraneBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<HydraneBassAmpValve>;
template class AmpModule<HydraneBassAmpFet>;
template class AmpModule<HydraneBassAmpDrive>;

FDEK_AMP_HYDRANE_MODULES (FDEK_DEFINE_MODULE_BUILDER)

#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpCinnabrixBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<CinnabrixA, 103>;
template class AmpModule<CinnabrixB, 104>;
template class AmpModule<CinnabrixC, 105>;

FDEK_AMP_CINNABRIX_MODULES (FDEK_DEFINE_MODULE_BUILDER)

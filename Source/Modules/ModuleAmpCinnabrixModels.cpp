/*
 * Instantiates AmpModule for the three Cinnabrix engines and defines a builder for each module
 * alias.
 */
#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpCinnabrixBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<CinnabrixA>;
template class AmpModule<CinnabrixB>;
template class AmpModule<CinnabrixC>;

FDEK_AMP_CINNABRIX_MODULES (FDEK_DEFINE_MODULE_BUILDER)

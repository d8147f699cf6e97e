/*
 * Instantiates AmpModule for three Tressa engines and defines the builders that make them.
 */
#include "Modules/ModuleAmpTressaModels.h"
#include "Modules/ModuleAmpTressaBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<Mark1Amp>;
template class AmpModule<Mark2Amp>;
template class AmpModule<Mark3Amp>;

FDEK_AMP_TRESSA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

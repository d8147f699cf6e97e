#include "Modules/ModuleAmpTressaModels.h"
#include "Modules/ModuleAmpTressaBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<Mark1Amp, 121>;
template class AmpModule<Mark2Amp, 122>;
template class AmpModule<Mark3Amp, 123>;

FDEK_AMP_TRESSA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

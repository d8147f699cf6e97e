#include "Modules/ModuleAmpPistrelModels.h"
#include "Modules/ModuleAmpPistrelBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<FT, 109>;
template class AmpModule<FS, 110>;
template class AmpModule<FV, 111>;

FDEK_AMP_PISTREL_MODULES (FDEK_DEFINE_MODULE_BUILDER)

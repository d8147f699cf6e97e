#include "Modules/ModuleAmpTollwickModels.h"
#include "Modules/ModuleAmpTollwickBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<AC30C2, 115>;
template class AmpModule<AC30LE, 116>;
template class AmpModule<AC30RV, 117>;

FDEK_AMP_TOLLWICK_MODULES (FDEK_DEFINE_MODULE_BUILDER)

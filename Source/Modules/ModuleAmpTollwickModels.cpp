/*
 * Instantiates AmpModule for three Tollwick engines and defines the builders that make them.
 */
#include "Modules/ModuleAmpTollwickModels.h"
#include "Modules/ModuleAmpTollwickBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<AC30C2>;
template class AmpModule<AC30LE>;
template class AmpModule<AC30RV>;

FDEK_AMP_TOLLWICK_MODULES (FDEK_DEFINE_MODULE_BUILDER)

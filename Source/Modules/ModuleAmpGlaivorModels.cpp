#include "Modules/ModuleAmpGlaivorModels.h"
#include "Modules/ModuleAmpGlaivorBuilders.h"
#include "Modules/AmpModuleSource.h"

template class AmpModule<ORAD140, 112>;
template class AmpModule<ORTV, 113>;
template class AmpModule<ORRV, 114>;

FDEK_AMP_GLAIVOR_MODULES (FDEK_DEFINE_MODULE_BUILDER)

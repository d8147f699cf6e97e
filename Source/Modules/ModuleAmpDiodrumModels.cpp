#include "Modules/ModuleAmpDiodrumModels.h"
#include "Modules/ModuleAmpDiodrumBuilders.h"

ModuleAmpDiodrumAModel::ModuleAmpDiodrumAModel() : AmpModuleModel (118) { }
ModuleAmpDiodrumAModel::~ModuleAmpDiodrumAModel() = default;

ModuleAmpDiodrumBModel::ModuleAmpDiodrumBModel() : AmpModuleModel (119) { }
ModuleAmpDiodrumBModel::~ModuleAmpDiodrumBModel() = default;

ModuleAmpDiodrumCModel::ModuleAmpDiodrumCModel() : AmpModuleModel (120) { }
ModuleAmpDiodrumCModel::~ModuleAmpDiodrumCModel() = default;

FDEK_AMP_DIODRUM_MODULES (FDEK_DEFINE_MODULE_BUILDER)

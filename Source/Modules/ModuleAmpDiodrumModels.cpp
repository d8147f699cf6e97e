#include "Modules/ModuleAmpDiodrumModels.h"

ModuleAmpDiodrumAModel::ModuleAmpDiodrumAModel() : AmpModuleModel (118) { }
ModuleAmpDiodrumAModel::~ModuleAmpDiodrumAModel() = default;

ModuleAmpDiodrumBModel::ModuleAmpDiodrumBModel() : AmpModuleModel (119) { }
ModuleAmpDiodrumBModel::~ModuleAmpDiodrumBModel() = default;

ModuleAmpDiodrumCModel::ModuleAmpDiodrumCModel() : AmpModuleModel (120) { }
ModuleAmpDiodrumCModel::~ModuleAmpDiodrumCModel() = default;

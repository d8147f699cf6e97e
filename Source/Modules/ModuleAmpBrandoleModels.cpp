#include "Modules/ModuleAmpBrandoleModels.h"
#include "Modules/ModuleAmpBrandoleBuilders.h"

ModuleAmpBrandoleAModel::ModuleAmpBrandoleAModel() : AmpModuleModel (106) { }
ModuleAmpBrandoleAModel::~ModuleAmpBrandoleAModel() = default;

ModuleAmpBrandoleBModel::ModuleAmpBrandoleBModel() : AmpModuleModel (107) { }
ModuleAmpBrandoleBModel::~ModuleAmpBrandoleBModel() = default;

ModuleAmpBrandoleCModel::ModuleAmpBrandoleCModel() : AmpModuleModel (108) { }
ModuleAmpBrandoleCModel::~ModuleAmpBrandoleCModel() = default;

FDEK_AMP_BRANDOLE_MODULES (FDEK_DEFINE_MODULE_BUILDER)

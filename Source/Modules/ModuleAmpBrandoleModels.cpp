#include "Modules/ModuleAmpBrandoleModels.h"

ModuleAmpBrandoleAModel::ModuleAmpBrandoleAModel() : AmpModuleModel (106) { }
ModuleAmpBrandoleAModel::~ModuleAmpBrandoleAModel() = default;

ModuleAmpBrandoleBModel::ModuleAmpBrandoleBModel() : AmpModuleModel (107) { }
ModuleAmpBrandoleBModel::~ModuleAmpBrandoleBModel() = default;

ModuleAmpBrandoleCModel::ModuleAmpBrandoleCModel() : AmpModuleModel (108) { }
ModuleAmpBrandoleCModel::~ModuleAmpBrandoleCModel() = default;

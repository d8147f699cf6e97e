#include "Modules/ModuleAmpPistrelModels.h"

ModuleAmpPistrelAModel::ModuleAmpPistrelAModel() : AmpModuleModel (109) { }
ModuleAmpPistrelAModel::~ModuleAmpPistrelAModel() = default;

ModuleAmpPistrelBModel::ModuleAmpPistrelBModel() : AmpModuleModel (110) { }
ModuleAmpPistrelBModel::~ModuleAmpPistrelBModel() = default;

ModuleAmpPistrelCModel::ModuleAmpPistrelCModel() : AmpModuleModel (111) { }
ModuleAmpPistrelCModel::~ModuleAmpPistrelCModel() = default;

#include "Modules/ModuleAmpPistrelModels.h"
#include "Modules/ModuleAmpPistrelBuilders.h"

ModuleAmpPistrelAModel::ModuleAmpPistrelAModel() : AmpModuleModel (109) { }
ModuleAmpPistrelAModel::~ModuleAmpPistrelAModel() = default;

ModuleAmpPistrelBModel::ModuleAmpPistrelBModel() : AmpModuleModel (110) { }
ModuleAmpPistrelBModel::~ModuleAmpPistrelBModel() = default;

ModuleAmpPistrelCModel::ModuleAmpPistrelCModel() : AmpModuleModel (111) { }
ModuleAmpPistrelCModel::~ModuleAmpPistrelCModel() = default;

FDEK_AMP_PISTREL_MODULES (FDEK_DEFINE_MODULE_BUILDER)

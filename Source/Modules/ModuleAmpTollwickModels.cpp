#include "Modules/ModuleAmpTollwickModels.h"
#include "Modules/ModuleAmpTollwickBuilders.h"

ModuleAmpTollwickAModel::ModuleAmpTollwickAModel() : AmpModuleModel (115) { }
ModuleAmpTollwickAModel::~ModuleAmpTollwickAModel() = default;

ModuleAmpTollwickBModel::ModuleAmpTollwickBModel() : AmpModuleModel (116) { }
ModuleAmpTollwickBModel::~ModuleAmpTollwickBModel() = default;

ModuleAmpTollwickCModel::ModuleAmpTollwickCModel() : AmpModuleModel (117) { }
ModuleAmpTollwickCModel::~ModuleAmpTollwickCModel() = default;

FDEK_AMP_TOLLWICK_MODULES (FDEK_DEFINE_MODULE_BUILDER)

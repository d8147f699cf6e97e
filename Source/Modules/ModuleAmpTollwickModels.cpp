#include "Modules/ModuleAmpTollwickModels.h"

ModuleAmpTollwickAModel::ModuleAmpTollwickAModel() : AmpModuleModel (115) { }
ModuleAmpTollwickAModel::~ModuleAmpTollwickAModel() = default;

ModuleAmpTollwickBModel::ModuleAmpTollwickBModel() : AmpModuleModel (116) { }
ModuleAmpTollwickBModel::~ModuleAmpTollwickBModel() = default;

ModuleAmpTollwickCModel::ModuleAmpTollwickCModel() : AmpModuleModel (117) { }
ModuleAmpTollwickCModel::~ModuleAmpTollwickCModel() = default;

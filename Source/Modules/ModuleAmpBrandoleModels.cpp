#include "Modules/ModuleAmpBrandoleModels.h"

// The family's chains are compiled here, once (see TubeTableChain.h).
FDEK_BRANDOLE_CHAINS (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE)

ModuleAmpBrandoleAModel::ModuleAmpBrandoleAModel() : AmpModuleModel (106) { }
ModuleAmpBrandoleAModel::~ModuleAmpBrandoleAModel() = default;

ModuleAmpBrandoleBModel::ModuleAmpBrandoleBModel() : AmpModuleModel (107) { }
ModuleAmpBrandoleBModel::~ModuleAmpBrandoleBModel() = default;

ModuleAmpBrandoleCModel::ModuleAmpBrandoleCModel() : AmpModuleModel (108) { }
ModuleAmpBrandoleCModel::~ModuleAmpBrandoleCModel() = default;

#include "Modules/ModuleAmpPistrelModels.h"

// The family's chains are compiled here, once (see TubeTableChain.h).
FDEK_PISTREL_CHAINS (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE)

ModuleAmpPistrelAModel::ModuleAmpPistrelAModel() : AmpModuleModel (109) { }
ModuleAmpPistrelAModel::~ModuleAmpPistrelAModel() = default;

ModuleAmpPistrelBModel::ModuleAmpPistrelBModel() : AmpModuleModel (110) { }
ModuleAmpPistrelBModel::~ModuleAmpPistrelBModel() = default;

ModuleAmpPistrelCModel::ModuleAmpPistrelCModel() : AmpModuleModel (111) { }
ModuleAmpPistrelCModel::~ModuleAmpPistrelCModel() = default;

#include "Modules/ModuleAmpTollwickModels.h"

// The family's chains are compiled here, once (see TubeTableChain.h).
FDEK_TOLLWICK_CHAINS (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE)

ModuleAmpTollwickAModel::ModuleAmpTollwickAModel() : AmpModuleModel (115) { }
ModuleAmpTollwickAModel::~ModuleAmpTollwickAModel() = default;

ModuleAmpTollwickBModel::ModuleAmpTollwickBModel() : AmpModuleModel (116) { }
ModuleAmpTollwickBModel::~ModuleAmpTollwickBModel() = default;

ModuleAmpTollwickCModel::ModuleAmpTollwickCModel() : AmpModuleModel (117) { }
ModuleAmpTollwickCModel::~ModuleAmpTollwickCModel() = default;

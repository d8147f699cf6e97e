#include "Modules/ModuleAmpTressaModels.h"

// The family's chains are compiled here, once (see TubeTableChain.h).
FDEK_TRESSA_CHAINS (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE)

ModuleAmpTressaAModel::ModuleAmpTressaAModel() : AmpModuleModel (121) { }
ModuleAmpTressaAModel::~ModuleAmpTressaAModel() = default;

ModuleAmpTressaBModel::ModuleAmpTressaBModel() : AmpModuleModel (122) { }
ModuleAmpTressaBModel::~ModuleAmpTressaBModel() = default;

ModuleAmpTressaCModel::ModuleAmpTressaCModel() : AmpModuleModel (123) { }
ModuleAmpTressaCModel::~ModuleAmpTressaCModel() = default;

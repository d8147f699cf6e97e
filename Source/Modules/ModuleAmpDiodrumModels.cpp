#include "Modules/ModuleAmpDiodrumModels.h"

// The family's chains are compiled here, once (see TubeTableChain.h).
FDEK_DIODRUM_CHAINS (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE)

ModuleAmpDiodrumAModel::ModuleAmpDiodrumAModel() : AmpModuleModel (118) { }
ModuleAmpDiodrumAModel::~ModuleAmpDiodrumAModel() = default;

ModuleAmpDiodrumBModel::ModuleAmpDiodrumBModel() : AmpModuleModel (119) { }
ModuleAmpDiodrumBModel::~ModuleAmpDiodrumBModel() = default;

ModuleAmpDiodrumCModel::ModuleAmpDiodrumCModel() : AmpModuleModel (120) { }
ModuleAmpDiodrumCModel::~ModuleAmpDiodrumCModel() = default;

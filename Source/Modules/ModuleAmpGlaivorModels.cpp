#include "Modules/ModuleAmpGlaivorModels.h"

// The family's chains are compiled here, once (see TubeTableChain.h).
FDEK_GLAIVOR_CHAINS (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE)

ModuleAmpGlaivorAModel::ModuleAmpGlaivorAModel() : AmpModuleModel (112) { }
ModuleAmpGlaivorAModel::~ModuleAmpGlaivorAModel() = default;

ModuleAmpGlaivorBModel::ModuleAmpGlaivorBModel() : AmpModuleModel (113) { }
ModuleAmpGlaivorBModel::~ModuleAmpGlaivorBModel() = default;

ModuleAmpGlaivorCModel::ModuleAmpGlaivorCModel() : AmpModuleModel (114) { }
ModuleAmpGlaivorCModel::~ModuleAmpGlaivorCModel() = default;

#include "Modules/ModuleAmpCinnabrixModels.h"

// The family's channel cores are compiled here, once (see ChainFrame.h).
FDEK_CINNABRIX_CORES (FDEK_CHANNEL_CORE_INSTANTIATE)

ModuleAmpCinnabrixAModel::ModuleAmpCinnabrixAModel()
    : AmpModuleModel (103)
{
}

ModuleAmpCinnabrixAModel::~ModuleAmpCinnabrixAModel() = default;

ModuleAmpCinnabrixBModel::ModuleAmpCinnabrixBModel()
    : AmpModuleModel (104)
{
}

ModuleAmpCinnabrixBModel::~ModuleAmpCinnabrixBModel() = default;

ModuleAmpCinnabrixCModel::ModuleAmpCinnabrixCModel()
    : AmpModuleModel (105)
{
}

ModuleAmpCinnabrixCModel::~ModuleAmpCinnabrixCModel() = default;

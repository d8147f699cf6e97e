#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpCinnabrixBuilders.h"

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

FDEK_AMP_CINNABRIX_MODULES (FDEK_DEFINE_MODULE_BUILDER)

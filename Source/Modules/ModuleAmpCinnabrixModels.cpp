#include "Modules/ModuleAmpCinnabrixModels.h"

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

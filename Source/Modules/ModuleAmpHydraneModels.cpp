#include "Modules/ModuleAmpHydraneModels.h"

ModuleAmpHydraneValveModel::ModuleAmpHydraneValveModel()
    : AmpModuleModel (124)
{
}

ModuleAmpHydraneValveModel::~ModuleAmpHydraneValveModel() = default;

ModuleAmpHydraneFetModel::ModuleAmpHydraneFetModel()
    : AmpModuleModel (125)
{
}

ModuleAmpHydraneFetModel::~ModuleAmpHydraneFetModel() = default;

ModuleAmpHydraneDriveModel::ModuleAmpHydraneDriveModel()
    : AmpModuleModel (126)
{
}

ModuleAmpHydraneDriveModel::~ModuleAmpHydraneDriveModel() = default;

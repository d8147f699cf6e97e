#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpHydraneBuilders.h"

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

FDEK_AMP_HYDRANE_MODULES (FDEK_DEFINE_MODULE_BUILDER)

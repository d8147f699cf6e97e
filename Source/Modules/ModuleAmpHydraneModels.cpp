#include "Modules/ModuleAmpHydraneModels.h"

ModuleAmpHydraneValveModel::ModuleAmpHydraneValveModel()
    : AmpModuleModel ("Hydrane Bass Amp Valve", "Tube flavored. Warm, mellow, slightly compressed.", "1.0.0")
{
}

ModuleAmpHydraneValveModel::~ModuleAmpHydraneValveModel() = default;

ModuleAmpHydraneFetModel::ModuleAmpHydraneFetModel()
    : AmpModuleModel ("Hydrane Bass Amp Fet", "Solid-state powered. Thick, punchy, dynamic.", "1.0.0")
{
}

ModuleAmpHydraneFetModel::~ModuleAmpHydraneFetModel() = default;

ModuleAmpHydraneDriveModel::ModuleAmpHydraneDriveModel()
    : AmpModuleModel ("Hydrane Bass Amp Drive", "Overdriven, from mild drive to gritty fuzz.", "1.0.0")
{
}

ModuleAmpHydraneDriveModel::~ModuleAmpHydraneDriveModel() = default;

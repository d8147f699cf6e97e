#include "Modules/ModuleAmpCinnabrixModels.h"

ModuleAmpCinnabrixAModel::ModuleAmpCinnabrixAModel()
    : AmpModuleModel ("Cinnabrix Amp A", "Tube amp, warm, thick overdrive, dynamic.", "1.0.1")
{
}

ModuleAmpCinnabrixAModel::~ModuleAmpCinnabrixAModel() = default;

ModuleAmpCinnabrixBModel::ModuleAmpCinnabrixBModel()
    : AmpModuleModel ("Cinnabrix Amp B", "Solid state, mellow, crunchy.", "1.0.1")
{
}

ModuleAmpCinnabrixBModel::~ModuleAmpCinnabrixBModel() = default;

ModuleAmpCinnabrixCModel::ModuleAmpCinnabrixCModel()
    : AmpModuleModel ("Cinnabrix Amp C", "Clean, Sparkling, tight.", "1.0.1")
{
}

ModuleAmpCinnabrixCModel::~ModuleAmpCinnabrixCModel() = default;

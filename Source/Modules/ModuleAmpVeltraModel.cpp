#include "Modules/ModuleAmpVeltraModel.h"

ModuleAmpVeltraModel::ModuleAmpVeltraModel()
    : AmpModuleModel ("Veltra Amp", "Halvex's first generation amp.", "1.0.0")
{
}

ModuleAmpVeltraModel::~ModuleAmpVeltraModel() = default;

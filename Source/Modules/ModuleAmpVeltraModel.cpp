#include "Modules/ModuleAmpVeltraModel.h"

ModuleAmpVeltraModel::ModuleAmpVeltraModel()
    : AmpModuleModel (127)
{
}

ModuleAmpVeltraModel::~ModuleAmpVeltraModel() = default;

#include "Modules/ModuleAmpVeltraModel.h"
#include "Modules/ModuleAmpVeltraBuilders.h"

ModuleAmpVeltraModel::ModuleAmpVeltraModel()
    : AmpModuleModel (127)
{
}

ModuleAmpVeltraModel::~ModuleAmpVeltraModel() = default;

FDEK_AMP_VELTRA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

#include "Modules/ModuleAmpVeltraModel.h"

// The family's channel cores are compiled here, once (see ChainFrame.h).
FDEK_VELTRA_CORES (FDEK_CHANNEL_CORE_INSTANTIATE)

ModuleAmpVeltraModel::ModuleAmpVeltraModel()
    : AmpModuleModel (127)
{
}

ModuleAmpVeltraModel::~ModuleAmpVeltraModel() = default;

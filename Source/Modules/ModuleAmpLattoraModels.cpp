#include "Modules/ModuleAmpLattoraModels.h"

// The family's channel cores are compiled here, once (see ChainFrame.h).
FDEK_LATTORA_CORES (FDEK_CHANNEL_CORE_INSTANTIATE)

ModuleAmpLattoraIModel::ModuleAmpLattoraIModel()
    : AmpModuleModel (100)
{
}

ModuleAmpLattoraIModel::~ModuleAmpLattoraIModel() = default;

ModuleAmpLattoraIIModel::ModuleAmpLattoraIIModel()
    : AmpModuleModel (101)
{
}

ModuleAmpLattoraIIModel::~ModuleAmpLattoraIIModel() = default;

ModuleAmpLattoraIIIModel::ModuleAmpLattoraIIIModel()
    : AmpModuleModel (102)
{
}

ModuleAmpLattoraIIIModel::~ModuleAmpLattoraIIIModel() = default;

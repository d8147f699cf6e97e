#include "Modules/ModuleAmpLattoraModels.h"
#include "Modules/ModuleAmpLattoraBuilders.h"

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

FDEK_AMP_LATTORA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

#include "Modules/ModuleAmpLattoraModels.h"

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

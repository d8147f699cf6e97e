#include "Modules/ModuleAmpTressaModels.h"
#include "Modules/ModuleAmpTressaBuilders.h"

ModuleAmpTressaAModel::ModuleAmpTressaAModel() : AmpModuleModel (121) { }
ModuleAmpTressaAModel::~ModuleAmpTressaAModel() = default;

ModuleAmpTressaBModel::ModuleAmpTressaBModel() : AmpModuleModel (122) { }
ModuleAmpTressaBModel::~ModuleAmpTressaBModel() = default;

ModuleAmpTressaCModel::ModuleAmpTressaCModel() : AmpModuleModel (123) { }
ModuleAmpTressaCModel::~ModuleAmpTressaCModel() = default;

FDEK_AMP_TRESSA_MODULES (FDEK_DEFINE_MODULE_BUILDER)

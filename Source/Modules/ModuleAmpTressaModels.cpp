#include "Modules/ModuleAmpTressaModels.h"

ModuleAmpTressaAModel::ModuleAmpTressaAModel() : AmpModuleModel (121) { }
ModuleAmpTressaAModel::~ModuleAmpTressaAModel() = default;

ModuleAmpTressaBModel::ModuleAmpTressaBModel() : AmpModuleModel (122) { }
ModuleAmpTressaBModel::~ModuleAmpTressaBModel() = default;

ModuleAmpTressaCModel::ModuleAmpTressaCModel() : AmpModuleModel (123) { }
ModuleAmpTressaCModel::~ModuleAmpTressaCModel() = default;

#include "Modules/ModuleAmpGlaivorModels.h"

ModuleAmpGlaivorAModel::ModuleAmpGlaivorAModel() : AmpModuleModel (112) { }
ModuleAmpGlaivorAModel::~ModuleAmpGlaivorAModel() = default;

ModuleAmpGlaivorBModel::ModuleAmpGlaivorBModel() : AmpModuleModel (113) { }
ModuleAmpGlaivorBModel::~ModuleAmpGlaivorBModel() = default;

ModuleAmpGlaivorCModel::ModuleAmpGlaivorCModel() : AmpModuleModel (114) { }
ModuleAmpGlaivorCModel::~ModuleAmpGlaivorCModel() = default;

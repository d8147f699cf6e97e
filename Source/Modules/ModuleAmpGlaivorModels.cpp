#include "Modules/ModuleAmpGlaivorModels.h"
#include "Modules/ModuleAmpGlaivorBuilders.h"

ModuleAmpGlaivorAModel::ModuleAmpGlaivorAModel() : AmpModuleModel (112) { }
ModuleAmpGlaivorAModel::~ModuleAmpGlaivorAModel() = default;

ModuleAmpGlaivorBModel::ModuleAmpGlaivorBModel() : AmpModuleModel (113) { }
ModuleAmpGlaivorBModel::~ModuleAmpGlaivorBModel() = default;

ModuleAmpGlaivorCModel::ModuleAmpGlaivorCModel() : AmpModuleModel (114) { }
ModuleAmpGlaivorCModel::~ModuleAmpGlaivorCModel() = default;

FDEK_AMP_GLAIVOR_MODULES (FDEK_DEFINE_MODULE_BUILDER)

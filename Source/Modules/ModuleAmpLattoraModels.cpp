#include "Modules/ModuleAmpLattoraModels.h"

ModuleAmpLattoraIModel::ModuleAmpLattoraIModel()
    : AmpModuleModel ("Lattora Amp I", "Sharp and bitting, FMV type tonestack model.", "1.0.1")
{
}

ModuleAmpLattoraIModel::~ModuleAmpLattoraIModel() = default;

ModuleAmpLattoraIIModel::ModuleAmpLattoraIIModel()
    : AmpModuleModel ("Lattora Amp II", "Full mid tone, baxandall type tonestack model.", "1.0.1")
{
}

ModuleAmpLattoraIIModel::~ModuleAmpLattoraIIModel() = default;

ModuleAmpLattoraIIIModel::ModuleAmpLattoraIIIModel()
    : AmpModuleModel ("Lattora Amp III", "Big tonal and heavy character.", "1.0.1")
{
}

ModuleAmpLattoraIIIModel::~ModuleAmpLattoraIIIModel() = default;

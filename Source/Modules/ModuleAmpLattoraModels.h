#pragma once

// The Lattora amp modules (ids 100, 101, 102) over the Lattora engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Lattora/LattoraEngines.h"

class ModuleAmpLattoraIModel final : public AmpModuleModel<LattoraI>
{
public:
    ModuleAmpLattoraIModel();
    ~ModuleAmpLattoraIModel() override;
};

class ModuleAmpLattoraIIModel final : public AmpModuleModel<LattoraII>
{
public:
    ModuleAmpLattoraIIModel();
    ~ModuleAmpLattoraIIModel() override;
};

class ModuleAmpLattoraIIIModel final : public AmpModuleModel<LattoraIII>
{
public:
    ModuleAmpLattoraIIIModel();
    ~ModuleAmpLattoraIIIModel() override;
};

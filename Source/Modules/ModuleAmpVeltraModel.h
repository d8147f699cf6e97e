#pragma once

// The Veltra amp module (id 127) over the Veltra engine.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Veltra/VeltraEngine.h"

class ModuleAmpVeltraModel final : public AmpModuleModel<Veltra>
{
public:
    ModuleAmpVeltraModel();
    ~ModuleAmpVeltraModel() override;
};

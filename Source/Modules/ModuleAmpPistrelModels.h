#pragma once

// The Pistrel amp modules (ids 109, 110, 111) over the Pistrel engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Pistrel/PistrelEngines.h"

class ModuleAmpPistrelAModel final : public AmpModuleModel<FT>
{
public:
    ModuleAmpPistrelAModel();
    ~ModuleAmpPistrelAModel() override;
};

class ModuleAmpPistrelBModel final : public AmpModuleModel<FS>
{
public:
    ModuleAmpPistrelBModel();
    ~ModuleAmpPistrelBModel() override;
};

class ModuleAmpPistrelCModel final : public AmpModuleModel<FV>
{
public:
    ModuleAmpPistrelCModel();
    ~ModuleAmpPistrelCModel() override;
};

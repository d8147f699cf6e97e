#pragma once

// The Tollwick amp modules (ids 115, 116, 117) over the Tollwick engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Tollwick/TollwickEngines.h"

class ModuleAmpTollwickAModel final : public AmpModuleModel<AC30C2>
{
public:
    ModuleAmpTollwickAModel();
    ~ModuleAmpTollwickAModel() override;
};

class ModuleAmpTollwickBModel final : public AmpModuleModel<AC30LE>
{
public:
    ModuleAmpTollwickBModel();
    ~ModuleAmpTollwickBModel() override;
};

class ModuleAmpTollwickCModel final : public AmpModuleModel<AC30RV>
{
public:
    ModuleAmpTollwickCModel();
    ~ModuleAmpTollwickCModel() override;
};

#pragma once

// The Tressa amp modules (ids 121, 122, 123) over the Tressa engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"

class ModuleAmpTressaAModel final : public AmpModuleModel<Mark1Amp>
{
public:
    ModuleAmpTressaAModel();
    ~ModuleAmpTressaAModel() override;
};

class ModuleAmpTressaBModel final : public AmpModuleModel<Mark2Amp>
{
public:
    ModuleAmpTressaBModel();
    ~ModuleAmpTressaBModel() override;
};

class ModuleAmpTressaCModel final : public AmpModuleModel<Mark3Amp>
{
public:
    ModuleAmpTressaCModel();
    ~ModuleAmpTressaCModel() override;
};

#pragma once

// The Diodrum amp modules (ids 118, 119, 120) over the Diodrum engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Diodrum/DiodrumEngines.h"

class ModuleAmpDiodrumAModel final : public AmpModuleModel<MBDRC1>
{
public:
    ModuleAmpDiodrumAModel();
    ~ModuleAmpDiodrumAModel() override;
};

class ModuleAmpDiodrumBModel final : public AmpModuleModel<MBDRC2>
{
public:
    ModuleAmpDiodrumBModel();
    ~ModuleAmpDiodrumBModel() override;
};

class ModuleAmpDiodrumCModel final : public AmpModuleModel<MBDRC3>
{
public:
    ModuleAmpDiodrumCModel();
    ~ModuleAmpDiodrumCModel() override;
};

#pragma once

// The Brandole amp modules (ids 106, 107, 108) over the Brandole engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Brandole/BrandoleEngines.h"

class ModuleAmpBrandoleAModel final : public AmpModuleModel<JTM45>
{
public:
    ModuleAmpBrandoleAModel();
    ~ModuleAmpBrandoleAModel() override;
};

class ModuleAmpBrandoleBModel final : public AmpModuleModel<JCM800>
{
public:
    ModuleAmpBrandoleBModel();
    ~ModuleAmpBrandoleBModel() override;
};

class ModuleAmpBrandoleCModel final : public AmpModuleModel<JCM900>
{
public:
    ModuleAmpBrandoleCModel();
    ~ModuleAmpBrandoleCModel() override;
};

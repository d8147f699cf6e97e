#pragma once

// The Cinnabrix amp modules (ids 103, 104, 105) over the Cinnabrix engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixEngines.h"

class ModuleAmpCinnabrixAModel final : public AmpModuleModel<CinnabrixA>
{
public:
    ModuleAmpCinnabrixAModel();
    ~ModuleAmpCinnabrixAModel() override;
};

class ModuleAmpCinnabrixBModel final : public AmpModuleModel<CinnabrixB>
{
public:
    ModuleAmpCinnabrixBModel();
    ~ModuleAmpCinnabrixBModel() override;
};

class ModuleAmpCinnabrixCModel final : public AmpModuleModel<CinnabrixC>
{
public:
    ModuleAmpCinnabrixCModel();
    ~ModuleAmpCinnabrixCModel() override;
};

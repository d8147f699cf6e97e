#pragma once

// The Glaivor amp modules (ids 112, 113, 114) over the Glaivor engines.

#include "Modules/AmpModuleModel.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"

class ModuleAmpGlaivorAModel final : public AmpModuleModel<ORAD140>
{
public:
    ModuleAmpGlaivorAModel();
    ~ModuleAmpGlaivorAModel() override;
};

class ModuleAmpGlaivorBModel final : public AmpModuleModel<ORTV>
{
public:
    ModuleAmpGlaivorBModel();
    ~ModuleAmpGlaivorBModel() override;
};

class ModuleAmpGlaivorCModel final : public AmpModuleModel<ORRV>
{
public:
    ModuleAmpGlaivorCModel();
    ~ModuleAmpGlaivorCModel() override;
};

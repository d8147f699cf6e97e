#pragma once

// The Blank Panel (id 2103): a spacer on the floor. No engine, no parameters,
// no macro table; it stores an empty MODULESTATE, reads nothing, and the audio
// passes unchanged (ModuleModel's process: a mono input is copied to the
// right channel).

#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Module/ParameterlessModuleModel.h"

class ModuleFxBlankPanelModel : public ParameterlessModuleModel
{
public:
    ModuleFxBlankPanelModel() { setIdentity (ModuleCatalogue::rowOf (2103)); }
};

#pragma once

// The builders of the reverb modules, which the catalogue's rows hold: defined
// in ModuleFxReverbModels.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_REVERB_MODULES(X)  \
    X (ModuleFxRoomReverbModel)    \
    X (ModuleFxHallReverbModel)    \
    X (ModuleFxPlateReverbModel)   \
    X (ModuleFxSpringReverbModel)  \
    X (ModuleFxShimmerReverbModel) \
    X (ModuleFxCinnabrixSpringReverbModel)

FDEK_FX_REVERB_MODULES (FDEK_DECLARE_MODULE_BUILDER)

#pragma once

// The builders of the delay modules, which the catalogue's rows hold: defined
// in ModuleFxDelayModels.cpp, the one source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_DELAY_MODULES(X)  \
    X (ModuleFxDigitalDelayModel) \
    X (ModuleFxAnalogDelayModel)  \
    X (ModuleFxTapeDelayModel)    \
    X (ModuleFxLoFiDelayModel)    \
    X (ModuleFxReverseDelayModel)

FDEK_FX_DELAY_MODULES (FDEK_DECLARE_MODULE_BUILDER)

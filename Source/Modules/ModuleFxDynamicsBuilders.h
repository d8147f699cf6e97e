#pragma once

// The builders of the compressor and noise gate modules, which the catalogue's
// rows hold: defined in ModuleFxDynamicsModels.cpp, the one source that reads
// their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_DYNAMICS_MODULES(X) \
    X (ModuleFxVCACompressorModel)  \
    X (ModuleFxFetCompressorModel)  \
    X (ModuleFxOptoCompressorModel) \
    X (ModuleFxSilencerGateModel)

FDEK_FX_DYNAMICS_MODULES (FDEK_DECLARE_MODULE_BUILDER)

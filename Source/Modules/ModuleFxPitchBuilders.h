#pragma once

// The builders of the pitch shifter and harmonizer modules, which the
// catalogue's rows hold: defined in ModuleFxPitchModels.cpp, the one source
// that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_PITCH_MODULES(X)         \
    X (ModuleFxBendrooPitchShifterModel) \
    X (ModuleFxChordamaticHarmonizerModel)

FDEK_FX_PITCH_MODULES (FDEK_DECLARE_MODULE_BUILDER)

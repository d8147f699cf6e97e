#pragma once

// The builders of the bass distortion and preamp modules, which the
// catalogue's rows hold: defined in ModuleBassDriveModels.cpp, the one source
// that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_BASS_DRIVE_MODULES(X)          \
    X (ModuleFxBassGrindeloDistortionModel) \
    X (ModuleFxBassGritmorePreampModel)     \
    X (ModuleFxBassThrumbelPreampModel)

FDEK_BASS_DRIVE_MODULES (FDEK_DECLARE_MODULE_BUILDER)

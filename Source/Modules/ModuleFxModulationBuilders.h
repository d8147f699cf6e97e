#pragma once

// The builders of the chorus, flanger, phaser and tremolo modules, which the
// catalogue's rows hold: defined in ModuleFxModulationModels.cpp, the one
// source that reads their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_MODULATION_MODULES(X) \
    X (ModuleFxEnsembleChorusModel)   \
    X (ModuleFxDimensionChorusModel)  \
    X (ModuleFxTribunalChorusModel)   \
    X (ModuleFxRoyalFlangerModel)     \
    X (ModuleFxJetFlangerModel)       \
    X (ModuleFxElectroFlangerModel)   \
    X (ModuleFxPhaseOnePhaserModel)   \
    X (ModuleFxDualPhasePhaserModel)  \
    X (ModuleFxMultiPhasePhaserModel) \
    X (ModuleFxSineTremoloModel)      \
    X (ModuleFxSquareTremoloModel)    \
    X (ModuleFxTriangleTremoloModel)

FDEK_FX_MODULATION_MODULES (FDEK_DECLARE_MODULE_BUILDER)

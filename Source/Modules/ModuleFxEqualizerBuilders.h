#pragma once

// The builders of the graphic equaliser modules, which the catalogue's rows
// hold: defined in ModuleFxEqualizerModels.cpp, the one source that reads
// their engines.

#include "Modules/ModuleBuilder.h"

#define FDEK_FX_EQUALIZER_MODULES(X)        \
    X (ModuleFxGuitarGraphicEqualizerModel) \
    X (ModuleFxBassGraphicEqualizerModel)   \
    X (ModuleFxWideGraphicEqualizerModel)

FDEK_FX_EQUALIZER_MODULES (FDEK_DECLARE_MODULE_BUILDER)

#pragma once

// Moved to Dsp/Tuner/TunerYin.h; kept so that includes of this path still build.
#include "Dsp/Tuner/TunerYin.h"

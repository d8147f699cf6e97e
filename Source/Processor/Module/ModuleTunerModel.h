#pragma once

// ModuleTunerModel: the processor's tuner. The pitch detector under the name
// "Tuner"; it is not a floor module, has no catalogue id and is never stored
// in a patch. The processor feeds it the input of every block before the
// input gain; the tuner panel switches it, mutes it and polls its pitch.

#include "Dsp/Tuner/TunerYin.h"

class ModuleTunerModel : public TunerYin
{
public:
    ModuleTunerModel() { name = "Tuner"; }
};

// The header-only stages compile with the product library here, so a fault in
// one shows up without an owner that uses it.

#include "Dsp/Amps/Lattora/LattoraStages.h"

template class ThreeKnobToneStack<ModSZBase3cD, ToneStackComponents::azCleanLead>;
template class ThreeKnobToneStack<ModSZBase3x, ToneStackComponents::krkClean>;
template class LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::jtm45, ToneStackComponents::jtm45Output>;
template class LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::m900, ToneStackComponents::m900Output>;

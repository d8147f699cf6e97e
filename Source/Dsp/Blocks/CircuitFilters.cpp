// Every circuit-filter form, instantiated once so that the product library
// checks them all and stages can share the code.

#include "Dsp/Blocks/FxSZBase.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/SZBaseTransitions.h"

// An explicit instantiation compiles every non-template member of the class, called or not, so an
// error in a member that no stage uses still stops the build here. Such a definition may appear
// only once in the whole program, so a form listed here must not be explicitly instantiated again
// in another source file.
template class SZBaseImmediate<1>;
template class SZBaseImmediate<2>;
template class SZBaseImmediate<3>;
template class SZBaseImmediate<4>;
template class SZBaseImmediate<5>;

template class SZBaseCrossfade<1>;
template class SZBaseCrossfade<2>;
template class SZBaseCrossfade<3>;
template class SZBaseCrossfade<4>;
template class SZBaseCrossfade<5>;

// Every distinct argument list is a separate class with its own code. A size, ramp and structure
// are therefore checked only in the combinations written out: building size 5 with directFormII
// says nothing about size 4 with it.
template class SZBaseRamped<1, CoefficientRamp::accumulated, FilterStructure::directFormI>;
template class SZBaseRamped<2, CoefficientRamp::accumulated, FilterStructure::directFormI>;
template class SZBaseRamped<3, CoefficientRamp::accumulated, FilterStructure::directFormI>;
template class SZBaseRamped<4, CoefficientRamp::accumulated, FilterStructure::directFormI>;
template class SZBaseRamped<5, CoefficientRamp::accumulated, FilterStructure::directFormI>;
template class SZBaseRamped<5, CoefficientRamp::accumulated, FilterStructure::directFormII>;
template class SZBaseRamped<5, CoefficientRamp::accumulated, FilterStructure::transposedDirectFormII>;
template class SZBaseRamped<5, CoefficientRamp::interpolated, FilterStructure::directFormIUnguarded>;
template class SZBaseRamped<5, CoefficientRamp::interpolated, FilterStructure::transposedDirectFormII>;

template class ModSZBaseForm<1, CoefficientRamp::interpolated, true, int32_t>;
template class ModSZBaseForm<2, CoefficientRamp::interpolated, true, int32_t>;
template class ModSZBaseForm<3, CoefficientRamp::interpolated, true, int32_t>;
template class ModSZBaseForm<4, CoefficientRamp::interpolated, true, int32_t>;
template class ModSZBaseForm<5, CoefficientRamp::interpolated, true, int32_t>;
template class ModSZBaseForm<6, CoefficientRamp::interpolated, false, int16_t>;
template class ModSZBaseTII<ModSZBase1y>;
template class ModSZBaseTII<ModSZBase2y>;
template class ModSZBaseTII<ModSZBase3y>;
template class ModSZBaseTII<ModSZBase4y>;
template class ModSZBaseTII<ModSZBase5y>;
template class ModSZBaseTII<ModSZBase6y>;
// Sizes 3 to 5 also stand in the interpolated group above, but accumulated, false and int16_t make
// these different types, so neither group covers the other.
template class ModSZBaseForm<3, CoefficientRamp::accumulated, false, int16_t>;
template class ModSZBaseForm<4, CoefficientRamp::accumulated, false, int16_t>;
template class ModSZBaseForm<5, CoefficientRamp::accumulated, false, int16_t>;

template class FxSZBaseN<1>;
template class FxSZBaseN<2>;
template class FxSZBaseN<3>;
template class FxSZBaseN<4>;

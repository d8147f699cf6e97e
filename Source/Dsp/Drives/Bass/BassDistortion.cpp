#include "Dsp/Drives/Bass/BassDistortion.h"

// The circuit's loops, compiled once (see OversampledCircuit.h). Each
// whole-circuit pedal has a file of its own: in one file with the others,
// the compiler weighs their sample steps together and leaves parts of
// each out of line (about a tenth more per sample).
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (GKDDAllStages)

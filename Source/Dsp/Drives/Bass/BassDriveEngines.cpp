#include "Dsp/Drives/Bass/BassDriveEngines.h"

// The three circuits' loops, compiled once (see OversampledCircuit.h).
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (GKDDAllStages)
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (SansBDLateAllStages)
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (EBSValveAllStages)

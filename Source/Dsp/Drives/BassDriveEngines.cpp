#include "Dsp/Drives/BassDriveEngines.h"

// The three circuits' loops, compiled once (see OversampledCircuit.h).
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (GKDDAllStages)
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (SansBDLateAllStages)
FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE (EBSValveAllStages)

namespace
{
    using K = ParameterKind;
}

// The labels are the faces' legends: the output knob reads "Level" there.
const ParameterSpec BassDriveParameters::lowMidHigh[9] = {
    { "OnBypass", K::toggle, 0, 1.0f, -1, "On" },
    { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" },
    { "Gain", K::continuous, 0, 0.5f, -1, "Gain" },
    { "Low", K::continuous, 0, 0.5f, -1, "Low" },
    { "Mid", K::continuous, 0, 0.5f, -1, "Mid" },
    { "High", K::continuous, 0, 0.5f, -1, "High" },
    { "Volume", K::continuous, 0, 0.5f, -1, "Level" },
    { "DryWet", K::continuous, 0, 1.0f, -1, "Dry/Wet" },
    { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, "1x, 2x, 4x, 8x" },
};

// No Mid: High and Presence at indices 4 and 5.
const ParameterSpec BassDriveParameters::lowHighPresence[9] = {
    { "OnBypass", K::toggle, 0, 1.0f, -1, "On" },
    { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" },
    { "Gain", K::continuous, 0, 0.5f, -1, "Gain" },
    { "Low", K::continuous, 0, 0.5f, -1, "Low" },
    { "High", K::continuous, 0, 0.5f, -1, "High" },
    { "Presence", K::continuous, 0, 0.5f, -1, "Pres" },
    { "Volume", K::continuous, 0, 0.5f, -1, "Level" },
    { "DryWet", K::continuous, 0, 1.0f, -1, "Dry/Wet" },
    { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, "1x, 2x, 4x, 8x" },
};

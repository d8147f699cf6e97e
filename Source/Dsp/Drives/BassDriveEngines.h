#pragma once

// The bass drive pedals on the drive engine frame (DriveEngine.h), in its
// whole-circuit form: the chain is one oversampled circuit object with its
// own device tables, five knobs (Gain and four tone and level controls),
// and the frame's warm-up after every build or clear.
//
//   Bass Grindelo Distortion   BassDistortion.h (Gain, Low, Mid, High, Volume)
//   Bass Gritmore Preamp       ValveBassPreamp.h (Gain, Low, Mid, High, Volume)
//   Bass Thrumbel Preamp       SolidBassPreamp.h (Gain, Low, High, Presence, Volume)

#include "Dsp/Drives/BassDistortion.h"
#include "Dsp/Drives/DriveEngine.h"
#include "Dsp/Drives/SolidBassPreamp.h"
#include "Dsp/Drives/ValveBassPreamp.h"

#include <tuple>

namespace BassDriveChains
{
    // A whole-circuit chain: the circuit is the chain's only (table) stage
    // and takes the knobs in parameter order.
    template <class Circuit>
    struct WholeCircuit
    {
        static constexpr bool warmsUp = true;
        static constexpr int numKnobs = 5;

        Circuit circuit;

        auto stages() noexcept { return std::tie (circuit); }
        auto& oversampled() noexcept { return circuit; }
        void setKnob (int p, float v) noexcept { circuit.setKnob (p - DriveEngine::drive, v); }
        template <int N>
        void process (BlockLanes<N> x) noexcept
        {
            x.through (circuit);
        }
    };
}

// The parameter tables, index order as stored: OnBypass, InputVolume, the
// five knobs, DryWet, Oversampling.
namespace BassDriveParameters
{
    // Gain, Low, Mid, High, Volume: the bass distortion and the valve preamp.
    extern const ParameterSpec lowMidHigh[9];
    // Gain, Low, High, Presence, Volume: the solid-state preamp.
    extern const ParameterSpec lowHighPresence[9];
}

class GKDDBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<GKDDAllStages>>
{
public:
    GKDDBassDrive() : DriveEngineWith ("GKDDBassDrive", BassDriveParameters::lowMidHigh) {}
};

class EBSValveBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<EBSValveAllStages>>
{
public:
    EBSValveBassDrive() : DriveEngineWith ("EBSValveBassDrive", BassDriveParameters::lowMidHigh) {}
};

class SansBDLateBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<SansBDLateAllStages>>
{
public:
    SansBDLateBassDrive() : DriveEngineWith ("SansBDLateBassDrive", BassDriveParameters::lowHighPresence) {}
};

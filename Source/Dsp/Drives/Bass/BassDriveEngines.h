#pragma once

// The bass drive pedals on the drive engine frame (DriveEngine.h), in its
// whole-circuit form: the chain is one oversampled circuit object with its
// own device tables, five knobs (Gain and four tone and level controls),
// and the frame's warm-up after every build or clear.
//
//   Bass Grindelo Distortion   BassDistortion.h (Gain, Low, Mid, High, Volume)
//   Bass Gritmore Preamp       ValveBassPreamp.h (Gain, Low, Mid, High, Volume)
//   Bass Thrumbel Preamp       SolidBassPreamp.h (Gain, Low, High, Presence, Volume)

#include "Dsp/Drives/Bass/BassDistortion.h"
#include "Dsp/Drives/Frame/DriveEngine.h"
#include "Dsp/Drives/Bass/SolidBassPreamp.h"
#include "Dsp/Drives/Bass/ValveBassPreamp.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace BassDriveChains
{
    // A whole-circuit chain: the circuit is the chain's only (table) stage
    // and declares its own knobs as rows (keys, labels, the stages each
    // turns); the chain's rows are the circuit's, turning its circuit.
    template <class Circuit>
    struct WholeCircuit
    {
        static constexpr bool warmsUp = true;

        Circuit circuit;

        auto stages() noexcept { return std::tie (circuit); }
        auto& oversampled() noexcept { return circuit; }

        static constexpr auto circuitRows = Circuit::knobRows();

        template <std::size_t knob>
        static void turn (WholeCircuit& c, float v) noexcept
        {
            circuitRows[knob].setter (c.circuit, v);
        }

        template <std::size_t... knob>
        static constexpr auto rowsOf (std::index_sequence<knob...>) noexcept
        {
            return std::array { ParameterRow<WholeCircuit> { circuitRows[knob].spec, &turn<knob>, circuitRows[knob].applies }... };
        }

        static constexpr auto knobRows() noexcept { return rowsOf (std::make_index_sequence<circuitRows.size()> {}); }
    };
}

class GKDDBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<GKDDAllStages>>
{
public:
    GKDDBassDrive() : DriveEngineWith ("GKDDBassDrive") { }
};

class EBSValveBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<EBSValveAllStages>>
{
public:
    EBSValveBassDrive() : DriveEngineWith ("EBSValveBassDrive") { }
};

class SansBDLateBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<SansBDLateAllStages>>
{
public:
    SansBDLateBassDrive() : DriveEngineWith ("SansBDLateBassDrive") { }
};

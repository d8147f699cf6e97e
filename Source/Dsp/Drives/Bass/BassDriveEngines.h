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
#include <tuple>

namespace BassDriveChains
{
    // The two knob sets: Gain, Low, Mid, High, Volume (the bass distortion
    // and the valve preamp); Gain, Low, High, Presence, Volume (the
    // solid-state preamp). The output knob reads "Level" on the faces.
    enum class Knobs
    {
        lowMidHigh,
        lowHighPresence
    };

    // A whole-circuit chain: the circuit is the chain's only (table) stage
    // and turns its own knobs by their numbers.
    template <class Circuit, Knobs knobs>
    struct WholeCircuit
    {
        static constexpr bool warmsUp = true;

        Circuit circuit;

        auto stages() noexcept { return std::tie (circuit); }
        auto& oversampled() noexcept { return circuit; }

        template <int knob>
        static void turn (WholeCircuit& c, float v) noexcept
        {
            c.circuit.setKnob (knob, v);
        }

        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<WholeCircuit>;
            if constexpr (knobs == Knobs::lowMidHigh)
                return std::array { R::knob ("Gain", &turn<Circuit::gain>), R::knob ("Low", &turn<Circuit::low>),
                                    R::knob ("Mid", &turn<Circuit::mid>), R::knob ("High", &turn<Circuit::high>),
                                    R::knob ("Volume", &turn<Circuit::volume>, "Level") };
            else
                return std::array { R::knob ("Gain", &turn<Circuit::gain>), R::knob ("Low", &turn<Circuit::low>),
                                    R::knob ("High", &turn<Circuit::high>), R::knob ("Presence", &turn<Circuit::presence>, "Pres"),
                                    R::knob ("Volume", &turn<Circuit::volume>, "Level") };
        }
    };
}

class GKDDBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<GKDDAllStages, BassDriveChains::Knobs::lowMidHigh>>
{
public:
    GKDDBassDrive() : DriveEngineWith ("GKDDBassDrive") { }
};

class EBSValveBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<EBSValveAllStages, BassDriveChains::Knobs::lowMidHigh>>
{
public:
    EBSValveBassDrive() : DriveEngineWith ("EBSValveBassDrive") { }
};

class SansBDLateBassDrive : public DriveEngineWith<BassDriveChains::WholeCircuit<SansBDLateAllStages, BassDriveChains::Knobs::lowHighPresence>>
{
public:
    SansBDLateBassDrive() : DriveEngineWith ("SansBDLateBassDrive") { }
};

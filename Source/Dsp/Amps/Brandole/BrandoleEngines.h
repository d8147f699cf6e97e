#pragma once

// The Brandole amps A, B and C (JTM45, JCM800, JCM900): two channels each,
// Clean (0) and Drive (1), every channel a preamp and a power-amp chain of
// BrandoleChains.h on the tube-table engine (TubeTableAmpEngine.h). Each is
// a description: the shared parameter table, its channels' chain classes
// with their knob routes and table loans, and its table files in load order.
//
// Parameters: 0 "OnBypass", 1 "Channel" (Clean, Drive), 2 "Gain", 3 "Low",
// 4 "Mid", 5 "High", 6 "Presence", 7 "Bias", 8 "Sag", 9 "Master",
// 10 "Oversampling" (1x, 2x, 4x, 8x). Gain, Low, Mid, High and Master act on
// the preamps, Presence, Bias and Sag on the power amps; Master is part of
// the tone stack in A and B and a network of its own in C. The state lists
// Master after Presence.

#include "Dsp/Amps/Brandole/BrandoleChains.h"
#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

#include <array>
#include <cstddef>

namespace BrandoleLayout
{
    // The table, in stored order: the knobs are numbered in table order and
    // routed by key below.
    inline constexpr auto rows = AmpRows::table (AmpRows::onBypass(),
                                                 AmpRows::channel ("Clean, Drive"),
                                                 AmpRows::gain(),
                                                 AmpRows::toneStack(),
                                                 AmpRows::presence(),
                                                 AmpRows::biasAndSag(),
                                                 AmpRows::master(),
                                                 AmpRows::oversampling());

    // The standard knobs' index constants, found by key.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);

    inline constexpr int writeOrder[rows.size()] = { 0, 1, 2, 3, 4, 5, 6, 9, 7, 8, 10 };

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    // Knob routes: the preamps with Master on the tone stack (A, B) or on its
    // own network (C), and the power amps (Bias and Sag need no design).
    template <class Pre>
    inline constexpr auto& preAmpRoutes = TubeTableRoutes::gainAndToneStackWithMaster<Pre, rows>;

    template <class Pre>
    inline constexpr auto preAmpRoutesWithMasterStage =
        joinRoutes (TubeTableRoutes::gainStage<Pre, rows>, TubeTableRoutes::toneStack<Pre, rows>,
                    std::array { knobRoute<Pre, &Pre::setMaster, &Pre::updateMasterStage> (rows, "Master") });

    template <class Power>
    inline constexpr auto& powerAmpRoutes = TubeTableRoutes::presenceStageAndBiasSag<Power, rows>;

    // Every amp's table files in load order: the first triode's table is 2-D,
    // every other one a curve; the power amps' two are the last.
    template <std::size_t N>
    constexpr std::array<DeviceTableFile, N> filesOf (const char* const (&names)[N]) noexcept
    {
        std::array<DeviceTableFile, N> files {};
        for (std::size_t i = 0; i < N; ++i)
            files[i] = { names[i], i == 0 ? DeviceTableKind::surface : DeviceTableKind::curve };
        return files;
    }

    // A preamp's routes: Master on the tone stack, or on its own network.
    template <class Pre, bool masterStage>
    struct PreAmpRoutes
    {
        static constexpr const auto& routes = preAmpRoutes<Pre>;
    };
    template <class Pre>
    struct PreAmpRoutes<Pre, true>
    {
        static constexpr const auto& routes = preAmpRoutesWithMasterStage<Pre>;
    };

    // A channel: its preamp with its loans and routes, and its power amp on
    // the amp's last two tables.
    template <class Pre, class Power, const auto& preLoans, int inverterTable, bool masterStage>
    inline constexpr TubeTableChannelDescription<Pre, Power> channel {
        PreAmpRoutes<Pre, masterStage>::routes, powerAmpRoutes<Power>, preLoans,
        pushPullLoans<Power, inverterTable, inverterTable + 1>
    };

    // An amp's engine: its description, and its Clean and Drive chains with
    // their preamps' loans (masterStage: Master has a network of its own).
    template <const TubeTableAmpEngine::Description& description, class CleanPre, class CleanPower,
              const auto& cleanLoans, class DrivePre, class DrivePower, const auto& driveLoans, bool masterStage = false>
    using Engine = TubeTableAmp<
        description,
        TubeTableChannel<CleanPre, CleanPower, channel<CleanPre, CleanPower, cleanLoans, description.numFiles - 2, masterStage>>,
        TubeTableChannel<DrivePre, DrivePower, channel<DrivePre, DrivePower, driveLoans, description.numFiles - 2, masterStage>>>;
}

//==============================================================================
// Brandole A: tables Tube1 (2-D), Tube2, Inverter, PowerTube.
namespace BrandoleA
{
    using namespace BrandoleLayout;
    using Tables = RankedTables<2>;

    inline constexpr auto files = filesOf ({ "BRD0T1", "BRD0T2", "BRD0TI", "BRD0TP" });

    inline constexpr const auto& cleanLoans = triodeLoans<JTM45CleanPreAmp, Tables::tube1, Tables::tube2>;
    inline constexpr TableLoan<JTM45DrivePreAmp> driveLoans[] = {
        { Tables::tube1, &lendTo<JTM45DrivePreAmp, &JTM45DrivePreAmp::tube1> },
        { Tables::tube1, &lendTo<JTM45DrivePreAmp, &JTM45DrivePreAmp::tube1B> }, // the parallel first triode, same table
        { Tables::tube2, &lendTo<JTM45DrivePreAmp, &JTM45DrivePreAmp::tube2> },
    };

    inline constexpr TubeTableAmpEngine::Description description { "JTM45", layout, files.data(), Tables::numTables, writeOrder };
}

class JTM45 : public BrandoleLayout::Engine<BrandoleA::description, JTM45CleanPreAmp, JTM45CleanPowerAmp, BrandoleA::cleanLoans, JTM45DrivePreAmp, JTM45DrivePowerAmp, BrandoleA::driveLoans>
{
};

//==============================================================================
// Brandole B: tables Tube1 (2-D, the Drive preamp's only), Tube2, Tube3, Inverter, PowerTube.
namespace BrandoleB
{
    using namespace BrandoleLayout;
    using Tables = RankedTables<3>;

    inline constexpr auto files = filesOf ({ "BRD1T1", "BRD1T2", "BRD1T3", "BRD1TI", "BRD1TP" });

    inline constexpr TableLoan<M800CleanPreAmp> cleanLoans[] = {
        { Tables::tube2, &lendTo<M800CleanPreAmp, &M800CleanPreAmp::tube2> },
        { Tables::tube3, &lendTo<M800CleanPreAmp, &M800CleanPreAmp::tube3> },
    };
    inline constexpr const auto& driveLoans = triodeLoans<M800DrivePreAmp, Tables::tube1, Tables::tube2, Tables::tube3>;

    inline constexpr TubeTableAmpEngine::Description description { "JCM800", layout, files.data(), Tables::numTables, writeOrder };
}

class JCM800 : public BrandoleLayout::Engine<BrandoleB::description, M800CleanPreAmp, M800CleanPowerAmp, BrandoleB::cleanLoans, M800DrivePreAmp, M800DrivePowerAmp, BrandoleB::driveLoans>
{
};

//==============================================================================
// Brandole C: tables Tube1 (2-D), Diode, Tube2 (the Drive preamp's only), Tube3, Inverter, PowerTube;
// Master on a network of its own.
namespace BrandoleC
{
    using namespace BrandoleLayout;
    enum Table
    {
        tube1,
        diode,
        tube2,
        tube3,
        inverter,
        powerTube,
        numTables
    };

    inline constexpr auto files = filesOf ({ "BRD2T1", "BRD2D1", "BRD2T2", "BRD2T3", "BRD2TI", "BRD2TP" });

    inline constexpr TableLoan<M900CleanPreAmp> cleanLoans[] = {
        { tube1, &lendTo<M900CleanPreAmp, &M900CleanPreAmp::tube1> },
        { diode, &lendTo<M900CleanPreAmp, &M900CleanPreAmp::diode> },
        { tube3, &lendTo<M900CleanPreAmp, &M900CleanPreAmp::tube3> },
    };
    inline constexpr TableLoan<M900DrivePreAmp> driveLoans[] = {
        { tube1, &lendTo<M900DrivePreAmp, &M900DrivePreAmp::tube1> },
        { diode, &lendTo<M900DrivePreAmp, &M900DrivePreAmp::diode> },
        { tube2, &lendTo<M900DrivePreAmp, &M900DrivePreAmp::tube2> },
        { tube3, &lendTo<M900DrivePreAmp, &M900DrivePreAmp::tube3> },
    };

    inline constexpr TubeTableAmpEngine::Description description { "JCM900", layout, files.data(), numTables, writeOrder };
}

class JCM900 : public BrandoleLayout::Engine<BrandoleC::description, M900CleanPreAmp, M900CleanPowerAmp, BrandoleC::cleanLoans, M900DrivePreAmp, M900DrivePowerAmp, BrandoleC::driveLoans, true>
{
};

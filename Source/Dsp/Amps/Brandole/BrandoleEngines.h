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

    // A channel: its preamp with its loans (and its routes, where Master has
    // a network of its own) and its power amp on the amp's last two tables.
    template <class Pre, class Power, const auto& preLoans, int inverterTable,
              const auto& preRoutes = preAmpRoutes<Pre>>
    inline constexpr TubeTableChannelDescription<Pre, Power> channel {
        preRoutes, powerAmpRoutes<Power>, preLoans, pushPullLoans<Power, inverterTable, inverterTable + 1>
    };
}

//==============================================================================
// Brandole A: tables Tube1 (2-D), Tube2, Inverter, PowerTube.
namespace BrandoleA
{
    using namespace BrandoleLayout;
    using Tables = RankedTables<2>;

    inline constexpr DeviceTableFile files[Tables::numTables] = {
        { "BRD0T1", DeviceTableKind::surface },
        { "BRD0T2", DeviceTableKind::curve },
        { "BRD0TI", DeviceTableKind::curve },
        { "BRD0TP", DeviceTableKind::curve },
    };

    using CleanPre = JTM45CleanPreAmp;
    using DrivePre = JTM45DrivePreAmp;

    inline constexpr const auto& cleanLoans = triodeLoans<CleanPre, Tables::tube1, Tables::tube2>;
    inline constexpr TableLoan<DrivePre> driveLoans[] = {
        { Tables::tube1, &lendTo<DrivePre, &DrivePre::tube1> },
        { Tables::tube1, &lendTo<DrivePre, &DrivePre::tube1B> }, // the parallel first triode, same table
        { Tables::tube2, &lendTo<DrivePre, &DrivePre::tube2> },
    };

    inline constexpr const auto& clean = channel<CleanPre, JTM45CleanPowerAmp, cleanLoans, Tables::inverter>;
    inline constexpr const auto& drive = channel<DrivePre, JTM45DrivePowerAmp, driveLoans, Tables::inverter>;

    inline constexpr TubeTableAmpEngine::Description description { "JTM45", layout, files, Tables::numTables, writeOrder };
}

class JTM45 : public TubeTableAmp<BrandoleA::description, TubeTableChannel<JTM45CleanPreAmp, JTM45CleanPowerAmp, BrandoleA::clean>, TubeTableChannel<JTM45DrivePreAmp, JTM45DrivePowerAmp, BrandoleA::drive>>
{
};

//==============================================================================
// Brandole B: tables Tube1 (2-D, the Drive preamp's only), Tube2, Tube3, Inverter, PowerTube.
namespace BrandoleB
{
    using namespace BrandoleLayout;
    using Tables = RankedTables<3>;

    inline constexpr DeviceTableFile files[Tables::numTables] = {
        { "BRD1T1", DeviceTableKind::surface },
        { "BRD1T2", DeviceTableKind::curve },
        { "BRD1T3", DeviceTableKind::curve },
        { "BRD1TI", DeviceTableKind::curve },
        { "BRD1TP", DeviceTableKind::curve },
    };

    using CleanPre = M800CleanPreAmp;
    using DrivePre = M800DrivePreAmp;

    inline constexpr TableLoan<CleanPre> cleanLoans[] = {
        { Tables::tube2, &lendTo<CleanPre, &CleanPre::tube2> },
        { Tables::tube3, &lendTo<CleanPre, &CleanPre::tube3> },
    };
    inline constexpr const auto& driveLoans = triodeLoans<DrivePre, Tables::tube1, Tables::tube2, Tables::tube3>;

    inline constexpr const auto& clean = channel<CleanPre, M800CleanPowerAmp, cleanLoans, Tables::inverter>;
    inline constexpr const auto& drive = channel<DrivePre, M800DrivePowerAmp, driveLoans, Tables::inverter>;

    inline constexpr TubeTableAmpEngine::Description description { "JCM800", layout, files, Tables::numTables, writeOrder };
}

class JCM800 : public TubeTableAmp<BrandoleB::description, TubeTableChannel<M800CleanPreAmp, M800CleanPowerAmp, BrandoleB::clean>, TubeTableChannel<M800DrivePreAmp, M800DrivePowerAmp, BrandoleB::drive>>
{
};

//==============================================================================
// Brandole C: tables Tube1 (2-D), Diode, Tube2 (the Drive preamp's only), Tube3, Inverter, PowerTube.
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

    inline constexpr DeviceTableFile files[numTables] = {
        { "BRD2T1", DeviceTableKind::surface },
        { "BRD2D1", DeviceTableKind::curve },
        { "BRD2T2", DeviceTableKind::curve },
        { "BRD2T3", DeviceTableKind::curve },
        { "BRD2TI", DeviceTableKind::curve },
        { "BRD2TP", DeviceTableKind::curve },
    };

    using CleanPre = M900CleanPreAmp;
    using DrivePre = M900DrivePreAmp;

    inline constexpr TableLoan<CleanPre> cleanLoans[] = {
        { tube1, &lendTo<CleanPre, &CleanPre::tube1> },
        { diode, &lendTo<CleanPre, &CleanPre::diode> },
        { tube3, &lendTo<CleanPre, &CleanPre::tube3> },
    };
    inline constexpr TableLoan<DrivePre> driveLoans[] = {
        { tube1, &lendTo<DrivePre, &DrivePre::tube1> },
        { diode, &lendTo<DrivePre, &DrivePre::diode> },
        { tube2, &lendTo<DrivePre, &DrivePre::tube2> },
        { tube3, &lendTo<DrivePre, &DrivePre::tube3> },
    };

    inline constexpr const auto& clean = channel<CleanPre, M900CleanPowerAmp, cleanLoans, inverter, preAmpRoutesWithMasterStage<CleanPre>>;
    inline constexpr const auto& drive = channel<DrivePre, M900DrivePowerAmp, driveLoans, inverter, preAmpRoutesWithMasterStage<DrivePre>>;

    inline constexpr TubeTableAmpEngine::Description description { "JCM900", layout, files, numTables, writeOrder };
}

class JCM900 : public TubeTableAmp<BrandoleC::description, TubeTableChannel<M900CleanPreAmp, M900CleanPowerAmp, BrandoleC::clean>, TubeTableChannel<M900DrivePreAmp, M900DrivePowerAmp, BrandoleC::drive>>
{
};

#pragma once

// The Diodrum amps A, B and C (MBDRC1, MBDRC2, MBDRC3): three channels each,
// every channel a preamp and a power-amp chain of DiodrumChains.h on the
// tube-table engine (TubeTableAmpEngine.h). The tables are shared by every
// engine that reads the same files and the same arrays are lent to every
// channel; both push-pull pairs of a power amp read one array.
//
// Parameters: 0 "OnBypass", 1 "Channel" (three), 2 "Gain", 3 "Low", 4 "Mid",
// 5 "High", 6 "Presence", 7 "Master", 8 "Bias", 9 "Sag", 10 "Oversampling"
// (1x, 2x, 4x, 8x). Where a knob lands is each engine's routing table: Gain
// is part of A's tone stack and a network of its own in B and C; Presence
// sits in A's preamps, in B's Raw preamp and Vin and Mod power amps, in C's
// Raw and Vin power amps and Mod preamp.

#include "Dsp/Amps/Diodrum/DiodrumChains.h"
#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

namespace DiodrumLayout
{
    // The table, in stored order: the knobs are numbered in table order and
    // routed by key below.
    inline constexpr auto rows = AmpRows::table (AmpRows::onBypass(),
                                                 AmpRows::channel ("Channel 1, Channel 2, Channel 3"),
                                                 AmpRows::gain(),
                                                 AmpRows::toneStack(),
                                                 AmpRows::presence(),
                                                 AmpRows::master(),
                                                 AmpRows::biasAndSag(),
                                                 AmpRows::oversampling());

    // The standard knobs' index constants, found by key.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    //==========================================================================
    // Knob routes.
    template <class Pre>
    inline constexpr auto aPreampRoutes = joinRoutes (
        std::array { knobRoute<Pre, &Pre::setGain, &Pre::updateToneStack> (rows, "Gain") },
        TubeTableRoutes::toneStack<Pre, rows>,
        std::array { knobRoute<Pre, &Pre::setPresence, &Pre::updatePresenceMasterStage> (rows, "Presence"),
                     knobRoute<Pre, &Pre::setMaster> (rows, "Master") }); // its glide takes it at the block start

    template <class Pre>
    inline constexpr auto& preampRoutes = TubeTableRoutes::gainAndToneStackWithMaster<Pre, rows>;

    // A preamp whose tone stack carries the Presence pot.
    template <class Pre>
    inline constexpr auto preampRoutesWithPresence =
        joinRoutes (TubeTableRoutes::gainStage<Pre, rows>, TubeTableRoutes::toneStack<Pre, rows>,
                    std::array { knobRoute<Pre, &Pre::setPresence, &Pre::updateToneStack> (rows, "Presence"),
                                 knobRoute<Pre, &Pre::setMaster, &Pre::updateToneStack> (rows, "Master") });

    template <class Power>
    inline constexpr auto& powerAmpRoutes = TubeTableRoutes::biasAndSag<Power, rows>;

    // A power amp with a presence network.
    template <class Power>
    inline constexpr auto& powerAmpRoutesWithPresence = TubeTableRoutes::presenceStageAndBiasSag<Power, rows>;

    //==========================================================================
    // Table loans, by the index of each role in the engine's list.
    // Both push-pull pairs read the one power-tube array.
    template <class Power, int tube5, int inverter, int powerTube>
    inline constexpr TableLoan<Power> powerAmpLoans[] = {
        { tube5, &lendTo<Power, &Power::tube5> },
        { inverter, &lendTo<Power, &Power::inverter> },
        { powerTube, &lendTo<Power, &Power::powerTubes> },
        { powerTube, &lendTo<Power, &Power::powerTubesB> },
    };
}

//==============================================================================
// Diodrum A: tables Tube1, Tube2 (2-D), Tube3 (1-D), Tube5, Inverter (2-D), PowerTube (1-D).
namespace DiodrumA
{
    using namespace DiodrumLayout;
    enum Table
    {
        tube1,
        tube2,
        tube3,
        tube5,
        inverter,
        powerTube,
        numTables
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "DDR00TP1", DeviceTableKind::surface },
        { "DDR00TP2", DeviceTableKind::surface },
        { "DDR00TP3", DeviceTableKind::curve },
        { "DDR00TP5", DeviceTableKind::surface },
        { "DDR00TPI", DeviceTableKind::surface },
        { "DDR00TPA", DeviceTableKind::curve },
    };

    template <class Pre>
    inline constexpr TubeTableChannelDescription<Pre, MBDRC1PowerAmp> channel {
        aPreampRoutes<Pre>, powerAmpRoutes<MBDRC1PowerAmp>, triodeLoans<Pre, tube1, tube2, tube3>,
        powerAmpLoans<MBDRC1PowerAmp, tube5, inverter, powerTube>
    };

    template <class Pre>
    using Channel = TubeTableChannel<Pre, MBDRC1PowerAmp, channel<Pre>>;

    inline constexpr TubeTableAmpEngine::Description description { "MBDRC1", layout, files, numTables, nullptr };
}

class MBDRC1 : public TubeTableAmp<DiodrumA::description, DiodrumA::Channel<MBDRC1Cl1Preamp>, DiodrumA::Channel<MBDRC1Cl2Preamp>, DiodrumA::Channel<MBDRC1PusPreamp>>
{
};

//==============================================================================
// Diodrum B and C read the same seven tables: Tube1, Tube2 (2-D), Tube3
// (1-D), Tube4, Tube5, Inverter (2-D), PowerTube (1-D). Each of their
// channels takes Presence either on its preamp's tone stack or on its power
// amp's network.
namespace DiodrumBC
{
    using namespace DiodrumLayout;
    using Tables = RankedTables<5>;

    inline constexpr DeviceTableFile files[Tables::numTables] = {
        { "DDR00TP1", DeviceTableKind::surface },
        { "DDR10TP2", DeviceTableKind::surface },
        { "DDR10TP3", DeviceTableKind::curve },
        { "DDR10TP4", DeviceTableKind::surface },
        { "DDR00TP5", DeviceTableKind::surface },
        { "DDR00TPI", DeviceTableKind::surface },
        { "DDR00TPA", DeviceTableKind::curve },
    };

    enum class Presence
    {
        onPreamp,
        onPowerAmp
    };

    template <class Pre, class Power, Presence presence>
    struct Routes
    {
        static constexpr const auto& pre = preampRoutesWithPresence<Pre>;
        static constexpr const auto& power = powerAmpRoutes<Power>;
    };
    template <class Pre, class Power>
    struct Routes<Pre, Power, Presence::onPowerAmp>
    {
        static constexpr const auto& pre = preampRoutes<Pre>;
        static constexpr const auto& power = powerAmpRoutesWithPresence<Power>;
    };

    template <class Pre, class Power, Presence presence>
    inline constexpr TubeTableChannelDescription<Pre, Power> channel {
        Routes<Pre, Power, presence>::pre, Routes<Pre, Power, presence>::power,
        triodeLoans<Pre, Tables::tube1, Tables::tube2, Tables::tube3, Tables::tube4>,
        powerAmpLoans<Power, Tables::tube5, Tables::inverter, Tables::powerTube>
    };

    template <class Pre, class Power, Presence presence>
    using Channel = TubeTableChannel<Pre, Power, channel<Pre, Power, presence>>;

    inline constexpr TubeTableAmpEngine::Description mbdrc2 { "MBDRC2", layout, files, Tables::numTables, nullptr };
    inline constexpr TubeTableAmpEngine::Description mbdrc3 { "MBDRC3", layout, files, Tables::numTables, nullptr };
}

// B: Presence on the Raw preamp and on the Vin and Mod power amps.
class MBDRC2 : public TubeTableAmp<DiodrumBC::mbdrc2, DiodrumBC::Channel<MBDRC2RawPreamp, MBDRC2RawPowerAmp, DiodrumBC::Presence::onPreamp>, DiodrumBC::Channel<MBDRC2VinModPreamp, MBDRC2VinPowerAmp, DiodrumBC::Presence::onPowerAmp>, DiodrumBC::Channel<MBDRC2VinModPreamp, MBDRC2ModPowerAmp, DiodrumBC::Presence::onPowerAmp>>
{
};

// C: Presence on the Raw and Vin power amps and on the Mod preamp.
class MBDRC3 : public TubeTableAmp<DiodrumBC::mbdrc3, DiodrumBC::Channel<MBDRC3RawPreamp, MBDRC3RawVinPowerAmp, DiodrumBC::Presence::onPowerAmp>, DiodrumBC::Channel<MBDRC3VinPreamp, MBDRC3RawVinPowerAmp, DiodrumBC::Presence::onPowerAmp>, DiodrumBC::Channel<MBDRC3ModPreamp, MBDRC3ModPowerAmp, DiodrumBC::Presence::onPreamp>>
{
};

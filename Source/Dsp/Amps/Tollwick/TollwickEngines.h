#pragma once

// The Tollwick amps A, B and C (AC30C2, AC30LE, AC30RV): one channel each, a
// preamp and a power-amp chain of TollwickChains.h on the tube-table engine
// (TubeTableAmpEngine.h) in its one-channel form: no "Channel" parameter, no
// channel crossfade and no crossfade buffers. Each amp is a description: the
// shared parameter table, its chain classes with their knob routes and
// table loans, and its four 2-D table files in load order.
//
// Parameters: 0 "OnBypass", 1 "NormalVolume", 2 "BoostVolume", 3 "BoostLow",
// 4 "BoostHigh", 5 "ToneCut", 6 "Master", 7 "Bias", 8 "Sag", 9 "Oversampling"
// (1x, 2x, 4x, 8x). The first four act on the preamp, the rest on the power
// amp; Bias and Sag are read by the power tubes on every sample and need no
// design.

#include "Dsp/Amps/Tollwick/TollwickChains.h"
#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

namespace TollwickLayout
{
    // The table, in stored order: the knobs are numbered in table order and
    // routed by key below.
    inline constexpr auto rows = AmpRows::table (AmpRows::onBypass(),
                                                 AmpRows::knob ("NormalVolume", "VOLUME"),
                                                 AmpRows::knob ("BoostVolume", "VOLUME"),
                                                 AmpRows::knob ("BoostLow", "LOW"),
                                                 AmpRows::knob ("BoostHigh", "HIGH"),
                                                 AmpRows::knob ("ToneCut", "CUT"),
                                                 AmpRows::master(),
                                                 AmpRows::biasAndSag(),
                                                 AmpRows::oversampling());

    // The index constants, found by key: the standard knobs', then the amp's own.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);
    inline constexpr int normalVolumeParameter = ParameterRows::at (rows, "NormalVolume");
    inline constexpr int boostVolumeParameter = ParameterRows::at (rows, "BoostVolume");
    inline constexpr int boostLowParameter = ParameterRows::at (rows, "BoostLow");
    inline constexpr int boostHighParameter = ParameterRows::at (rows, "BoostHigh");
    inline constexpr int toneCutParameter = ParameterRows::at (rows, "ToneCut");

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    template <class Pre>
    inline constexpr KnobRoute<Pre> preampRoutes[] = {
        knobRoute<Pre, &Pre::setNormalVolume, &Pre::updateNormalVolumeStage> (rows, "NormalVolume"),
        knobRoute<Pre, &Pre::setBoostVolume, &Pre::updateBoostVolumeStage> (rows, "BoostVolume"),
        knobRoute<Pre, &Pre::setBoostLow, &Pre::updateToneStack> (rows, "BoostLow"),
        knobRoute<Pre, &Pre::setBoostHigh, &Pre::updateToneStack> (rows, "BoostHigh"),
    };

    template <class Power>
    inline constexpr auto powerAmpRoutes = joinRoutes (
        std::array { knobRoute<Power, &Power::setToneCut, &Power::updateToneCutMasterStage> (rows, "ToneCut"),
                     knobRoute<Power, &Power::setMaster, &Power::updateToneCutMasterStage> (rows, "Master") },
        TubeTableRoutes::biasAndSag<Power, rows>);

    // Four 2-D tables: the first triodes (both channels' first triode reads
    // it), the second triode, the phase inverter and the power tubes.
    using Tables = RankedTables<2>;

    template <class Pre>
    inline constexpr TableLoan<Pre> preampLoans[] = {
        { Tables::tube1, &lendTo<Pre, &Pre::tube1> },
        { Tables::tube1, &lendTo<Pre, &Pre::tube1B> },
        { Tables::tube2, &lendTo<Pre, &Pre::tube2> },
    };

    template <class Pre, class Power>
    inline constexpr TubeTableChannelDescription<Pre, Power> channel {
        preampRoutes<Pre>, powerAmpRoutes<Power>, preampLoans<Pre>, pushPullLoans<Power, Tables::inverter, Tables::powerTube>
    };

    // Each amp's name and its tables' files in role order, a row per amp
    // (A, B, C): the amps differ in nothing else the engine reads.
    struct AmpFiles
    {
        const char* dspName;
        const char* tables[Tables::numTables];
    };
    inline constexpr AmpFiles amps[] = {
        { "AC30C2", { "TWK00TP1", "TWK00TP2", "TWK00TPI", "TWK00TPA" } },
        { "AC30LE", { "TWK10TP1", "TWK10TP2", "TWK10TPI", "TWK10TPA" } },
        { "AC30RV", { "TWK20TP1", "TWK20TP2", "TWK20TPI", "TWK20TPA" } },
    };

    // Every table is a surface.
    template <int amp>
    inline constexpr DeviceTableFile files[Tables::numTables] = {
        { amps[amp].tables[Tables::tube1], DeviceTableKind::surface },
        { amps[amp].tables[Tables::tube2], DeviceTableKind::surface },
        { amps[amp].tables[Tables::inverter], DeviceTableKind::surface },
        { amps[amp].tables[Tables::powerTube], DeviceTableKind::surface },
    };

    template <int amp>
    inline constexpr TubeTableAmpEngine::Description description { amps[amp].dspName, layout, files<amp>, Tables::numTables, nullptr };

    // The engine of the amp in that row, on its two chain classes.
    template <int amp, class Pre, class Power>
    using Engine = TubeTableAmp<description<amp>, TubeTableChannel<Pre, Power, channel<Pre, Power>>>;
}

class AC30C2 : public TollwickLayout::Engine<0, AC30C2Preamp, AC30C2PowerAmp>
{
};

class AC30LE : public TollwickLayout::Engine<1, AC30LEPreamp, AC30LEPowerAmp>
{
};

class AC30RV : public TollwickLayout::Engine<2, AC30RVPreamp, AC30RVPowerAmp>
{
};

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
    inline constexpr auto rows = AmpRows::table ({
        AmpRows::onBypass(),
        AmpRows::knob ("NormalVolume", "VOLUME"),
        AmpRows::knob ("BoostVolume", "VOLUME"),
        AmpRows::knob ("BoostLow", "LOW"),
        AmpRows::knob ("BoostHigh", "HIGH"),
        AmpRows::knob ("ToneCut", "CUT"),
        AmpRows::master(),
        AmpRows::bias(),
        AmpRows::sag(),
        AmpRows::oversampling(),
    });

    // The index constants, found by key: the standard knobs', then the amp's own.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);
    inline constexpr int normalVolumeParameter = ParameterRows::at (rows, "NormalVolume");
    inline constexpr int boostVolumeParameter = ParameterRows::at (rows, "BoostVolume");
    inline constexpr int boostLowParameter = ParameterRows::at (rows, "BoostLow");
    inline constexpr int boostHighParameter = ParameterRows::at (rows, "BoostHigh");
    inline constexpr int toneCutParameter = ParameterRows::at (rows, "ToneCut");

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    template <class Pre>
    inline constexpr ParameterRow<Pre> preampRoutes[] = {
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
    enum Table
    {
        tube1,
        tube2,
        inverter,
        powerTube,
        numTables
    };

    template <class Pre>
    inline constexpr TableLoan<Pre> preampLoans[] = {
        { tube1, &lendTo<Pre, &Pre::tube1> },
        { tube1, &lendTo<Pre, &Pre::tube1B> },
        { tube2, &lendTo<Pre, &Pre::tube2> },
    };

    template <class Power>
    inline constexpr TableLoan<Power> powerAmpLoans[] = {
        { inverter, &lendTo<Power, &Power::inverter> },
        { powerTube, &lendTo<Power, &Power::powerTubes> },
    };

    template <class Pre, class Power>
    inline constexpr TubeTableChannelDescription<Pre, Power> channel {
        preampRoutes<Pre>, powerAmpRoutes<Power>, preampLoans<Pre>, powerAmpLoans<Power>
    };

    template <class Pre, class Power>
    using Channel = TubeTableChannel<Pre, Power, channel<Pre, Power>>;
}

namespace TollwickA
{
    inline constexpr DeviceTableFile files[TollwickLayout::numTables] = {
        { "TWK00TP1", DeviceTableKind::surface },
        { "TWK00TP2", DeviceTableKind::surface },
        { "TWK00TPI", DeviceTableKind::surface },
        { "TWK00TPA", DeviceTableKind::surface },
    };
    inline constexpr TubeTableAmpEngine::Description description { "AC30C2", TollwickLayout::layout, files,
                                                                   TollwickLayout::numTables, nullptr };
}

namespace TollwickB
{
    inline constexpr DeviceTableFile files[TollwickLayout::numTables] = {
        { "TWK10TP1", DeviceTableKind::surface },
        { "TWK10TP2", DeviceTableKind::surface },
        { "TWK10TPI", DeviceTableKind::surface },
        { "TWK10TPA", DeviceTableKind::surface },
    };
    inline constexpr TubeTableAmpEngine::Description description { "AC30LE", TollwickLayout::layout, files,
                                                                   TollwickLayout::numTables, nullptr };
}

namespace TollwickC
{
    inline constexpr DeviceTableFile files[TollwickLayout::numTables] = {
        { "TWK20TP1", DeviceTableKind::surface },
        { "TWK20TP2", DeviceTableKind::surface },
        { "TWK20TPI", DeviceTableKind::surface },
        { "TWK20TPA", DeviceTableKind::surface },
    };
    inline constexpr TubeTableAmpEngine::Description description { "AC30RV", TollwickLayout::layout, files,
                                                                   TollwickLayout::numTables, nullptr };
}

class AC30C2 : public TubeTableAmpEngineWith<TollwickLayout::Channel<AC30C2Preamp, AC30C2PowerAmp>>
{
public:
    AC30C2() : TubeTableAmpEngineWith (TollwickA::description) { }
};

class AC30LE : public TubeTableAmpEngineWith<TollwickLayout::Channel<AC30LEPreamp, AC30LEPowerAmp>>
{
public:
    AC30LE() : TubeTableAmpEngineWith (TollwickB::description) { }
};

class AC30RV : public TubeTableAmpEngineWith<TollwickLayout::Channel<AC30RVPreamp, AC30RVPowerAmp>>
{
public:
    AC30RV() : TubeTableAmpEngineWith (TollwickC::description) { }
};

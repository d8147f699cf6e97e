#pragma once

// The Tressa amps A, B and C: three channels each (Ch1, Ch2, Ch3), every
// channel a preamp and a power-amp chain of TressaChains.h on the tube-table
// engine (TubeTableAmpEngine.h). Each is a description: the shared parameter
// table, its channels' chain classes with their knob routes and table loans,
// and its table files in load order.
//
// Parameters: 0 "OnBypass", 1 "Channel" (0, 1, 2), 2 "Gain", 3 "Low",
// 4 "Mid", 5 "High", 6 "Presence", 7 "Resonance", 8 "Master", 9 "Bias",
// 10 "Sag", 11 "Oversampling" (1x, 2x, 4x, 8x); the state lists them in this
// order. Gain, Low, Mid, High and Master act on the preamps (Master is part
// of the tone stack), Presence and Resonance on the power amps' feedback
// network, Bias and Sag straight on the push-pull pairs (no design).

#include "Dsp/Amps/Tressa/TressaChains.h"
#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

namespace TressaLayout
{
    // The table, in stored order: the knobs are numbered in table order and
    // routed by key below.
    inline constexpr auto rows = AmpRows::table (AmpRows::onBypass(),
                                                 AmpRows::channel ("Ch1, Ch2, Ch3"),
                                                 AmpRows::gain(),
                                                 AmpRows::toneStack(),
                                                 AmpRows::presence(),
                                                 AmpRows::resonance(),
                                                 AmpRows::master(),
                                                 AmpRows::biasAndSag(),
                                                 AmpRows::oversampling());

    // The standard knobs' index constants, found by key.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    template <class Pre>
    inline constexpr auto& preAmpRoutes = TubeTableRoutes::gainAndToneStackWithMaster<Pre, rows>;

    template <class Power>
    inline constexpr auto powerAmpRoutes = joinRoutes (
        std::array { knobRoute<Power, &Power::setPresence, &Power::updatePresenceResonanceStage> (rows, "Presence"),
                     knobRoute<Power, &Power::setResonance, &Power::updatePresenceResonanceStage> (rows, "Resonance") },
        TubeTableRoutes::biasAndSag<Power, rows>);

    // The long chain: Tube7, the inverter and both pairs on the one power-tube table.
    template <class Power, int tube7Table>
    inline constexpr TableLoan<Power> longPowerAmpLoans[] = {
        { tube7Table, &lendTo<Power, &Power::tube7> },
        { tube7Table + 1, &lendTo<Power, &Power::inverter> },
        { tube7Table + 2, &lendTo<Power, &Power::powerTubes> },
        { tube7Table + 2, &lendTo<Power, &Power::powerTubesB> },
    };

}

//==============================================================================
// Tressa A: ten tables, Tressa01TP2 for Ch3's second triode.
namespace TressaA
{
    using namespace TressaLayout;
    enum Table
    {
        tp1,
        tp2,
        tp3,
        tp4,
        tp5,
        tp6,
        ch3Tp2,
        tp7,
        tpi,
        tpa,
        numTables
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "Tressa00TP1", DeviceTableKind::surface },
        { "Tressa00TP2", DeviceTableKind::surface },
        { "Tressa00TP3", DeviceTableKind::curve },
        { "Tressa00TP4", DeviceTableKind::surface },
        { "Tressa00TP5", DeviceTableKind::curve },
        { "Tressa00TP6", DeviceTableKind::curve },
        { "Tressa01TP2", DeviceTableKind::surface },
        { "Tressa00TP7", DeviceTableKind::curve },
        { "Tressa00TPI", DeviceTableKind::curve },
        { "Tressa00TPA", DeviceTableKind::curve },
    };

    template <class Pre, int tube2>
    inline constexpr TubeTableChannelDescription<Pre, Mark1PowerAmp> channel {
        preAmpRoutes<Pre>, powerAmpRoutes<Mark1PowerAmp>, triodeLoans<Pre, tp1, tube2, tp3, tp4, tp5, tp6>,
        longPowerAmpLoans<Mark1PowerAmp, tp7>
    };

    inline constexpr TubeTableAmpEngine::Description description { "Mark1Amp", layout, files, numTables, nullptr };
}

class Mark1Amp : public TubeTableAmp<TressaA::description, TubeTableChannel<Mark1Ch1Preamp, Mark1Ch1PowerAmp, TressaA::channel<Mark1Ch1Preamp, TressaA::tp2>>, TubeTableChannel<Mark1Ch2Preamp, Mark1Ch2PowerAmp, TressaA::channel<Mark1Ch2Preamp, TressaA::tp2>>, TubeTableChannel<Mark1Ch3Preamp, Mark1Ch3PowerAmp, TressaA::channel<Mark1Ch3Preamp, TressaA::ch3Tp2>>>
{
};

//==============================================================================
// Tressa B: eleven tables; Ch1 and Ch2 share the Tressa10 triodes, Ch3 has
// the Tressa11 ones.
namespace TressaB
{
    using namespace TressaLayout;
    enum Table
    {
        tp1,
        tp2,
        tp3,
        ch3Tp2,
        ch3Tp3,
        ch3Tp4,
        ch3Tp5,
        ch3Tp6,
        tp7,
        tpi,
        tpa,
        numTables
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "Tressa10TP1", DeviceTableKind::surface },
        { "Tressa10TP2", DeviceTableKind::surface },
        { "Tressa10TP3", DeviceTableKind::surface },
        { "Tressa11TP2", DeviceTableKind::surface },
        { "Tressa11TP3", DeviceTableKind::curve },
        { "Tressa11TP4", DeviceTableKind::surface },
        { "Tressa11TP5", DeviceTableKind::curve },
        { "Tressa11TP6", DeviceTableKind::curve },
        { "Tressa10TP7", DeviceTableKind::curve },
        { "Tressa10TPI", DeviceTableKind::curve },
        { "Tressa10TPA", DeviceTableKind::curve },
    };

    template <class Pre, const auto& Loans>
    inline constexpr TubeTableChannelDescription<Pre, Mark2PowerAmp> channel {
        preAmpRoutes<Pre>, powerAmpRoutes<Mark2PowerAmp>, Loans, longPowerAmpLoans<Mark2PowerAmp, tp7>
    };

    inline constexpr TubeTableAmpEngine::Description description { "Mark2Amp", layout, files, numTables, nullptr };
}

class Mark2Amp : public TubeTableAmp<TressaB::description, TubeTableChannel<Mark2Ch1Preamp, Mark2Ch1PowerAmp, TressaB::channel<Mark2Ch1Preamp, triodeLoans<Mark2Ch1Preamp, TressaB::tp1, TressaB::tp2, TressaB::tp3>>>, TubeTableChannel<Mark2Ch2Preamp, Mark2Ch2PowerAmp, TressaB::channel<Mark2Ch2Preamp, triodeLoans<Mark2Ch2Preamp, TressaB::tp1, TressaB::tp2, TressaB::tp3>>>, TubeTableChannel<Mark2Ch3Preamp, Mark2Ch3PowerAmp, TressaB::channel<Mark2Ch3Preamp, triodeLoans<Mark2Ch3Preamp, TressaB::tp1, TressaB::ch3Tp2, TressaB::ch3Tp3, TressaB::ch3Tp4, TressaB::ch3Tp5, TressaB::ch3Tp6>>>>
{
};

//==============================================================================
// Tressa C: fourteen tables; Ch1 and Ch2 share the Tressa20 triodes (the
// fifth is Ch2's alone), Ch3 has the Tressa21 ones and the diode curve, whose
// file is named in full.
namespace TressaC
{
    using namespace TressaLayout;
    enum Table
    {
        tp1,
        tp2,
        tp3,
        tp4,
        tp5,
        ch3Tp1,
        ch3Zp1,
        ch3Tp2,
        ch3Tp3,
        ch3Tp4,
        ch3Tp5,
        ch3Tp6,
        tpi,
        tpa,
        numTables
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "Tressa20TP1", DeviceTableKind::surface },
        { "Tressa20TP2", DeviceTableKind::surface },
        { "Tressa20TP3", DeviceTableKind::curve },
        { "Tressa20TP4", DeviceTableKind::curve },
        { "Tressa20TP5", DeviceTableKind::curve },
        { "Tressa21TP1", DeviceTableKind::surface },
        { "Tressa21ZP1.dat", DeviceTableKind::curveFile },
        { "Tressa21TP2", DeviceTableKind::surface },
        { "Tressa21TP3", DeviceTableKind::curve },
        { "Tressa21TP4", DeviceTableKind::surface },
        { "Tressa21TP5", DeviceTableKind::curve },
        { "Tressa21TP6", DeviceTableKind::curve },
        { "Tressa20TPI", DeviceTableKind::curve },
        { "Tressa20TPA", DeviceTableKind::curve },
    };

    inline constexpr const auto& ch1Loans = triodeLoans<Mark3Ch1Preamp, tp1, tp2, tp3, tp4>;
    inline constexpr const auto& ch2Loans = triodeLoans<Mark3Ch2Preamp, tp1, tp2, tp3, tp4, tp5>;
    inline constexpr TableLoan<Mark3Ch3Preamp> ch3Loans[] = {
        { ch3Tp1, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::tube1> },
        { ch3Zp1, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::diode> },
        { ch3Tp2, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::tube2> },
        { ch3Tp3, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::tube3> },
        { ch3Tp4, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::tube4> },
        { ch3Tp5, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::tube5> },
        { ch3Tp6, &lendTo<Mark3Ch3Preamp, &Mark3Ch3Preamp::tube6> },
    };

    template <class Pre, const auto& Loans>
    inline constexpr TubeTableChannelDescription<Pre, Mark3PowerAmp> channel {
        preAmpRoutes<Pre>, powerAmpRoutes<Mark3PowerAmp>, Loans, pushPullLoans<Mark3PowerAmp, tpi, tpa>
    };

    inline constexpr TubeTableAmpEngine::Description description { "Mark3Amp", layout, files, numTables, nullptr };
}

class Mark3Amp : public TubeTableAmp<TressaC::description, TubeTableChannel<Mark3Ch1Preamp, Mark3Ch1PowerAmp, TressaC::channel<Mark3Ch1Preamp, TressaC::ch1Loans>>, TubeTableChannel<Mark3Ch2Preamp, Mark3Ch2PowerAmp, TressaC::channel<Mark3Ch2Preamp, TressaC::ch2Loans>>, TubeTableChannel<Mark3Ch3Preamp, Mark3Ch3PowerAmp, TressaC::channel<Mark3Ch3Preamp, TressaC::ch3Loans>>>
{
};

#pragma once

// The Glaivor amps A, B and C (ORAD140, ORTV, ORRV): two channels each, Ch1
// (0) and Ch2 (1), every channel a preamp and a power-amp chain of
// GlaivorChains.h with table files of its own, on the tube-table engine
// (TubeTableAmpEngine.h). Each is a description over one parameter table.
//
// Parameters: 0 "OnBypass", 1 "Channel" (Ch1, Ch2), 2 "Gain", 3 "Low",
// 4 "Mid", 5 "High", 6 "Master", 7 "Bias", 8 "Sag", 9 "Oversampling"
// (1x, 2x, 4x, 8x). Gain and the tone knobs act on the preamps, Bias and Sag
// on the power amps (read by the push-pull pair at every sub-sample, no
// design). Master sits where each circuit has it: on both power amps' master
// networks in A; on both preamps' tone stacks and on the Ch2 power amp's
// master network in B and C (their Ch1 power amp has none).
//
// The circuit's own construction order is Ch1 preamp, Ch1 power amp, Ch2
// preamp, Ch2 power amp; the frame holds each channel's pair together and
// visits preamps before power amps in a channel, which changes nothing
// audible: no chain reads another's state.

#include "Dsp/Amps/Glaivor/GlaivorChains.h"
#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

namespace GlaivorLayout
{
    // The table, in stored order: the knobs are numbered in table order and
    // routed by key below.
    inline constexpr auto rows = AmpRows::table (AmpRows::onBypass ("power"),
                                                 AmpRows::channel ("Ch1, Ch2"),
                                                 AmpRows::gain ("gain"),
                                                 AmpRows::toneStack ("low", "mid", "high"),
                                                 AmpRows::master ("master"),
                                                 AmpRows::biasAndSag ("bias", "sag"),
                                                 AmpRows::oversampling());

    // The standard knobs' index constants, found by key.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);

    inline constexpr int writeOrder[rows.size()] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    // Preamps: Gain and the tone stack, with (B, C) or without (A) Master.
    template <class Pre>
    inline constexpr auto preAmpRoutes = joinRoutes (TubeTableRoutes::gainStage<Pre, rows>,
                                                     TubeTableRoutes::toneStack<Pre, rows>);
    template <class Pre>
    inline constexpr auto& preAmpRoutesWithMaster = TubeTableRoutes::gainAndToneStackWithMaster<Pre, rows>;

    // Power amps: Bias and Sag, and Master where the power amp has its network.
    template <class Power>
    inline constexpr auto& powerAmpRoutes = TubeTableRoutes::biasAndSag<Power, rows>;
    template <class Power>
    inline constexpr auto powerAmpRoutesWithMaster = joinRoutes (
        std::array { knobRoute<Power, &Power::setMaster, &Power::updateMasterStage> (rows, "Master") },
        TubeTableRoutes::biasAndSag<Power, rows>);

    // A channel's loans, from the index of its first table (B and C list a
    // channel's tables together: the triodes, then inverter and power tubes).
    template <class Pre, class Power, int first>
    struct ThreeTriodeLoans
    {
        static constexpr const auto& pre = triodeLoans<Pre, first, first + 1, first + 2>;
        static constexpr const auto& power = pushPullLoans<Power, first + 3, first + 4>;
    };
    template <class Pre, class Power, int first>
    struct FourTriodeLoans
    {
        static constexpr const auto& pre = triodeLoans<Pre, first, first + 1, first + 2, first + 3>;
        static constexpr const auto& power = pushPullLoans<Power, first + 4, first + 5>;
    };
}

//==============================================================================
// Glaivor A: the two channels' tables of one role side by side; one power
// tube table, lent to both power amps.
namespace GlaivorA
{
    using namespace GlaivorLayout;
    enum Table
    {
        ch1Tube1,
        ch2Tube1,
        ch1Tube2,
        ch2Tube2,
        ch1Inverter,
        ch2Inverter,
        powerTube,
        numTables
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "GLV00TP1", DeviceTableKind::curve },
        { "GLV01TP1", DeviceTableKind::surface },
        { "GLV00TP2", DeviceTableKind::surface },
        { "GLV01TP2", DeviceTableKind::surface },
        { "GLV00TPI", DeviceTableKind::surface },
        { "GLV01TPI", DeviceTableKind::surface },
        { "GLV00TPA", DeviceTableKind::curve },
    };

    using Ch1Pre = ORAD140Ch1Preamp;
    using Ch2Pre = ORAD140Ch2Preamp;
    using Ch1Power = ORAD140Ch1PowerAmp;
    using Ch2Power = ORAD140Ch2PowerAmp;

    // One power tube table, lent to both power amps.
    inline constexpr const auto& ch1PowerLoans = pushPullLoans<Ch1Power, ch1Inverter, powerTube>;
    inline constexpr const auto& ch2PowerLoans = pushPullLoans<Ch2Power, ch2Inverter, powerTube>;

    inline constexpr TubeTableChannelDescription<Ch1Pre, Ch1Power> ch1 {
        preAmpRoutes<Ch1Pre>, powerAmpRoutesWithMaster<Ch1Power>, triodeLoans<Ch1Pre, ch1Tube1, ch1Tube2>, ch1PowerLoans
    };
    inline constexpr TubeTableChannelDescription<Ch2Pre, Ch2Power> ch2 {
        preAmpRoutes<Ch2Pre>, powerAmpRoutesWithMaster<Ch2Power>, triodeLoans<Ch2Pre, ch2Tube1, ch2Tube2>, ch2PowerLoans
    };

    inline constexpr TubeTableAmpEngine::Description description { "ORAD140", layout, files, numTables, writeOrder };
}

class ORAD140 : public TubeTableAmp<GlaivorA::description, TubeTableChannel<ORAD140Ch1Preamp, ORAD140Ch1PowerAmp, GlaivorA::ch1>, TubeTableChannel<ORAD140Ch2Preamp, ORAD140Ch2PowerAmp, GlaivorA::ch2>>
{
};

//==============================================================================
// Glaivor B: every table of Ch1, then every table of Ch2.
namespace GlaivorB
{
    using namespace GlaivorLayout;
    enum Table
    {
        ch1First = 0,
        ch2First = 5,
        numTables = 10
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "GLV10TP1", DeviceTableKind::surface },
        { "GLV10TP2", DeviceTableKind::surface },
        { "GLV10TP3", DeviceTableKind::surface },
        { "GLV10TPI", DeviceTableKind::surface },
        { "GLV10TPA", DeviceTableKind::curve },
        { "GLV11TP1", DeviceTableKind::surface },
        { "GLV11TP2", DeviceTableKind::surface },
        { "GLV11TP3", DeviceTableKind::surface },
        { "GLV11TPI", DeviceTableKind::surface },
        { "GLV11TPA", DeviceTableKind::curve },
    };

    using Ch1Loans = ThreeTriodeLoans<ORTVCh1Preamp, ORTVCh1PowerAmp, ch1First>;
    using Ch2Loans = ThreeTriodeLoans<ORTVCh2Preamp, ORTVCh2PowerAmp, ch2First>;

    inline constexpr TubeTableChannelDescription<ORTVCh1Preamp, ORTVCh1PowerAmp> ch1 {
        preAmpRoutesWithMaster<ORTVCh1Preamp>, powerAmpRoutes<ORTVCh1PowerAmp>, Ch1Loans::pre, Ch1Loans::power
    };
    inline constexpr TubeTableChannelDescription<ORTVCh2Preamp, ORTVCh2PowerAmp> ch2 {
        preAmpRoutesWithMaster<ORTVCh2Preamp>, powerAmpRoutesWithMaster<ORTVCh2PowerAmp>, Ch2Loans::pre, Ch2Loans::power
    };

    inline constexpr TubeTableAmpEngine::Description description { "ORTV", layout, files, numTables, writeOrder };
}

class ORTV : public TubeTableAmp<GlaivorB::description, TubeTableChannel<ORTVCh1Preamp, ORTVCh1PowerAmp, GlaivorB::ch1>, TubeTableChannel<ORTVCh2Preamp, ORTVCh2PowerAmp, GlaivorB::ch2>>
{
};

//==============================================================================
// Glaivor C: as B with a fourth triode per channel.
namespace GlaivorC
{
    using namespace GlaivorLayout;
    enum Table
    {
        ch1First = 0,
        ch2First = 6,
        numTables = 12
    };

    inline constexpr DeviceTableFile files[numTables] = {
        { "GLV20TP1", DeviceTableKind::surface },
        { "GLV20TP2", DeviceTableKind::surface },
        { "GLV20TP3", DeviceTableKind::surface },
        { "GLV20TP4", DeviceTableKind::surface },
        { "GLV20TPI", DeviceTableKind::surface },
        { "GLV20TPA", DeviceTableKind::curve },
        { "GLV21TP1", DeviceTableKind::surface },
        { "GLV21TP2", DeviceTableKind::surface },
        { "GLV21TP3", DeviceTableKind::surface },
        { "GLV21TP4", DeviceTableKind::surface },
        { "GLV21TPI", DeviceTableKind::surface },
        { "GLV21TPA", DeviceTableKind::curve },
    };

    using Ch1Loans = FourTriodeLoans<ORRVCh1Preamp, ORRVCh1PowerAmp, ch1First>;
    using Ch2Loans = FourTriodeLoans<ORRVCh2Preamp, ORRVCh2PowerAmp, ch2First>;

    inline constexpr TubeTableChannelDescription<ORRVCh1Preamp, ORRVCh1PowerAmp> ch1 {
        preAmpRoutesWithMaster<ORRVCh1Preamp>, powerAmpRoutes<ORRVCh1PowerAmp>, Ch1Loans::pre, Ch1Loans::power
    };
    inline constexpr TubeTableChannelDescription<ORRVCh2Preamp, ORRVCh2PowerAmp> ch2 {
        preAmpRoutesWithMaster<ORRVCh2Preamp>, powerAmpRoutesWithMaster<ORRVCh2PowerAmp>, Ch2Loans::pre, Ch2Loans::power
    };

    inline constexpr TubeTableAmpEngine::Description description { "ORRV", layout, files, numTables, writeOrder };
}

class ORRV : public TubeTableAmp<GlaivorC::description, TubeTableChannel<ORRVCh1Preamp, ORRVCh1PowerAmp, GlaivorC::ch1>, TubeTableChannel<ORRVCh2Preamp, ORRVCh2PowerAmp, GlaivorC::ch2>>
{
};

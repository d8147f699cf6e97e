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

#include <array>
#include <cstddef>
#include <utility>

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

    // A chain's first `count` triodes on consecutive tables from `first`.
    template <class Pre, int first, class Ranks>
    struct ConsecutiveTriodes;
    template <class Pre, int first, std::size_t... ranks>
    struct ConsecutiveTriodes<Pre, first, std::index_sequence<ranks...>>
    {
        static constexpr const auto& loans = triodeLoans<Pre, first + (int) ranks...>;
    };
    template <class Pre, int first, int count>
    inline constexpr const auto& consecutiveTriodeLoans =
        ConsecutiveTriodes<Pre, first, std::make_index_sequence<(std::size_t) count>>::loans;

    // B and C list every table of Ch1, then every table of Ch2: a channel's
    // triodes, its phase inverter and its power tubes, every one 2-D but the
    // power tubes'. Such an amp is its name and its files, a row per channel.
    template <int triodes>
    struct ChannelGroupedFiles
    {
        static constexpr int perChannel = triodes + 2;
        const char* dspName;
        const char* names[2][perChannel];
    };

    // A B or C amp on its four chain classes: Master on both preamps' tone
    // stacks and on the Ch2 power amp's network (Ch1's power amp has none).
    template <int triodes, const ChannelGroupedFiles<triodes>& amp, class Ch1Pre, class Ch1Power, class Ch2Pre, class Ch2Power>
    struct ChannelGroupedAmp
    {
        static constexpr int perChannel = triodes + 2;
        static constexpr int numTables = 2 * perChannel;

        static constexpr std::array<DeviceTableFile, numTables> files = [] {
            std::array<DeviceTableFile, numTables> out {};
            for (int channel = 0; channel < 2; ++channel)
                for (int table = 0; table < perChannel; ++table)
                    out[(std::size_t) (channel * perChannel + table)] = {
                        amp.names[channel][table], table == perChannel - 1 ? DeviceTableKind::curve : DeviceTableKind::surface
                    };
            return out;
        }();

        static constexpr TubeTableChannelDescription<Ch1Pre, Ch1Power> ch1 {
            preAmpRoutesWithMaster<Ch1Pre>, powerAmpRoutes<Ch1Power>, consecutiveTriodeLoans<Ch1Pre, 0, triodes>,
            pushPullLoans<Ch1Power, triodes, triodes + 1>
        };
        static constexpr TubeTableChannelDescription<Ch2Pre, Ch2Power> ch2 {
            preAmpRoutesWithMaster<Ch2Pre>, powerAmpRoutesWithMaster<Ch2Power>, consecutiveTriodeLoans<Ch2Pre, perChannel, triodes>,
            pushPullLoans<Ch2Power, perChannel + triodes, perChannel + triodes + 1>
        };

        static constexpr TubeTableAmpEngine::Description description { amp.dspName, layout, files.data(), numTables, writeOrder };

        using Engine = TubeTableAmp<description, TubeTableChannel<Ch1Pre, Ch1Power, ch1>, TubeTableChannel<Ch2Pre, Ch2Power, ch2>>;
    };

    // B's three triodes and C's four a channel.
    inline constexpr ChannelGroupedFiles<3> ortvFiles { "ORTV",
                                                        { { "GLV10TP1", "GLV10TP2", "GLV10TP3", "GLV10TPI", "GLV10TPA" },
                                                          { "GLV11TP1", "GLV11TP2", "GLV11TP3", "GLV11TPI", "GLV11TPA" } } };
    inline constexpr ChannelGroupedFiles<4> orrvFiles { "ORRV",
                                                        { { "GLV20TP1", "GLV20TP2", "GLV20TP3", "GLV20TP4", "GLV20TPI", "GLV20TPA" },
                                                          { "GLV21TP1", "GLV21TP2", "GLV21TP3", "GLV21TP4", "GLV21TPI", "GLV21TPA" } } };
}

//==============================================================================
// Glaivor A: the two channels' tables of one role side by side; one power
// tube table, lent to both power amps.
namespace GlaivorA
{
    using namespace GlaivorLayout;

    // The roles with a table for each channel, in list order.
    enum Role
    {
        tube1,
        tube2,
        inverter,
        numRoles
    };
    // A role's table for a channel (0: Ch1, 1: Ch2); the power tubes' table
    // comes after them.
    constexpr int table (Role role, int channel) noexcept { return 2 * role + channel; }
    inline constexpr int powerTube = 2 * numRoles;
    inline constexpr int numTables = powerTube + 1;

    // A row per role: Ch1's table, then Ch2's.
    inline constexpr DeviceTableFile channelFiles[numRoles][2] = {
        { { "GLV00TP1", DeviceTableKind::curve }, { "GLV01TP1", DeviceTableKind::surface } },
        { { "GLV00TP2", DeviceTableKind::surface }, { "GLV01TP2", DeviceTableKind::surface } },
        { { "GLV00TPI", DeviceTableKind::surface }, { "GLV01TPI", DeviceTableKind::surface } },
    };
    inline constexpr std::array<DeviceTableFile, numTables> files = [] {
        std::array<DeviceTableFile, numTables> out {};
        for (int role = 0; role < numRoles; ++role)
            for (int channel = 0; channel < 2; ++channel)
                out[(std::size_t) table ((Role) role, channel)] = channelFiles[role][channel];
        out[(std::size_t) powerTube] = { "GLV00TPA", DeviceTableKind::curve };
        return out;
    }();

    using Ch1Pre = ORAD140Ch1Preamp;
    using Ch2Pre = ORAD140Ch2Preamp;
    using Ch1Power = ORAD140Ch1PowerAmp;
    using Ch2Power = ORAD140Ch2PowerAmp;

    // One power tube table, lent to both power amps.
    inline constexpr const auto& ch1PowerLoans = pushPullLoans<Ch1Power, table (inverter, 0), powerTube>;
    inline constexpr const auto& ch2PowerLoans = pushPullLoans<Ch2Power, table (inverter, 1), powerTube>;

    inline constexpr TubeTableChannelDescription<Ch1Pre, Ch1Power> ch1 {
        preAmpRoutes<Ch1Pre>, powerAmpRoutesWithMaster<Ch1Power>, triodeLoans<Ch1Pre, table (tube1, 0), table (tube2, 0)>, ch1PowerLoans
    };
    inline constexpr TubeTableChannelDescription<Ch2Pre, Ch2Power> ch2 {
        preAmpRoutes<Ch2Pre>, powerAmpRoutesWithMaster<Ch2Power>, triodeLoans<Ch2Pre, table (tube1, 1), table (tube2, 1)>, ch2PowerLoans
    };

    inline constexpr TubeTableAmpEngine::Description description { "ORAD140", layout, files.data(), numTables, writeOrder };
}

class ORAD140 : public TubeTableAmp<GlaivorA::description, TubeTableChannel<ORAD140Ch1Preamp, ORAD140Ch1PowerAmp, GlaivorA::ch1>, TubeTableChannel<ORAD140Ch2Preamp, ORAD140Ch2PowerAmp, GlaivorA::ch2>>
{
};

//==============================================================================
// Glaivor B and C.
using GlaivorB = GlaivorLayout::ChannelGroupedAmp<3, GlaivorLayout::ortvFiles, ORTVCh1Preamp, ORTVCh1PowerAmp, ORTVCh2Preamp, ORTVCh2PowerAmp>;
using GlaivorC = GlaivorLayout::ChannelGroupedAmp<4, GlaivorLayout::orrvFiles, ORRVCh1Preamp, ORRVCh1PowerAmp, ORRVCh2Preamp, ORRVCh2PowerAmp>;

class ORTV : public GlaivorB::Engine
{
};

class ORRV : public GlaivorC::Engine
{
};

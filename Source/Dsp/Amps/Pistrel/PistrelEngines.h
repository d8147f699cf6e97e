#pragma once

// The Pistrel amps A, B and C (FT, FS, FV): two channels each, Normal (0)
// and Vibrato (1), every channel a preamp and a power-amp chain of
// PistrelChains.h on the tube-table engine (TubeTableAmpEngine.h). The three
// share one parameter table and routing; they differ in their chain classes
// and table files (A and B read the same files, which every instance of
// either shares).
//
// Parameters: 0 "OnBypass", 1 "Channel" (Normal, Vibrato), 2 "Low", 3 "Mid",
// 4 "High", 5 "Volume", 6 "BrightOn" (a switch: on above 0.5), 7 "Bias",
// 8 "Sag", 9 "Oversampling" (1x, 2x, 4x, 8x). The five preamp controls all
// act on the tone stack, so one design serves them; Bias and Sag are read by
// the push-pull pair at every sub-sample and need none.

#include "Dsp/Amps/Pistrel/PistrelChains.h"
#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

namespace PistrelLayout
{
    // The table, in stored order: the knobs are numbered in table order and
    // routed by key below.
    inline constexpr auto rows = AmpRows::table (AmpRows::onBypass(),
                                                 AmpRows::channel ("Normal, Vibrato"),
                                                 AmpRows::toneStack(),
                                                 AmpRows::knob ("Volume", "VOLUME"),
                                                 AmpRows::toggle ("BrightOn", "BRIGHT"),
                                                 AmpRows::biasAndSag(),
                                                 AmpRows::oversampling());

    // The index constants, found by key: the standard knobs', then the amp's own.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);
    inline constexpr int volumeParameter = ParameterRows::at (rows, "Volume");
    inline constexpr int brightParameter = ParameterRows::at (rows, "BrightOn");

    inline constexpr int writeOrder[rows.size()] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (1.0f, 1.0f);

    template <class Pre>
    inline constexpr auto preAmpRoutes = joinRoutes (
        TubeTableRoutes::toneStack<Pre, rows>,
        std::array { knobRoute<Pre, &Pre::setVolume, &Pre::updateToneStack> (rows, "Volume"),
                     knobRoute<Pre, &Pre::setBrightKnob, &Pre::updateToneStack> (rows, "BrightOn") });

    template <class Power>
    inline constexpr auto& powerAmpRoutes = TubeTableRoutes::biasAndSag<Power, rows>;

    using Tables = RankedTables<3>;

    template <class Pre, class Power>
    inline constexpr TubeTableChannelDescription<Pre, Power> normal { preAmpRoutes<Pre>, powerAmpRoutes<Power>,
                                                                      triodeLoans<Pre, Tables::tube1, Tables::tube2>, pushPullLoans<Power, Tables::inverter, Tables::powerTube> };
    template <class Pre, class Power>
    inline constexpr TubeTableChannelDescription<Pre, Power> vibrato { preAmpRoutes<Pre>, powerAmpRoutes<Power>,
                                                                       triodeLoans<Pre, Tables::tube1, Tables::tube2, Tables::tube3>, pushPullLoans<Power, Tables::inverter, Tables::powerTube> };

    // A and B share their files; C has its own. Every table is 2-D but the
    // power tubes'.
    inline constexpr const char* fileNames[][Tables::numTables] = {
        { "PST01T1", "PST01T2", "PST01T3", "PST01TI", "PST01TP" },
        { "PST2T1", "PST2T2", "PST2T3", "PST2TI", "PST2TP" },
    };
    template <int set>
    inline constexpr DeviceTableFile files[Tables::numTables] = {
        { fileNames[set][Tables::tube1], DeviceTableKind::surface },
        { fileNames[set][Tables::tube2], DeviceTableKind::surface },
        { fileNames[set][Tables::tube3], DeviceTableKind::surface },
        { fileNames[set][Tables::inverter], DeviceTableKind::surface },
        { fileNames[set][Tables::powerTube], DeviceTableKind::curve },
    };
    inline constexpr const auto& abFiles = files<0>;
    inline constexpr const auto& cFiles = files<1>;

    inline constexpr TubeTableAmpEngine::Description ft { "FT", layout, abFiles, Tables::numTables, writeOrder };
    inline constexpr TubeTableAmpEngine::Description fs { "FS", layout, abFiles, Tables::numTables, writeOrder };
    inline constexpr TubeTableAmpEngine::Description fv { "FV", layout, cFiles, Tables::numTables, writeOrder };

    // One Pistrel engine from its description and its four chain classes.
    template <const TubeTableAmpEngine::Description& description, class NormalPre, class VibratoPre, class NormalPower, class VibratoPower>
    using Engine = TubeTableAmp<description, TubeTableChannel<NormalPre, NormalPower, normal<NormalPre, NormalPower>>,
                                TubeTableChannel<VibratoPre, VibratoPower, vibrato<VibratoPre, VibratoPower>>>;
}

class FT : public PistrelLayout::Engine<PistrelLayout::ft, FTNormalPreAmp, FTVibratoPreAmp, FTNormalPowerAmp, FTVibratoPowerAmp>
{
};

class FS : public PistrelLayout::Engine<PistrelLayout::fs, FSNormalPreAmp, FSVibratoPreAmp, FSNormalPowerAmp, FSVibratoPowerAmp>
{
};

class FV : public PistrelLayout::Engine<PistrelLayout::fv, FVNormalPreAmp, FVVibratoPreAmp, FVNormalPowerAmp, FVVibratoPowerAmp>
{
};

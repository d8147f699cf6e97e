#pragma once

// The Pistrel amps A, B and C (FT, FS, FV): two channels each, Normal (0)
// and Vibrato (1), every channel a preamp and a power-amp chain of
// PistrelChains.h on the tube-table engine (TubeTableAmpEngine.h). The three
// share one parameter table and routing; they differ in their chain classes
// and table files (A and B read the same files, each instance its own copy).
//
// Parameters: 0 "OnBypass", 1 "Channel" (Normal, Vibrato), 2 "Low", 3 "Mid",
// 4 "High", 5 "Volume", 6 "BrightOn" (a switch: on above 0.5), 7 "Bias",
// 8 "Sag", 9 "Oversampling" (1x, 2x, 4x, 8x). The five preamp controls all
// act on the tone stack, so one design serves them; Bias and Sag are read by
// the push-pull pair at every sub-sample and need none.

#include "Dsp/Amps/PistrelChains.h"
#include "Dsp/Amps/TubeTableAmpEngine.h"

namespace PistrelLayout
{
    enum Parameter
    {
        onBypassParameter = 0,
        channelParameter,
        lowParameter,
        midParameter,
        highParameter,
        volumeParameter,
        brightParameter,
        biasParameter,
        sagParameter,
        oversamplingParameter,
        numParameters
    };

    enum Knob
    {
        lowKnob,
        midKnob,
        highKnob,
        volumeKnob,
        brightKnob,
        biasKnob,
        sagKnob
    };

    using K = ParameterKind;
    inline constexpr ParameterSpec parameters[numParameters] = {
        { "OnBypass", K::toggle, 0, 1.0f, -1, "POWER" },
        { "Channel", K::choice, 1, 0.0f, -1, "CHANNEL", nullptr, "Normal, Vibrato" },
        { "Low", K::continuous, 0, 0.5f, lowKnob, "LOW" },
        { "Mid", K::continuous, 0, 0.5f, midKnob, "MID" },
        { "High", K::continuous, 0, 0.5f, highKnob, "HIGH" },
        { "Volume", K::continuous, 0, 0.5f, volumeKnob, "VOLUME" },
        { "BrightOn", K::toggle, 0, 0.0f, brightKnob, "BRIGHT" },
        { "Bias", K::continuous, 0, 0.5f, biasKnob, "BIAS" },
        { "Sag", K::continuous, 0, 0.0f, sagKnob, "SAG" },
        { "Oversampling", K::choice, 3, 0.0f, -1, "OVERSAMPLING", nullptr, ChannelAmpEngine::oversamplingChoices },
    };

    inline constexpr int writeOrder[numParameters] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, channelParameter, oversamplingParameter, 2, 1.0f, 1.0f
    };

    template <class Pre>
    inline constexpr KnobRoute<Pre> preAmpRoutes[] = {
        { lowKnob, &Pre::setLow, &Pre::updateToneStack },
        { midKnob, &Pre::setMid, &Pre::updateToneStack },
        { highKnob, &Pre::setHigh, &Pre::updateToneStack },
        { volumeKnob, &Pre::setVolume, &Pre::updateToneStack },
        { brightKnob, &Pre::setBrightKnob, &Pre::updateToneStack },
    };

    template <class Power>
    inline constexpr KnobRoute<Power> powerAmpRoutes[] = {
        { biasKnob, &Power::setBias, nullptr },
        { sagKnob, &Power::setSag, nullptr },
    };

    enum Table
    {
        tube1,
        tube2,
        tube3,
        inverter,
        powerTube,
        numTables
    };

    template <class Pre>
    inline constexpr TableLoan<Pre> normalLoans[] = {
        { tube1, &lendTo<Pre, &Pre::tube1> },
        { tube2, &lendTo<Pre, &Pre::tube2> },
    };
    template <class Pre>
    inline constexpr TableLoan<Pre> vibratoLoans[] = {
        { tube1, &lendTo<Pre, &Pre::tube1> },
        { tube2, &lendTo<Pre, &Pre::tube2> },
        { tube3, &lendTo<Pre, &Pre::tube3> },
    };
    template <class Power>
    inline constexpr TableLoan<Power> powerAmpLoans[] = {
        { inverter, &lendTo<Power, &Power::inverter> },
        { powerTube, &lendTo<Power, &Power::powerTubes> },
    };

    template <class Pre, class Power>
    inline constexpr TubeTableChannelDescription<Pre, Power> normal { preAmpRoutes<Pre>, powerAmpRoutes<Power>,
                                                                      normalLoans<Pre>, powerAmpLoans<Power> };
    template <class Pre, class Power>
    inline constexpr TubeTableChannelDescription<Pre, Power> vibrato { preAmpRoutes<Pre>, powerAmpRoutes<Power>,
                                                                       vibratoLoans<Pre>, powerAmpLoans<Power> };

    // A and B share their files; C has its own.
    inline constexpr DeviceTableFile abFiles[numTables] = {
        { "PST01T1", DeviceTableKind::surface },
        { "PST01T2", DeviceTableKind::surface },
        { "PST01T3", DeviceTableKind::surface },
        { "PST01TI", DeviceTableKind::surface },
        { "PST01TP", DeviceTableKind::curve },
    };
    inline constexpr DeviceTableFile cFiles[numTables] = {
        { "PST2T1", DeviceTableKind::surface },
        { "PST2T2", DeviceTableKind::surface },
        { "PST2T3", DeviceTableKind::surface },
        { "PST2TI", DeviceTableKind::surface },
        { "PST2TP", DeviceTableKind::curve },
    };

    // One Pistrel engine from its four chain classes.
    template <class NormalPre, class VibratoPre, class NormalPower, class VibratoPower>
    using Engine = TubeTableAmpEngineWith<TubeTableChannel<NormalPre, NormalPower, normal<NormalPre, NormalPower>>,
                                          TubeTableChannel<VibratoPre, VibratoPower, vibrato<VibratoPre, VibratoPower>>>;
}

class FT : public PistrelLayout::Engine<FTNormalPreAmp, FTVibratoPreAmp, FTNormalPowerAmp, FTVibratoPowerAmp>
{
public:
    static constexpr TubeTableAmpEngine::Description description { "FT", PistrelLayout::layout, PistrelLayout::abFiles,
                                                                   PistrelLayout::numTables, PistrelLayout::writeOrder };
    FT() : FT::TubeTableAmpEngineWith (description) { }
};

class FS : public PistrelLayout::Engine<FSNormalPreAmp, FSVibratoPreAmp, FSNormalPowerAmp, FSVibratoPowerAmp>
{
public:
    static constexpr TubeTableAmpEngine::Description description { "FS", PistrelLayout::layout, PistrelLayout::abFiles,
                                                                   PistrelLayout::numTables, PistrelLayout::writeOrder };
    FS() : FS::TubeTableAmpEngineWith (description) { }
};

class FV : public PistrelLayout::Engine<FVNormalPreAmp, FVVibratoPreAmp, FVNormalPowerAmp, FVVibratoPowerAmp>
{
public:
    static constexpr TubeTableAmpEngine::Description description { "FV", PistrelLayout::layout, PistrelLayout::cFiles,
                                                                   PistrelLayout::numTables, PistrelLayout::writeOrder };
    FV() : FV::TubeTableAmpEngineWith (description) { }
};

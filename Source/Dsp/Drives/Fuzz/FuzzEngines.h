#pragma once

// The five fuzz pedals on the drive engine frame (DriveEngine.h): each is
// its chain of circuit stages (FuzzStages.h) around oversampled clipping
// stages (DiodeStage.h). The knobs are Fuzz, Tone and Level, each a row
// with the stage it turns.
//
//   Big Fuzz        sustain (Fuzz) > diodes > tone (Tone) > volume -0.54 Level
//   Trans Fuzz      sustain (Fuzz) > clipper > clipper > tone (Tone)
//                   > output (Level)
//   Vintage Fuzz    first > gain (Fuzz) > diodes > second > diodes
//                   > tone/level (Tone, Level), then 1.42
//   Sustainer Fuzz  input > cream (Fuzz) > post gain > diodes
//                   > tone/level (Tone, Level), then 0.65
//   Zepp Fuzz       gain (Fuzz) > diodes > tone/volume (Tone, Level)
//
// Each chain's block is its stage list run in order, then its outputFactor
// where it has one (DriveEngine.h).
//
// Trans and Vintage Fuzz clip twice: two table stages reading the same
// table, both oversampled by the same factor; the pedal plays only with
// both loaded. Mono and stereo run the same stage order.

#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Drives/Frame/DriveEngine.h"
#include "Dsp/Drives/Frame/DriveVolumeStage.h"
#include "Dsp/Drives/Fuzz/FuzzStages.h"

#include <tuple>

namespace FuzzChains
{
    namespace F = FuzzNetworks;

    struct BigFuzz
    {
        // The output transistor inverts; its gain and the level pot's.
        static constexpr float levelFactor = -0.54f;

        BigMuffSustainStage sustain;
        BigMuffDiodeStageOS diode;
        BigMuffToneStage toneStage;
        DriveVolumeStage volume;

        auto stages() noexcept { return std::tie (sustain, diode, toneStage, volume); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<BigFuzz>;
            return std::array {
                R::knob ("Fuzz", [] (BigFuzz& c, float v) { c.sustain.setKnob (F::BigSustain::fuzz, v); }),
                R::knob ("Tone", [] (BigFuzz& c, float v) { c.toneStage.setKnob (F::BigTone::tone, v); }),
                R::knob ("Level", [] (BigFuzz& c, float v) { c.volume.setTargetGain (levelFactor * v); }),
            };
        }
    };

    struct TransFuzz
    {
        BigMuff227SustainStage sustain;
        BigMuff227ToneStage toneStage;
        BigMuff227ClippingStage firstClipper, secondClipper;
        BigMuff227OutputStage output;

        // The members keep their order; the list is the signal's.
        auto stages() noexcept { return std::tie (sustain, firstClipper, secondClipper, toneStage, output); }
        auto tableStages() noexcept { return std::tie (firstClipper, secondClipper); }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<TransFuzz>;
            return std::array {
                R::knob ("Fuzz", [] (TransFuzz& c, float v) { c.sustain.setKnob (F::TransSustain::fuzz, v); }),
                R::knob ("Tone", [] (TransFuzz& c, float v) { c.toneStage.setKnob (F::TransTone::tone, v); }),
                R::knob ("Level", [] (TransFuzz& c, float v) { c.output.setKnob (F::TransOutput::level, v); }),
            };
        }
    };

    struct SustainerFuzz
    {
        static constexpr float outputFactor = 0.65f;

        PFInputStage input;
        PFCreamStage cream;
        PFPostGainStage postGain;
        PFDiodeStage diode;
        PFToneStage toneStage;

        auto stages() noexcept { return std::tie (input, cream, postGain, diode, toneStage); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<SustainerFuzz>;
            return std::array {
                R::knob ("Fuzz", [] (SustainerFuzz& c, float v) { c.cream.setKnob (F::SustainerCream::fuzz, v); }),
                R::knob ("Tone", [] (SustainerFuzz& c, float v) { c.toneStage.setKnob (F::SustainerTone::tone, v); }),
                R::knob ("Level", [] (SustainerFuzz& c, float v) { c.toneStage.setKnob (F::SustainerTone::level, v); }),
            };
        }
    };

    struct VintageFuzz
    {
        static constexpr float outputFactor = 1.42f;

        IFZ5FirstStage first;
        IFZ5GainStage gain;
        IFZ5FirstDiode firstDiode;
        IFZ5SecondStage second;
        IFZ5FirstDiode secondDiode;
        IFZ5ToneStage toneStage;

        auto stages() noexcept { return std::tie (first, gain, firstDiode, second, secondDiode, toneStage); }
        auto tableStages() noexcept { return std::tie (firstDiode, secondDiode); }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<VintageFuzz>;
            return std::array {
                R::knob ("Fuzz", [] (VintageFuzz& c, float v) { c.gain.setKnob (F::VintageGain::fuzz, v); }),
                R::knob ("Tone", [] (VintageFuzz& c, float v) { c.toneStage.setKnob (F::VintageTone::tone, v); }),
                R::knob ("Level", [] (VintageFuzz& c, float v) { c.toneStage.setKnob (F::VintageTone::level, v); }),
            };
        }
    };

    struct ZeppFuzz
    {
        ToneBenderGainStage gain;
        ToneBenderDiodeStage diode;
        ToneBenderToneVolumeStage toneVolume;

        auto stages() noexcept { return std::tie (gain, diode, toneVolume); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<ZeppFuzz>;
            return std::array {
                R::knob ("Fuzz", [] (ZeppFuzz& c, float v) { c.gain.setKnob (F::ZeppGain::fuzz, v); }),
                R::knob ("Tone", [] (ZeppFuzz& c, float v) { c.toneVolume.setKnob (F::ZeppToneVolume::tone, v); }),
                R::knob ("Level", [] (ZeppFuzz& c, float v) { c.toneVolume.setKnob (F::ZeppToneVolume::level, v); }),
            };
        }
    };
}

class BigMuffFuzz2 : public DriveEngineWith<FuzzChains::BigFuzz>
{
public:
    BigMuffFuzz2() : DriveEngineWith ("BigMuffFuzz2") { }
};

class BigMuff227Fuzz2 : public DriveEngineWith<FuzzChains::TransFuzz>
{
public:
    // The block name is the older pedal's.
    BigMuff227Fuzz2() : DriveEngineWith ("BigMuffFuzz") { }
};

class IFZ52 : public DriveEngineWith<FuzzChains::VintageFuzz>
{
public:
    IFZ52() : DriveEngineWith ("IFZ52") { }
};

class PF2 : public DriveEngineWith<FuzzChains::SustainerFuzz>
{
public:
    PF2() : DriveEngineWith ("PF2") { }
};

class ToneBender2 : public DriveEngineWith<FuzzChains::ZeppFuzz>
{
public:
    ToneBender2() : DriveEngineWith ("ToneBender2") { }
};

#pragma once

// The five fuzz pedals on the drive engine frame (DriveEngine.h): each is a
// row of the stage chain table (StageChain.h), its circuit stages
// (FuzzStages.h) around oversampled clipping stages (DiodeStage.h). The
// knobs are Fuzz, Tone and Level, each with the stage it turns.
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
#include "Dsp/Drives/Frame/StageChain.h"

namespace FuzzChains
{
    namespace F = FuzzNetworks;

    // A row a pedal: the block name its stored states carry, then its chain.
    // clang-format off
    // The output transistor inverts; its gain and the level pot's.
    inline constexpr char bigName[] = "BigMuffFuzz2";
    using BigFuzz = StageChain<Fuzzes, StagesOf<BigMuffSustainStage, BigMuffDiodeStageOS, BigMuffToneStage, DriveVolumeStage>, TablesAt<1>,
        KnobOf<0, F::BigSustain::fuzz>, KnobOf<2, F::BigTone::tone>, VolumeOf<3, -540>>;
    inline constexpr char transName[] = "BigMuffFuzz"; // the older pedal's
    using TransFuzz = StageChain<Fuzzes, StagesOf<BigMuff227SustainStage, BigMuff227ClippingStage, BigMuff227ClippingStage, BigMuff227ToneStage, BigMuff227OutputStage>, TablesAt<1, 2>,
        KnobOf<0, F::TransSustain::fuzz>, KnobOf<3, F::TransTone::tone>, KnobOf<4, F::TransOutput::level>>;
    inline constexpr char sustainerName[] = "PF2";
    using SustainerFuzz = StageChain<Fuzzes, StagesOf<PFInputStage, PFCreamStage, PFPostGainStage, PFDiodeStage, PFToneStage>, TablesAt<3>,
        KnobOf<1, F::SustainerCream::fuzz>, KnobOf<4, F::SustainerTone::tone>, KnobOf<4, F::SustainerTone::level>, 650>;
    inline constexpr char vintageName[] = "IFZ52";
    using VintageFuzz = StageChain<Fuzzes, StagesOf<IFZ5FirstStage, IFZ5GainStage, IFZ5FirstDiode, IFZ5SecondStage, IFZ5FirstDiode, IFZ5ToneStage>, TablesAt<2, 4>,
        KnobOf<1, F::VintageGain::fuzz>, KnobOf<5, F::VintageTone::tone>, KnobOf<5, F::VintageTone::level>, 1420>;
    inline constexpr char zeppName[] = "ToneBender2";
    using ZeppFuzz = StageChain<Fuzzes, StagesOf<ToneBenderGainStage, ToneBenderDiodeStage, ToneBenderToneVolumeStage>, TablesAt<1>,
        KnobOf<0, F::ZeppGain::fuzz>, KnobOf<2, F::ZeppToneVolume::tone>, KnobOf<2, F::ZeppToneVolume::level>>;
    // clang-format on
}

using BigMuffFuzz2 = DrivePedal<FuzzChains::BigFuzz, FuzzChains::bigName>;
using BigMuff227Fuzz2 = DrivePedal<FuzzChains::TransFuzz, FuzzChains::transName>;
using IFZ52 = DrivePedal<FuzzChains::VintageFuzz, FuzzChains::vintageName>;
using PF2 = DrivePedal<FuzzChains::SustainerFuzz, FuzzChains::sustainerName>;
using ToneBender2 = DrivePedal<FuzzChains::ZeppFuzz, FuzzChains::zeppName>;

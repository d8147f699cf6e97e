#pragma once

// The ten overdrive and distortion pedals: each is a row of the stage chain
// table (StageChain.h) on the drive engine frame (DriveEngine.h): its stages
// once, in signal order, the oversampled diode stage's place and its
// Overdrive/Distortion, Tone and Level knobs, each with the stage it turns;
// the frame runs a block through the list, stage by stage.
//
//   Blues Overdrive      gain (Overdrive) > diodes > tone/level filter
//   Boutique Overdrive   buffer > op-amp clipper (Overdrive) > tone/volume > buffer
//   Mad Overdrive        buffer > op-amp clipper (Overdrive, Tone) > tone > volume 0.238
//   Modern Overdrive     gain (Overdrive) > diodes > tone/volume
//   Pro Overdrive        input > op-amp clipper (Overdrive) > tone/level
//   Classic Distortion   gain > diodes > filter > volume 1.6
//   Heavy Distortion     input (inverting) > [op-amp rail limit > gain >
//                        diodes, all oversampled] > tone > volume -1.2
//   Lead Distortion      drive (inverting) > diodes > tone/level, then -0.6
//   Metal Distortion     gain (inverting) > diodes > tone > volume -0.3
//   Pro Distortion       gain > diodes > filter > volume 0.55
//
// In the three chains with an inverting stage the output factor is negative
// too, so every pedal's pass band keeps the signal's polarity.

#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Drives/OverdriveDistortion/DistortionStages.h"
#include "Dsp/Drives/Frame/DriveEngine.h"
#include "Dsp/Drives/Frame/DriveVolumeStage.h"
#include "Dsp/Drives/Frame/StageChain.h"
#include "Dsp/Drives/OverdriveDistortion/OverdriveStages.h"

namespace DriveChains
{
    namespace O = OverdriveNetworks;
    namespace D = DistortionNetworks;
    namespace P = PreClipperNetworks;

    // A row a pedal: the block name its stored states carry, then its chain.
    // clang-format off
    inline constexpr char bluesName[] = "BluesBreakerOverdrive";
    using BluesOverdrive = StageChain<Overdrives, StagesOf<BluesBreakerGainStage, BluesBreakerDiodeStage, BluesBreakerFilterStage>, TablesAt<1>,
        KnobOf<0, O::BluesGain::overdrive>, KnobOf<2, O::BluesFilter::tone>, KnobOf<2, O::BluesFilter::level>>;
    inline constexpr char boutiqueName[] = "CJOverdrive";
    using BoutiqueOverdrive = StageChain<Overdrives, StagesOf<CJBufferIn, CJDriveStageOS, CJToneVolumeStage, CJBufferOut>, TablesAt<1>,
        PreClipperKnobOf<1, P::Boutique::overdrive>, KnobOf<2, O::BoutiqueToneVolume::tone>, KnobOf<2, O::BoutiqueToneVolume::level>>;
    // Tone turns the pre-clipper and the tone stage both.
    inline constexpr char madName[] = "LittleGreenOverdrive";
    using MadOverdrive = StageChain<Overdrives, StagesOf<LittleGreenBufferIn, LittleGreenDriveStageOS, LittleGreenToneStage, LittleGreenVolumeStage>, TablesAt<1>,
        PreClipperKnobOf<1, P::Mad::overdrive>, TurnsAll<PreClipperKnobOf<1, P::Mad::tone>, KnobOf<2, O::MadTone::tone>>, VolumeOf<3, 238>>;
    inline constexpr char modernName[] = "OCDOverdrive";
    using ModernOverdrive = StageChain<Overdrives, StagesOf<OCDDriveStage, OCDDiodeStageOS, OCDToneVolumeStage>, TablesAt<1>,
        KnobOf<0, O::ModernDrive::overdrive>, KnobOf<2, O::ModernToneVolume::tone>, KnobOf<2, O::ModernToneVolume::level>>;
    inline constexpr char proName[] = "TS9Overdrive";
    using ProOverdrive = StageChain<Overdrives, StagesOf<TS9InputStage, TS9DriveStageOS, TS9ToneStage>, TablesAt<1>,
        PreClipperKnobOf<1, P::Pro::overdrive>, KnobOf<2, O::ProTone::tone>, KnobOf<2, O::ProTone::level>>;

    inline constexpr char classicName[] = "Distortion3Distortion2";
    using ClassicDistortion = StageChain<Distortions, StagesOf<Distortion3GainStage, Distortion3DiodeStageOS, Distortion3FilterStage, DriveVolumeStage>, TablesAt<1>,
        KnobOf<0, 0>, KnobOf<2, 0>, VolumeOf<3, 1600>>;
    // The rail limit and the gain stage run inside the oversampled diode
    // stage (DiodeKind::limitedGain): at the base rate, outside it, the
    // limit's harmonics folded back whatever the oversampling.
    inline constexpr char heavyName[] = "DS1Distortion2";
    using HeavyDistortion = StageChain<Distortions, StagesOf<DS1InputStage, DS1DiodeStageOS, DS1ToneStage, DS1VolumeStage>, TablesAt<1>,
        PreClipperKnobOf<1, P::Heavy::distortion>, KnobOf<2, D::HeavyTone::tone>, VolumeOf<3, -1200>>;
    inline constexpr char leadName[] = "SuperLeadDistortion2";
    using LeadDistortion = StageChain<Distortions, StagesOf<SuperLeadDriveStage, SuperLeadDiodeStageOS, SuperLeadToneStage>, TablesAt<1>,
        KnobOf<0, D::LeadDrive::distortion>, KnobOf<2, D::LeadTone::tone>, KnobOf<2, D::LeadTone::level>, -600>;
    inline constexpr char metalName[] = "CrunchBoxDistortion2";
    using MetalDistortion = StageChain<Distortions, StagesOf<CrunchBoxGainStageMK2, CrunchBoxDiodeStageOS, CrunchBoxToneStage, DriveVolumeStage>, TablesAt<1>,
        KnobOf<0, 0>, KnobOf<2, 0>, VolumeOf<3, -300>>;
    inline constexpr char proDistortionName[] = "RatDistortion2";
    using ProDistortion = StageChain<Distortions, StagesOf<RatGainStage, RatDiodeStageOS, RatFilterStage, DriveVolumeStage>, TablesAt<1>,
        KnobOf<0, 0>, KnobOf<2, 0>, VolumeOf<3, 550>>;
    // clang-format on
}

using BluesBreakerOverdrive2 = DrivePedal<DriveChains::BluesOverdrive, DriveChains::bluesName>;
using CJOverdrive2 = DrivePedal<DriveChains::BoutiqueOverdrive, DriveChains::boutiqueName>;
using LittleGreenOverdrive2 = DrivePedal<DriveChains::MadOverdrive, DriveChains::madName>;
using OCDOverdrive2 = DrivePedal<DriveChains::ModernOverdrive, DriveChains::modernName>;
using TS9Overdrive2 = DrivePedal<DriveChains::ProOverdrive, DriveChains::proName>;
using Distortion3Distortion2 = DrivePedal<DriveChains::ClassicDistortion, DriveChains::classicName>;
using DS1Distortion2 = DrivePedal<DriveChains::HeavyDistortion, DriveChains::heavyName>;
using SuperLeadDistortion2 = DrivePedal<DriveChains::LeadDistortion, DriveChains::leadName>;
using CrunchBoxDistortion2 = DrivePedal<DriveChains::MetalDistortion, DriveChains::metalName>;
using RatDistortion2 = DrivePedal<DriveChains::ProDistortion, DriveChains::proDistortionName>;

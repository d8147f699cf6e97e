#pragma once

// The ten overdrive and distortion pedals: each is its chain of circuit
// stages on the drive engine frame (DriveEngine.h). A chain lists its stages
// once, in signal order, names the oversampled diode stage and declares its
// Overdrive/Distortion, Tone and Level knobs as rows (each with the stage it
// turns); the frame runs a block through the list, stage by stage.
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
#include "Dsp/Drives/OverdriveDistortion/OverdriveStages.h"

#include <tuple>

namespace DriveChains
{
    namespace O = OverdriveNetworks;
    namespace D = DistortionNetworks;

    struct BluesOverdrive
    {
        BluesBreakerGainStage gain;
        BluesBreakerDiodeStage diode;
        BluesBreakerFilterStage filter;

        auto stages() noexcept { return std::tie (gain, diode, filter); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<BluesOverdrive>;
            return std::array {
                R::knob ("Overdrive", [] (BluesOverdrive& c, float v) { c.gain.setKnob (O::BluesGain::overdrive, v); }),
                R::knob ("Tone", [] (BluesOverdrive& c, float v) { c.filter.setKnob (O::BluesFilter::tone, v); }),
                R::knob ("Level", [] (BluesOverdrive& c, float v) { c.filter.setKnob (O::BluesFilter::level, v); }),
            };
        }
    };

    struct BoutiqueOverdrive
    {
        CJBufferIn bufferIn;
        CJDriveStageOS diode;
        CJToneVolumeStage toneVolume;
        CJBufferOut bufferOut;

        auto stages() noexcept { return std::tie (bufferIn, diode, toneVolume, bufferOut); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<BoutiqueOverdrive>;
            return std::array {
                R::knob ("Overdrive", [] (BoutiqueOverdrive& c, float v) { c.diode.setPreClipperKnob (O::BoutiquePreClipper::overdrive, v); }),
                R::knob ("Tone", [] (BoutiqueOverdrive& c, float v) { c.toneVolume.setKnob (O::BoutiqueToneVolume::tone, v); }),
                R::knob ("Level", [] (BoutiqueOverdrive& c, float v) { c.toneVolume.setKnob (O::BoutiqueToneVolume::level, v); }),
            };
        }
    };

    struct MadOverdrive
    {
        static constexpr float levelFactor = 0.238f;

        LittleGreenBufferIn bufferIn;
        LittleGreenDriveStageOS diode;
        LittleGreenToneStage toneStage;
        LittleGreenVolumeStage volume;

        auto stages() noexcept { return std::tie (bufferIn, diode, toneStage, volume); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<MadOverdrive>;
            return std::array {
                R::knob ("Overdrive", [] (MadOverdrive& c, float v) { c.diode.setPreClipperKnob (O::MadPreClipper::overdrive, v); }),
                R::knob ("Tone", [] (MadOverdrive& c, float v) { c.diode.setPreClipperKnob (O::MadPreClipper::tone, v); c.toneStage.setKnob (O::MadTone::tone, v); }),
                R::knob ("Level", [] (MadOverdrive& c, float v) { c.volume.setTargetGain (levelFactor * v); }),
            };
        }
    };

    struct ModernOverdrive
    {
        OCDDriveStage gain;
        OCDDiodeStageOS diode;
        OCDToneVolumeStage toneVolume;

        auto stages() noexcept { return std::tie (gain, diode, toneVolume); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<ModernOverdrive>;
            return std::array {
                R::knob ("Overdrive", [] (ModernOverdrive& c, float v) { c.gain.setKnob (O::ModernDrive::overdrive, v); }),
                R::knob ("Tone", [] (ModernOverdrive& c, float v) { c.toneVolume.setKnob (O::ModernToneVolume::tone, v); }),
                R::knob ("Level", [] (ModernOverdrive& c, float v) { c.toneVolume.setKnob (O::ModernToneVolume::level, v); }),
            };
        }
    };

    struct ProOverdrive
    {
        TS9InputStage input;
        TS9DriveStageOS diode;
        TS9ToneStage toneStage;

        auto stages() noexcept { return std::tie (input, diode, toneStage); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<ProOverdrive>;
            return std::array {
                R::knob ("Overdrive", [] (ProOverdrive& c, float v) { c.diode.setPreClipperKnob (O::ProPreClipper::overdrive, v); }),
                R::knob ("Tone", [] (ProOverdrive& c, float v) { c.toneStage.setKnob (O::ProTone::tone, v); }),
                R::knob ("Level", [] (ProOverdrive& c, float v) { c.toneStage.setKnob (O::ProTone::level, v); }),
            };
        }
    };

    // The four distortions closed by a volume stage: gain > diodes > tone >
    // volume (Level times the pedal's factor).
    template <class Gain, class Diode, class Tone, int factorMilli>
    struct GainDiodeToneVolume
    {
        static constexpr float levelFactor = (float) factorMilli / 1000.0f;

        Gain gain;
        Diode diode;
        Tone toneStage;
        DriveVolumeStage volume;

        auto stages() noexcept { return std::tie (gain, diode, toneStage, volume); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<GainDiodeToneVolume>;
            return std::array {
                R::knob ("Distortion", [] (GainDiodeToneVolume& c, float v) { c.gain.setKnob (0, v); }),
                R::knob ("Tone", [] (GainDiodeToneVolume& c, float v) { c.toneStage.setKnob (0, v); }),
                R::knob ("Level", [] (GainDiodeToneVolume& c, float v) { c.volume.setTargetGain (levelFactor * v); }),
            };
        }
    };

    using ClassicDistortion = GainDiodeToneVolume<Distortion3GainStage, Distortion3DiodeStageOS, Distortion3FilterStage, 1600>;
    using MetalDistortion = GainDiodeToneVolume<CrunchBoxGainStageMK2, CrunchBoxDiodeStageOS, CrunchBoxToneStage, -300>;
    using ProDistortion = GainDiodeToneVolume<RatGainStage, RatDiodeStageOS, RatFilterStage, 550>;

    struct HeavyDistortion
    {
        static constexpr float levelFactor = -1.2f;

        // The rail limit and the gain stage run inside the oversampled diode
        // stage (DiodeKind::limitedGain): at the base rate, outside it, the
        // limit's harmonics folded back whatever the oversampling.
        DS1InputStage input;
        DS1DiodeStageOS diode;
        DS1ToneStage toneStage;
        DS1VolumeStage volume;

        auto stages() noexcept { return std::tie (input, diode, toneStage, volume); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<HeavyDistortion>;
            return std::array {
                R::knob ("Distortion", [] (HeavyDistortion& c, float v) { c.diode.setPreClipperKnob (D::HeavyGain::distortion, v); }),
                R::knob ("Tone", [] (HeavyDistortion& c, float v) { c.toneStage.setKnob (D::HeavyTone::tone, v); }),
                R::knob ("Level", [] (HeavyDistortion& c, float v) { c.volume.setTargetGain (levelFactor * v); }),
            };
        }
    };

    struct LeadDistortion
    {
        static constexpr float outputFactor = -0.6f;

        SuperLeadDriveStage driveStage;
        SuperLeadDiodeStageOS diode;
        SuperLeadToneStage toneStage;

        auto stages() noexcept { return std::tie (driveStage, diode, toneStage); }
        auto& oversampled() noexcept { return diode; }
        static constexpr auto knobRows() noexcept
        {
            using R = DriveKnobs<LeadDistortion>;
            return std::array {
                R::knob ("Distortion", [] (LeadDistortion& c, float v) { c.driveStage.setKnob (D::LeadDrive::distortion, v); }),
                R::knob ("Tone", [] (LeadDistortion& c, float v) { c.toneStage.setKnob (D::LeadTone::tone, v); }),
                R::knob ("Level", [] (LeadDistortion& c, float v) { c.toneStage.setKnob (D::LeadTone::level, v); }),
            };
        }
    };
}

class BluesBreakerOverdrive2 : public DriveEngineWith<DriveChains::BluesOverdrive>
{
public:
    BluesBreakerOverdrive2() : DriveEngineWith ("BluesBreakerOverdrive") { }
};

class CJOverdrive2 : public DriveEngineWith<DriveChains::BoutiqueOverdrive>
{
public:
    CJOverdrive2() : DriveEngineWith ("CJOverdrive") { }
};

class LittleGreenOverdrive2 : public DriveEngineWith<DriveChains::MadOverdrive>
{
public:
    LittleGreenOverdrive2() : DriveEngineWith ("LittleGreenOverdrive") { }
};

class OCDOverdrive2 : public DriveEngineWith<DriveChains::ModernOverdrive>
{
public:
    OCDOverdrive2() : DriveEngineWith ("OCDOverdrive") { }
};

class TS9Overdrive2 : public DriveEngineWith<DriveChains::ProOverdrive>
{
public:
    TS9Overdrive2() : DriveEngineWith ("TS9Overdrive") { }
};

class Distortion3Distortion2 : public DriveEngineWith<DriveChains::ClassicDistortion>
{
public:
    Distortion3Distortion2() : DriveEngineWith ("Distortion3Distortion2") { }
};

class DS1Distortion2 : public DriveEngineWith<DriveChains::HeavyDistortion>
{
public:
    DS1Distortion2() : DriveEngineWith ("DS1Distortion2") { }
};

class SuperLeadDistortion2 : public DriveEngineWith<DriveChains::LeadDistortion>
{
public:
    SuperLeadDistortion2() : DriveEngineWith ("SuperLeadDistortion2") { }
};

class CrunchBoxDistortion2 : public DriveEngineWith<DriveChains::MetalDistortion>
{
public:
    CrunchBoxDistortion2() : DriveEngineWith ("CrunchBoxDistortion2") { }
};

class RatDistortion2 : public DriveEngineWith<DriveChains::ProDistortion>
{
public:
    RatDistortion2() : DriveEngineWith ("RatDistortion2") { }
};

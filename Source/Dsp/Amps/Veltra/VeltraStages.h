#pragma once

// Circuit stages of the Veltra whole-amp chains (VeltraChannelChain.h). Each
// models one passive network of the amplifier; its knobs become resistances,
// the resistances the coefficients of the analog transfer function in s, and
// the filter base discretises them at the chain's oversampled rate.
//
// Class              Base          Knobs (default 0)   Network
// -----------------  ------------  ------------------  -------------------------------------------
// VeltraGain         ModSZBase2y   setGain             470 pF coupling capacitor into a 1 MΩ gain
//                                                      pot (RB above the wiper, RA below) whose
//                                                      upper part is bridged by CA; the wiper
//                                                      loaded by CB and 1 MΩ. Variant 0: linear
//                                                      pot, CA 220 pF, CB 151 pF; variant 1: cubic
//                                                      pot, same capacitors; variant 2: cubic pot,
//                                                      no CA or CB.
// VeltraPostGain     SZBase2s      fixed (variant)     coupling capacitor C into 2.2 MΩ, loaded by
//                                                      1 MΩ and 7.55 pF; C = 470 pF in variant 1,
//                                                      3.3 nF otherwise.
// VeltraTonestack    ModSZBase3c   setLow/Mid/High     the passive three-knob stack (470 pF,
//                                                      47 kΩ, 100 nF, 22 nF; 220 kΩ treble pot,
//                                                      1 MΩ squared-law bass pot, 10 kΩ mid pot),
//                                                      output at the treble wiper.
// VeltraPresence     ModSZBase2y   setPresence         presence network, a 25 kΩ pot with a
//                                                      square-root law.
// VeltraPostMaster   SZBase2s      fixed               critically damped second-order high-pass
//                                                      at 80 Hz.
//
// Element values follow single-precision tapers (the knob products in float,
// widened to double); coefficients are double. The knob positions are
// lock-free controls: a setter stores the position unclamped and asks for a
// design, which the audio thread makes at the start of its next block
// (startCoefficientRamp). getAnalogCoefficients gives the polynomials
// (ascending powers of s) at the stored positions, for checks and tools.

#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Blocks/ModSZBase.h"

#include <atomic>

class VeltraGain final : public AnalogDesignStage<VeltraGain, ModSZBase2y>
    , public GainControl<VeltraGain>
{
public:
    VeltraGain() : GainControl (0.0) { reset(); }

    // 0 (clean), 1 (crunch) or 2 (lead); any other value acts as 0. Set by
    // the owning chain once, at its construction.
    void setVariant (int newVariant) noexcept { variant.store (newVariant, std::memory_order_relaxed); }
    int getVariant() const noexcept { return variant.load (std::memory_order_relaxed); }

    // RA (below the wiper) and RB (above it) in ohms at the stored position.
    void getElements (double& ra, double& rb) const noexcept;

    void getAnalogCoefficients (double* den, double* num) const noexcept;

private:
    std::atomic<int> variant { 0 };
};

class VeltraPostGain final : public AnalogDesignStage<VeltraPostGain, SZBase2s>
{
public:
    VeltraPostGain()
    {
        clearState();
        initialise();
    }

    void setVariant (int newVariant) noexcept { variant.store (newVariant, std::memory_order_relaxed); }
    int getVariant() const noexcept { return variant.load (std::memory_order_relaxed); }

    // The coupling capacitor of the variant, in farads.
    double getCouplingCapacitor() const noexcept;

    void getAnalogCoefficients (double* den, double* num) const noexcept;

private:
    std::atomic<int> variant { 0 };
};

class VeltraTonestack final : public AnalogDesignStage<VeltraTonestack, ModSZBase3c>
    , public LowMidHighControls<VeltraTonestack>
{
public:
    enum Element
    {
        bass,
        middle,
        trebleLower,
        trebleUpper,
        numElements
    }; // RL, RM, RT1, RT2

    VeltraTonestack() : LowMidHighControls (0.0) { reset(); }

    // RL, RM, RT1, RT2 in ohms at the stored positions.
    void getElements (double* elements) const noexcept;

    void getAnalogCoefficients (double* den, double* num) const noexcept;
};

class VeltraPresence final : public AnalogDesignStage<VeltraPresence, ModSZBase2y>
{
public:
    VeltraPresence() { reset(); }

    void setPresence (float position) noexcept
    {
        presence.set (position);
        requestUpdate();
    }
    float getPresence() const noexcept { return (float) presence.get(); }

    // RP1 and RP2 in ohms at the stored position.
    void getElements (double& rp1, double& rp2) const noexcept;

    void getAnalogCoefficients (double* den, double* num) const noexcept;

private:
    StageControl presence { 0.0 };
};

// The fixed networks: den and num in ascending powers of s.
namespace VeltraNetworks
{
    // (2 pi 80)^2 and 2 (2 pi 80): a double pole at 80 Hz over s^2.
    inline constexpr double postMasterDen[] = { 252661.87266788757, 1005.3096491487338, 1.0 };
    inline constexpr double postMasterNum[] = { 0.0, 0.0, 1.0 };
}

using VeltraPostMaster = FixedNetworkStage<SZBase2s, VeltraNetworks::postMasterDen, VeltraNetworks::postMasterNum>;

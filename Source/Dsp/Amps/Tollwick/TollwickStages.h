#pragma once

// The Tollwick preamp and power-amp networks (amps A, B, C: AC30C2, AC30LE,
// AC30RV). Each amp's preamp sums a normal and a boost input channel:
//
//   NormalVolumeStage    the normal channel's volume pot (A: a 500 kΩ pot
//                        whose network inverts, B: 1 MΩ, first order,
//                        C: 500 kΩ, coefficients not normalised)
//   BoostVolumeStage     the boost channel's volume pot between its two
//                        triodes (500 kΩ in A and C, 1 MΩ in B)
//   ToneStackStage       the boost channel's two-knob tone stack, third
//                        order (bass pot RL or RL1/RL2, treble pot RT1/RT2)
//   ToneCutMasterStage   the power amp's tone-cut pot (220 kΩ, linear) and
//                        master pot (500 kΩ) ahead of the power tubes
//
// and two fixed networks: A's high shelf at the end of the boost channel and
// C's first-order treble lift ahead of the third triode.
//
// The volume and master pots follow the 81:1 audio taper v (single
// precision); the tone-stack treble and the tone-cut pots are linear. The
// element values (pot parts in ohms) are formed from v or the position in
// double, and the networks are kept as term tables in them
// (CircuitTermStage.h), the form the nodal solution of each circuit came in.
// A volume or master pot at 0 zeroes every numerator term: the path is
// silent. Positions start at 0.
//
// At 44.1 and 48 kHz the volume networks and C's lift take the matched
// design (SZBase::useMatchedDesignAtBaseRates): they still rise at 20 kHz,
// and their bilinear images came out 4-6 dB hot there each (up to 10 dB in
// C's boost channel, with the low-passes between them); fed x 32 to the
// phase inverter, that top octave drove its grid into conduction on a pick
// attack and charged its coupling capacitor three times as far as at 8x, and
// the inverter stayed cut off for 20-75 ms. The tone stacks, the tone-cut
// and master networks and A's shelf keep the bilinear transform, which holds
// them within 0.2 dB to 15 kHz at their defaults.

#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Amps/Stages/CircuitTermStage.h"

#include <type_traits>

namespace TollwickNetworks
{
    // A volume pot of `total` ohms: elements RA (wiper to top) and RB (wiper to ground).
    enum VolumeElement
    {
        volumeTop,
        volumeBottom
    };

    // The tone stacks: bass pot RL1 = 1 MΩ v (RL in A) and RL2 the rest of it,
    // treble pot RT1 = 1 MΩ x BoostHigh and RT2 the rest.
    enum ToneElement
    {
        lowPart,
        lowRest,
        highPart,
        highRest
    };

    // The tone-cut pot RT and the master pot RV.
    enum ToneCutElement
    {
        toneCut,
        master
    };

    void volume500k (const float* positions, double* elements) noexcept;
    void volume1M (const float* positions, double* elements) noexcept;
    void toneStack (const float* positions, double* elements) noexcept;
    void toneCutMaster (const float* positions, double* elements) noexcept;

    extern const CircuitTermTable<2> c2NormalVolume, c2BoostVolume, rvNormalVolume, rvBoostVolume, leBoostVolume,
        rvToneCutMaster;
    extern const CircuitTermTable<1> leNormalVolume;
    extern const CircuitTermTable<3> c2ToneStack, leToneStack, rvToneStack, c2ToneCutMaster, leToneCutMaster;

    // The fixed networks.
    inline constexpr double c2HighShelfDen[] = { 1.0, 0.0990564, 5.5836e-6 };
    inline constexpr double c2HighShelfNum[] = { 0.0, 0.0264, 4.08672e-6 };
    inline constexpr double rvPreThirdTubeDen[] = { 2704700000000.0, 14114100.0 };
    inline constexpr double rvPreThirdTubeNum[] = { 103400000000.0, 3412200.0 };
}

// A channel's volume network: one pot, at rest at 0, on the channel's terms.
// The normal and the boost channel's stages are the same but for the name of
// their setter (Boost picks setBoostVolume, else setNormalVolume).
template <class Base, const CircuitTermTable<Base::order>& Terms, auto Law, bool Boost>
class TollwickVolumeStage final : public ZeroedCircuitTermStage<Base, 1, 2>
{
public:
    TollwickVolumeStage() noexcept : ZeroedCircuitTermStage<Base, 1, 2> (Terms, Law)
    {
        this->useMagnitudeMatchedDesignAtBaseRates();
    }

    template <bool B = Boost, std::enable_if_t<! B, int> = 0>
    void setNormalVolume (float value) noexcept
    {
        this->setPosition (0, value);
    }
    template <bool B = Boost, std::enable_if_t<B, int> = 0>
    void setBoostVolume (float value) noexcept
    {
        this->setPosition (0, value);
    }
};

template <class Base, const CircuitTermTable<Base::order>& Terms, auto Law>
using TollwickNormalVolumeStage = TollwickVolumeStage<Base, Terms, Law, false>;
template <class Base, const CircuitTermTable<Base::order>& Terms, auto Law>
using TollwickBoostVolumeStage = TollwickVolumeStage<Base, Terms, Law, true>;

template <const CircuitTermTable<3>& Terms>
class TollwickToneStackStage final : public ZeroedCircuitTermStage<ModSZBase3c, 2, 4>
{
public:
    TollwickToneStackStage() noexcept : ZeroedCircuitTermStage (Terms, &TollwickNetworks::toneStack) { }
    void setBoostLow (float value) noexcept { setPosition (0, value); }
    void setBoostHigh (float value) noexcept { setPosition (1, value); }
};

template <class Base, const CircuitTermTable<Base::order>& Terms>
class TollwickToneCutMasterStage final : public ZeroedCircuitTermStage<Base, 2, 2>
{
public:
    TollwickToneCutMasterStage() noexcept : ZeroedCircuitTermStage<Base, 2, 2> (Terms, &TollwickNetworks::toneCutMaster) { }
    void setToneCut (float value) noexcept { this->setPosition (0, value); }
    void setMaster (float value) noexcept { this->setPosition (1, value); }
};

// Tollwick A
using AC30C2NormalVolumeStage = TollwickNormalVolumeStage<ModSZBase2y, TollwickNetworks::c2NormalVolume, &TollwickNetworks::volume500k>;
using AC30C2BoostVolumeStage = TollwickBoostVolumeStage<ModSZBase2y, TollwickNetworks::c2BoostVolume, &TollwickNetworks::volume500k>;
using AC30C2ToneStackStage = TollwickToneStackStage<TollwickNetworks::c2ToneStack>;
using AC30C2HighShelf = FixedNetworkStage<SZBase2s, TollwickNetworks::c2HighShelfDen, TollwickNetworks::c2HighShelfNum>;
using AC30C2ToneCutMasterStage = TollwickToneCutMasterStage<ModSZBase3c, TollwickNetworks::c2ToneCutMaster>;

// Tollwick B
using AC30LENormalVolumeStage = TollwickNormalVolumeStage<ModSZBase1y, TollwickNetworks::leNormalVolume, &TollwickNetworks::volume1M>;
using AC30LEBoostVolumeStage = TollwickBoostVolumeStage<ModSZBase2y, TollwickNetworks::leBoostVolume, &TollwickNetworks::volume1M>;
using AC30LEToneStackStage = TollwickToneStackStage<TollwickNetworks::leToneStack>;
using AC30LEToneCutMasterStage = TollwickToneCutMasterStage<ModSZBase3c, TollwickNetworks::leToneCutMaster>;

// Tollwick C
using AC30RVNormalVolumeStage = TollwickNormalVolumeStage<ModSZBase2y, TollwickNetworks::rvNormalVolume, &TollwickNetworks::volume500k>;
using AC30RVBoostVolumeStage = TollwickBoostVolumeStage<ModSZBase2y, TollwickNetworks::rvBoostVolume, &TollwickNetworks::volume500k>;
using AC30RVToneStackStage = TollwickToneStackStage<TollwickNetworks::rvToneStack>;
class AC30RVPreThirdTubeStage final
    : public FixedNetworkStage<SZBase1s, TollwickNetworks::rvPreThirdTubeDen, TollwickNetworks::rvPreThirdTubeNum>
{
public:
    AC30RVPreThirdTubeStage() noexcept { this->useMagnitudeMatchedDesignAtBaseRates(); }
};
using AC30RVToneCutMasterStage = TollwickToneCutMasterStage<ModSZBase2y, TollwickNetworks::rvToneCutMaster>;

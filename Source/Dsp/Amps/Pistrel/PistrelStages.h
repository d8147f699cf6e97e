#pragma once

// The Pistrel preamp networks: the passive tone stacks that drive each
// channel's volume pot, and the fixed coupling filter behind the Vibrato
// channels' second triode.
//
// A and B stacks (fourth order with the bright capacitor): the input feeds
// the treble capacitor C1 to the top of the treble pot and the slope
// resistor R1 to a node D; from D the bass capacitor C2 goes to the treble
// pot's bottom B and the middle capacitor C3 to C. The bass pot RB (a
// variable resistor) joins B and C, the middle pot RM (a variable resistor)
// goes from C to ground. The treble wiper O feeds the volume pot (RV' above
// its wiper W, RV below); the bright capacitor CB lies across RV' while
// switched in. The output is W, unloaded. The coefficients are the nodal
// solution times the product of the resistances, written out in
// PistrelStages.cpp.
//
// C stack (fifth order): the treble pot has a fixed tap 50 kΩ above its
// lower end E, which goes to ground through C4; the tap, not the lower end,
// feeds RB and C2, and the middle pot is linear. Its terms are many and
// differ on either side of the tap, so they are formed from the network by a
// fixed-size polynomial nodal solve (RcNetworkPolynomials.h) in update.
//
// Tapers are single precision (StageTapers.h); elements and coefficients are
// double. Positions start at 0 (bright off) and are stored as given (no
// clamping) in lock-free controls: a setter may run on any thread and asks
// for a new design, made on the audio thread at the start of its next block.

#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"

// The element values of a Pistrel tone stack at a setting.
struct PistrelToneStackSetting
{
    float low = 0.0f, mid = 0.0f, high = 0.0f, volume = 0.0f;
    bool bright = false;
};

// The tone stack's pots on the shared pot frame: Low, Mid, High, Volume and
// the bright switch (0 or 1), in this order.
template <class Base, void (*StackLaw) (const PistrelToneStackSetting&, double* den, double* num) noexcept>
class PistrelToneStackStage final : public PotNetworkStage<Base, 5>
{
public:
    void setLow (float value) noexcept { this->setPosition (0, value); }
    void setMid (float value) noexcept { this->setPosition (1, value); }
    void setHigh (float value) noexcept { this->setPosition (2, value); }
    void setVolume (float value) noexcept { this->setPosition (3, value); }
    void setBright (bool on) noexcept { this->setPosition (4, on ? 1.0f : 0.0f); }

    PistrelToneStackStage() noexcept : PotNetworkStage<Base, 5> (&law) { }

    PistrelToneStackSetting getSetting() const noexcept
    {
        const float p[] = { this->getPosition (0), this->getPosition (1), this->getPosition (2), this->getPosition (3),
                            this->getPosition (4) };
        return settingOf (p);
    }

private:
    static PistrelToneStackSetting settingOf (const float* p) noexcept { return { p[0], p[1], p[2], p[3], p[4] != 0.0f }; }
    static void law (const float* p, double* den, double* num) noexcept { StackLaw (settingOf (p), den, num); }
};

namespace PistrelNetworks
{
    // The A/B stack's components: one row per model.
    struct ToneStackRow
    {
        float (*bassTaper) (float);
        double c3; // middle capacitor (F)
    };

    inline constexpr ToneStackRow ftRow { &StageTapers::audio81, 47.0e-9 };
    inline constexpr ToneStackRow fsRow { &StageTapers::audio32, 22.0e-9 };

    void toneStack (const ToneStackRow& row, const PistrelToneStackSetting& setting, double* den, double* num) noexcept;
    void ftToneStack (const PistrelToneStackSetting& setting, double* den, double* num) noexcept;
    void fsToneStack (const PistrelToneStackSetting& setting, double* den, double* num) noexcept;
    void fvToneStack (const PistrelToneStackSetting& setting, double* den, double* num) noexcept;

    // The fixed coupling network behind the Vibrato channels' second triode:
    // 0.0033 s (1 + 3.3e-5 s) over its denominator.
    inline constexpr double postSecondTubeDen[] = { 1.0, 0.075933, 1.089e-7 };
    inline constexpr double postSecondTubeNum[] = { 0.0, 0.0033, 1.089e-7 };
}

using FTToneStack = PistrelToneStackStage<ModSZBase4c, &PistrelNetworks::ftToneStack>;
using FSToneStack = PistrelToneStackStage<ModSZBase4c, &PistrelNetworks::fsToneStack>;
using FVToneStack = PistrelToneStackStage<ModSZBase5c, &PistrelNetworks::fvToneStack>;

// A and B carry the same coupling network; each chain names its own.
template <int Model>
class PistrelPostSecondTubeStage final
    : public FixedNetworkStage<SZBase2s, PistrelNetworks::postSecondTubeDen, PistrelNetworks::postSecondTubeNum>
{
};

using FTPostSecondTubeStage = PistrelPostSecondTubeStage<0>;
using FSPostSecondTubeStage = PistrelPostSecondTubeStage<1>;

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

#include "Dsp/Amps/Stages/BrandoleStages.h"
#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"

// The element values of a Pistrel tone stack at a setting.
struct PistrelToneStackSetting
{
    float low = 0.0f, mid = 0.0f, high = 0.0f, volume = 0.0f;
    bool bright = false;
};

template <class Base>
class PistrelToneStackStage : public Base
{
public:
    using Law = void (*) (const PistrelToneStackSetting&, double* den, double* num);

    void setLow (float value) noexcept { set (low, value); }
    void setMid (float value) noexcept { set (mid, value); }
    void setHigh (float value) noexcept { set (high, value); }
    void setVolume (float value) noexcept { set (volume, value); }
    void setBright (bool on) noexcept { set (bright, on ? 1.0f : 0.0f); }

    PistrelToneStackSetting getSetting() const noexcept
    {
        return { (float) low.get(), (float) mid.get(), (float) high.get(), (float) volume.get(), bright.get() != 0.0 };
    }

    // The analog ratio at the stored setting: order + 1 doubles each, ascending powers of s.
    void getAnalogCoefficients (double* den, double* num) const noexcept { law (getSetting(), den, num); }

    void update() override
    {
        double den[Base::order + 1], num[Base::order + 1];
        getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }

protected:
    explicit PistrelToneStackStage (Law networkLaw) noexcept : law (networkLaw) { this->reset(); }

private:
    void set (StageControl& control, float value) noexcept
    {
        control.set (value);
        this->requestUpdate();
    }

    Law law;
    StageControl low { 0.0 }, mid { 0.0 }, high { 0.0 }, volume { 0.0 }, bright { 0.0 };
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

class FTToneStack final : public PistrelToneStackStage<ModSZBase4c>
{
public:
    FTToneStack() noexcept : PistrelToneStackStage (&PistrelNetworks::ftToneStack) { }
};

class FSToneStack final : public PistrelToneStackStage<ModSZBase4c>
{
public:
    FSToneStack() noexcept : PistrelToneStackStage (&PistrelNetworks::fsToneStack) { }
};

class FVToneStack final : public PistrelToneStackStage<ModSZBase5c>
{
public:
    FVToneStack() noexcept : PistrelToneStackStage (&PistrelNetworks::fvToneStack) { }
};

// A and B carry the same coupling network; each chain names its own.
template <int Model>
class PistrelPostSecondTubeStage final : public SZBase2s
{
public:
    PistrelPostSecondTubeStage() noexcept
    {
        clearState();
        initialise();
    }

    static void getAnalogCoefficients (double* den, double* num) noexcept
    {
        std::copy (PistrelNetworks::postSecondTubeDen, PistrelNetworks::postSecondTubeDen + 3, den);
        std::copy (PistrelNetworks::postSecondTubeNum, PistrelNetworks::postSecondTubeNum + 3, num);
    }

    void update() override { setCoefficients (PistrelNetworks::postSecondTubeDen, PistrelNetworks::postSecondTubeNum); }
};

using FTPostSecondTubeStage = PistrelPostSecondTubeStage<0>;
using FSPostSecondTubeStage = PistrelPostSecondTubeStage<1>;

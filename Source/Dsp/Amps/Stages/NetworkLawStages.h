#pragma once

// The frames most amp families build their passive networks on, written
// once:
//
//   AnalogDesignStage  a stage that designs itself from its own
//                      getAnalogCoefficients (den, num) on every update.
//   PotNetworkStage    a network of one or more pots whose analog ratio is a
//                      law of the pot positions (polynomials in s written out
//                      by hand, no term table).
//   FixedNetworkStage  a network without a pot: the same polynomials on every
//                      update, in effect at once.
//   GainLawStage       a one-pot gain network (Gain, resting in the middle)
//                      whose polynomials are a law of the pot position.
//
// A network of third order and up takes an integrator-chain form
// (ModSZChain.h) for its base: a cascade's glide blends two unrelated
// factorings where a turned knob hands a root from one section to another,
// and swells far past both settings on the way.
//
// Polynomials are double, ascending powers of s. Positions are single
// precision, start at 0 and are stored as given (no clamping) in lock-free
// controls: a setter may run on any thread and asks for a new design, which
// the audio thread makes at the start of its next block. Until its first
// design a pot stage is silent.

#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"
#include "Dsp/Blocks/SZBase.h"

#include <algorithm>

template <class Derived, class Base>
class AnalogDesignStage : public Base
{
public:
    void update() override
    {
        double den[Base::order + 1], num[Base::order + 1];
        static_cast<const Derived&> (*this).getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }
};

template <class Base, int NumPositions>
class PotNetworkStage : public AnalogDesignStage<PotNetworkStage<Base, NumPositions>, Base>
{
public:
    static constexpr int numPositions = NumPositions;
    using Law = void (*) (const float* positions, double* den, double* num);

    float getPosition (int index) const noexcept { return (float) positions[index].get(); }

    // The analog ratio at the stored positions: order + 1 doubles each.
    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        float p[NumPositions];
        for (int i = 0; i < NumPositions; ++i)
            p[i] = getPosition (i);
        law (p, den, num);
    }

protected:
    explicit PotNetworkStage (Law networkLaw) noexcept : law (networkLaw) { this->reset(); }

    void setPosition (int index, float value) noexcept
    {
        positions[index].set (value);
        this->requestUpdate();
    }

private:
    Law law;
    StageControl positions[NumPositions];
};

// MatchedAtBaseRates as SZBase::useMatchedDesignAtBaseRates.
template <class Base, const double* Den, const double* Num, bool MatchedAtBaseRates = false>
class FixedNetworkStage : public Base
{
public:
    FixedNetworkStage() noexcept
    {
        if constexpr (MatchedAtBaseRates)
            this->useMatchedDesignAtBaseRates();
        this->clearState();
        this->initialise();
    }

    static void getAnalogCoefficients (double* den, double* num) noexcept
    {
        std::copy (Den, Den + Base::order + 1, den);
        std::copy (Num, Num + Base::order + 1, num);
    }

    void update() override { this->setCoefficients (Den, Num); }
};

template <class Base, void (*Law) (float gain, double* den, double* num) noexcept>
class GainLawStage final : public AnalogDesignStage<GainLawStage<Base, Law>, Base>
    , public GainControl<GainLawStage<Base, Law>>
{
public:
    GainLawStage() : GainControl<GainLawStage> (0.5) { this->reset(); }

    // The law at the stored position: order + 1 doubles each.
    void getAnalogCoefficients (double* den, double* num) const noexcept { Law (this->getGain(), den, num); }
};

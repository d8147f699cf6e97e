#pragma once

// The shape of every linear pedal network: one analog transfer function
// H(s) = N(s)/D(s) whose coefficients are polynomials in the resistances the
// pedal's knobs set. A network is a row: a small struct on PedalNetwork,
// which gives
//
//   static constexpr int order;          1..4
//   static constexpr int numKnobs;       knob slots, in the row's own order
//   static constexpr float outputGain;   a fixed gain after the filter (1: none;
//                                        a row with another declares its own)
//
// and the row's own
//
//   static void design (const float* knobs, double* den, double* num);
//                                        order+1 coefficients each, ascending
//                                        powers of s (denominator first)
//
// and CircuitStage<Row, Base> runs it on a filter base: FxSZBaseN for the
// float block stages of a chain, SZBase2x/3x for the pre-clipping filters
// that run per oversampled sample inside a diode stage. The base applies the
// bilinear transform at its own rate and glides to a new design.
//
// The stage keeps its own copy of the knob positions: its design reads them,
// and it glides from the design in use to the new one, sample by sample. The
// copy is plain (no atomic): only the thread that holds the stage writes and
// reads it, the audio thread at a block start (the owner's delivery from its
// store) or its owner out of the audio path (prepare, a rebuild or a warm-up
// while the audio thread leaves the stage alone). setKnob takes a position
// and asks for a design, which runs at the start of the stage's block
// (FxSZBase forms do that themselves; the owner of a per-sample form calls
// beginBlock). Positions are limited by the tapers (PedalTapers.h).

#include "Dsp/Blocks/FxSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/SZBaseTransitions.h"
#include "Dsp/Blocks/StageUpdate.h"
#include "Dsp/Base/ParameterRow.h"

#include <iterator>
#include <type_traits>

// A network no knob moves is data: its polynomials as two constant arrays,
// den and num in ascending powers of s, on a row of the same shape:
//
//   struct Input : FixedNetwork<Input, 2>
//   {
//       static constexpr double den[] = { 1.0, 0.1016, 1.5e-7 };
//       static constexpr double num[] = { 0.0, 0.1, 0.0 };
//   };
//
// A row that needs a fixed gain after the filter declares its own outputGain.
template <int Order, int NumKnobs>
struct PedalNetwork
{
    static constexpr int order = Order, numKnobs = NumKnobs;
    static constexpr float outputGain = 1.0f;
};

template <class Row, int Order>
struct FixedNetwork : PedalNetwork<Order, 0>
{
    static void design (const float*, double* den, double* num) noexcept
    {
        static_assert (std::size (Row::den) == Order + 1 && std::size (Row::num) == Order + 1,
                       "a fixed network gives order + 1 coefficients of each polynomial");
        for (int i = 0; i <= Order; ++i)
        {
            den[i] = Row::den[i];
            num[i] = Row::num[i];
        }
    }
};

template <class Row, class Base>
class CircuitStage : public Base
{
public:
    using Network = Row;
    static constexpr int order = Row::order;
    static constexpr int numKnobs = Row::numKnobs;
    static constexpr bool isBlockStage = std::is_base_of_v<FxModuleBase, Base>;

    // On the thread that holds the stage (see above). A position equal to
    // the one held asks for no design: when the owner hands every stored
    // knob (prepare, a warm-up) only what moved is redesigned, and a glide
    // under way is not started again.
    void setKnob (int knob, float value) noexcept
    {
        if (knob < 0 || knob >= numKnobs || knobs[knob] == (double) value)
            return;
        knobs[knob] = (double) value;
        this->requestUpdate();
    }

    float getKnob (int knob) const noexcept { return knob >= 0 && knob < numKnobs ? (float) knobs[knob] : 0.0f; }

    // The analog polynomials at the knobs as they stand.
    void currentDesign (double* den, double* num) const noexcept
    {
        float k[numKnobs > 0 ? numKnobs : 1] = {};
        for (int i = 0; i < numKnobs; ++i)
            k[i] = (float) knobs[i];
        for (int i = 0; i <= order; ++i)
            den[i] = num[i] = 0.0;
        Row::design (k, den, num);
    }

    void update() override
    {
        double den[order + 1], num[order + 1];
        currentDesign (den, num);
        this->setCoefficients (den, num);
    }

private:
    double knobs[numKnobs > 0 ? numKnobs : 1] = {};
};

// A stage of a chain: float blocks, with the row's fixed output gain. A row
// whose roots trade places as its knobs turn (a glide between two of its
// designs would blend two unrelated factorings) runs on the integrator chain
// instead of the cascade: PedalChainStage.
template <class Row, class Base = FxSZBaseN<Row::order>>
class PedalStage final : public CircuitStage<Row, Base>
{
public:
    using Filter = Base;

    void processMono (float* samples, int numSamples) override
    {
        Filter::processMono (samples, numSamples);
        if constexpr (Row::outputGain != 1.0f)
            for (int i = 0; i < numSamples; ++i)
                samples[i] *= Row::outputGain;
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        Filter::processStereo (left, right, numSamples);
        if constexpr (Row::outputGain != 1.0f)
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] *= Row::outputGain;
                right[i] *= Row::outputGain;
            }
    }
};

template <class Row>
using PedalChainStage = PedalStage<Row, FxSZChain<Row::order>>;

// A pre-clipping filter inside a diode stage: one double sample per call.
template <class Row>
class PreClipperStage final : public CircuitStage<Row, SZBaseRamp<Row::order>>
{
    static_assert (Row::outputGain == 1.0f, "a pre-clipper carries no output gain");
};

// A stage of a whole circuit run oversampled as one object (the bass pedals):
// one double sample per call, its glide counted in oversampled samples.
template <class Row>
using OversampledPedalStage = CircuitStage<Row, SZBaseRamp<Row::order>>;

// A buffer stage: one-pole high-passes in series (coupling capacitors into
// an op-amp buffer) and a fixed gain. The row gives
//   static constexpr int numPoles; static constexpr float cutoffs[numPoles];
//   static constexpr double gain;
template <class Row>
class HighpassBuffer final : public FxModuleBase
{
public:
    HighpassBuffer() { HighpassBuffer::initialise(); }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        for (auto& h : poles)
            h.setSampleRate (rate);
        update();
    }

    void clearState() override
    {
        for (auto& h : poles)
            h.clearState();
    }

    // The cutoffs are the circuit's and survive any reset.
    void initialise() override
    {
        for (int i = 0; i < Row::numPoles; ++i)
        {
            poles[i].initialise();
            poles[i].setCutoff (Row::cutoffs[i]);
        }
        update();
    }

    void update() override
    {
        for (auto& h : poles)
            h.update();
    }

    void processMono (float* samples, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double x = (double) samples[i];
            for (auto& h : poles)
                h.processMono (x);
            samples[i] = (float) (x * Row::gain);
        }
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) left[i], r = (double) right[i];
            for (auto& h : poles)
                h.processStereo (l, r);
            left[i] = (float) (l * Row::gain);
            right[i] = (float) (r * Row::gain);
        }
    }

    const OnePoleHighpass& pole (int i) const noexcept { return poles[i]; }

private:
    OnePoleHighpass poles[Row::numPoles];
};

// The rows of a pedal's knobs (a chain's, or a whole circuit's): continuous,
// at the middle by default, each with the stages it turns, which the drive
// frame runs at the block start after a request and whenever it hands every
// stored knob (DriveEngine.h); labelled by its key unless the face reads
// otherwise.
template <class Chain>
struct DriveKnobs
{
    using Row = ParameterRow<Chain>;

    static constexpr Row knob (const char* key, typename Row::Setter turn, const char* label = nullptr) noexcept
    {
        return { { key, ParameterKind::continuous, 0, 0.5f, -1, label != nullptr ? label : key }, turn, ParameterApplies::blockStart };
    }
};

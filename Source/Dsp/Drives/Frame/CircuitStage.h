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
// A row whose output is the wiper of a pot wired as a divider across the
// network's output (the wiper's leg a factor of the whole numerator, the
// rest of it free of that pot) names it:
//
//   static constexpr int dividerKnob;    the divider's knob slot
//   static float dividerTaper (float x); the wiper's fraction of the track
//                                        (optional: linear, as the pot rows
//                                        wire it by PedalTaper::legs)
//   static constexpr bool dividerLoaded; (optional: false) the network loads
//                                        the pot, so the denominator sees
//                                        both legs; unloaded, only their sum
//
// Its filter then runs the network with the numerator at the top of that
// pot (and the denominator there too, unless the divider is loaded: then as
// the knobs stand), and the fraction follows as a gain after it, gliding
// over the filter's own ramp. Turned fully down, the
// network still holds its charge, as the circuit's capacitors do, so
// turning it up again is a change of level (and of the poles the pot's
// load moves); a filter designed at the bottom of the pot (a numerator of
// zero designs silence, and the state with it) would glide back up, or
// down, through unrelated networks, with a swell far over either end.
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
#include "Dsp/Blocks/StereoLanes.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Blocks/RateBands.h"
#include "Dsp/Drives/Frame/GainGlide.h"
#include "Dsp/Drives/Frame/PedalTapers.h"

#include <algorithm>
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

namespace CircuitStageDetail
{
    template <class R, class = void>
    struct HasDivider : std::false_type
    { };
    template <class R>
    struct HasDivider<R, std::void_t<decltype (R::dividerKnob)>> : std::true_type
    { };

    template <class R, class = void>
    struct HasDividerTaper : std::false_type
    { };
    template <class R>
    struct HasDividerTaper<R, std::void_t<decltype (R::dividerTaper (0.0f))>> : std::true_type
    { };

    template <class R, class = void>
    struct DividerLoaded : std::false_type
    { };
    template <class R>
    struct DividerLoaded<R, std::void_t<decltype (R::dividerLoaded)>> : std::bool_constant<R::dividerLoaded>
    { };

    // A divider row's gain after its filter, and the filter's last design
    // (a turn of the divider alone leaves the filter as it is: no glide of
    // the filter, no design on the audio thread). Nothing for other rows.
    template <class Row, bool = HasDivider<Row>::value>
    struct Divider
    {
        GainGlide gain;
        bool firstSet = true;
        double den[Row::order + 1] = {}, num[Row::order + 1] = {};
        float rate = 0.0f;
    };
    template <class Row>
    struct Divider<Row, false>
    { };
}

template <class Row, class Base>
class CircuitStage : public Base
{
public:
    using Network = Row;
    static constexpr int order = Row::order;
    static constexpr int numKnobs = Row::numKnobs;
    static constexpr bool isBlockStage = std::is_base_of_v<FxModuleBase, Base>;
    static constexpr bool hasDivider = CircuitStageDetail::HasDivider<Row>::value;
    static_assert (isBlockStage || Row::outputGain == 1.0f, "a per-sample stage carries no output gain (its owner scales its chain)");

    CircuitStage() noexcept
    {
        if constexpr (hasDivider)
            divider.gain.setLength (RateBands::rampLength (this->sampleRate));
    }

    // The divider's glide counts the filter's samples (oversampled ones in
    // an oversampled circuit), as long as the filter's own glide.
    void setSampleRate (float rate) override
    {
        Base::setSampleRate (rate);
        if constexpr (hasDivider)
            divider.gain.setLength (RateBands::rampLength (rate));
    }

    void initialise() override
    {
        Base::initialise();
        if constexpr (hasDivider)
            divider.firstSet = true;
    }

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
    void currentDesign (double* den, double* num) const noexcept { design (false, den, num); }

    // What the filter runs: the whole network, or a divider row's with the
    // numerator at the top of its divider (times dividerFraction()).
    void filterDesign (double* den, double* num) const noexcept
    {
        design (hasDivider, den, num);
        if constexpr (CircuitStageDetail::DividerLoaded<Row>::value)
        {
            double unused[order + 1];
            design (false, den, unused);
        }
    }

    float dividerFraction() const noexcept
    {
        if constexpr (! hasDivider)
            return 1.0f;
        else if constexpr (CircuitStageDetail::HasDividerTaper<Row>::value)
            return Row::dividerTaper ((float) knobs[Row::dividerKnob]);
        else
            return PedalTaper::linear ((float) knobs[Row::dividerKnob]);
    }

    // The divider's gain takes a new fraction where the filter takes a new
    // design: the first after initialise at once, any later one in a glide
    // as long as the filter's.
    void update() override
    {
        constexpr int n = order + 1;
        double den[n], num[n];
        filterDesign (den, num);
        if constexpr (! hasDivider)
            this->setCoefficients (den, num);
        else
        {
            auto& d = divider;
            if (d.firstSet || this->sampleRate != d.rate || ! std::equal (den, den + n, d.den) || ! std::equal (num, num + n, d.num))
            {
                this->setCoefficients (den, num);
                std::copy (den, den + n, d.den);
                std::copy (num, num + n, d.num);
                d.rate = this->sampleRate;
            }
            if (d.firstSet)
                d.gain.standAt (dividerFraction());
            else
                d.gain.glideTo (dividerFraction());
            d.firstSet = false;
        }
    }

    float getDividerGain() const noexcept
    {
        if constexpr (hasDivider)
            return divider.gain.getCurrent();
        else
            return 1.0f;
    }

protected:
    // The gain after the filter for one sample: the row's fixed gain times
    // the divider's, which advances.
    float nextOutputGain() noexcept
    {
        if constexpr (hasDivider)
            return Row::outputGain * divider.gain.next();
        else
            return Row::outputGain;
    }

    static constexpr bool hasOutputGain = hasDivider || Row::outputGain != 1.0f;

private:
    void design (bool dividerAtTop, double* den, double* num) const noexcept
    {
        float k[numKnobs > 0 ? numKnobs : 1] = {};
        for (int i = 0; i < numKnobs; ++i)
            k[i] = (float) knobs[i];
        if constexpr (hasDivider)
            if (dividerAtTop)
                k[Row::dividerKnob] = 1.0f;
        for (int i = 0; i <= order; ++i)
            den[i] = num[i] = 0.0;
        Row::design (k, den, num);
    }

    double knobs[numKnobs > 0 ? numKnobs : 1] = {};
    CircuitStageDetail::Divider<Row> divider;
};

// A stage of a chain: float blocks, with the row's fixed output gain and
// its divider's gain. A row whose roots trade places as its knobs turn (a
// glide between two of its designs would blend two unrelated factorings)
// runs on the integrator chain instead of the cascade: PedalChainStage.
template <class Row, class Base = FxSZBaseN<Row::order>>
class PedalStage final : public CircuitStage<Row, Base>
{
    using Circuit = CircuitStage<Row, Base>;

public:
    using Filter = Base;

    void processMono (float* samples, int numSamples) override
    {
        Filter::processMono (samples, numSamples);
        if constexpr (Circuit::hasOutputGain)
            for (int i = 0; i < numSamples; ++i)
                samples[i] *= this->nextOutputGain();
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        Filter::processStereo (left, right, numSamples);
        if constexpr (Circuit::hasOutputGain)
            for (int i = 0; i < numSamples; ++i)
            {
                const float g = this->nextOutputGain();
                left[i] *= g;
                right[i] *= g;
            }
    }
};

template <class Row>
using PedalChainStage = PedalStage<Row, FxSZChain<Row::order>>;

// A pre-clipping filter inside a diode stage: one double sample per call.
template <class Row>
class PreClipperStage final : public CircuitStage<Row, SZBaseRamp<Row::order>>
{
    static_assert (! CircuitStage<Row, SZBaseRamp<Row::order>>::hasOutputGain, "a pre-clipper carries no output gain");
};

namespace CircuitStageDetail
{
    // A divider row's stage of a whole circuit: the divider's gain after the
    // filter, inlined into the circuit's sample step as the filter is.
    template <class Row, class Base>
    class SampleDividerStage final : public CircuitStage<Row, Base>
    {
        using Circuit = CircuitStage<Row, Base>;

    public:
        FDEK_FILTER_INLINE void processMono (double& sample) override
        {
            Circuit::processMono (sample);
            sample *= (double) this->nextOutputGain();
        }

        FDEK_FILTER_INLINE void processStereo (double& left, double& right) override
        {
            Circuit::processStereo (left, right);
            const double g = (double) this->nextOutputGain();
            left *= g;
            right *= g;
        }
    };
}

// A stage of a whole circuit run oversampled as one object (the bass pedals):
// one double sample per call, its glide counted in oversampled samples, with
// its row's divider where it has one (the circuit scales its chain: no fixed
// output gain).
template <class Row, class Base = SZBaseRamp<Row::order>>
using OversampledPedalStage = std::conditional_t<CircuitStage<Row, Base>::hasDivider,
                                                 CircuitStageDetail::SampleDividerStage<Row, Base>, CircuitStage<Row, Base>>;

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

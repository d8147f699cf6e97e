#pragma once

// The analog filters around the bucket-brigade lines of the choruses and
// flangers: emphasis and de-emphasis shelves, the anti-aliasing filters
// before a line and the reconstruction filters after it, the dimension
// chorus's cross filter, and the three flangers' regeneration networks.
//
// Each class is one analog prototype H(s) = N(s) / D(s) from circuit analysis
// (coefficients in ascending powers of s; resistances in ohms, capacitances
// in farads), turned into a digital filter by its base's bilinear transform
// at the block's rate without pre-warping. The fixed prototypes are rows of
// constants on one template; the regeneration networks compute theirs from
// the Feedback pot (a log-taper 10 kOhm or 50 kOhm pot split into its legs).
// The flangers' fixed filters are the flushed forms (SZBaseFlushed.h): their
// one-sample loops made every section's guard part of the loop's latency;
// the regeneration networks in the loops keep theirs, so a recirculating
// tail still ends in zeros.

#include "Dsp/Blocks/SZBase.h"
#include "Dsp/Blocks/SZBaseFlushed.h"
#include "Dsp/Blocks/SZBaseTransitions.h"
#include "Dsp/Effects/Modulation/BbdFilterSetsRuns.h"

#include <cmath>
#include <type_traits>

//==============================================================================
// A fixed prototype on a filter base: update() designs it for the stored rate.
template <class Base, class Prototype>
class FixedBbdFilter final : public Base
{
public:
    static_assert (sizeof (Prototype::den) / sizeof (double) == Base::order + 1, "D(s) needs order + 1 entries");
    static_assert (sizeof (Prototype::num) / sizeof (double) == Base::order + 1, "N(s) needs order + 1 entries");

    using BaseType = Base;

    void update() override { this->setCoefficients (Prototype::den, Prototype::num); }

    // The immediate forms also run a LaneBlock at a time (LaneBlock::through
    // finds it), or hand out their steps for a loop of several stages
    // (steps, then keep): the choruses' chains, written over runs.
    template <int N, class B = Base, std::enable_if_t<std::is_base_of_v<SZBaseImmediate<B::order>, B>, int> = 0>
    auto steps() const noexcept
    {
        constexpr bool guarded = ! std::is_base_of_v<SZBaseFlushed<B::order>, B>;
        return BbdRuns::FilterSteps<B::order, guarded, N> (this->coefficients, this->left, this->right);
    }

    template <class Steps>
    void keep (const Steps& s) noexcept
    {
        s.keep (this->left, this->right);
    }

    // Two filters of this design, each running one lane, stepped as the two
    // lanes of one packed run (each one's left lane, its coefficients in its
    // lane): two voices in one register. keepPair hands each filter its
    // lane back, leaving the right lanes as mono runs leave them.
    template <class B = Base, std::enable_if_t<std::is_base_of_v<SZBaseImmediate<B::order>, B>, int> = 0>
    auto pairSteps (const FixedBbdFilter& other) const noexcept
    {
        constexpr bool guarded = ! std::is_base_of_v<SZBaseFlushed<B::order>, B>;
        BbdRuns::FilterSteps<B::order, guarded, 2> s (this->coefficients, this->left, other.left);
        for (int i = 0; i < s.numCoefficients; ++i)
            s.c[i] = StereoLanes::of (this->coefficients[i], other.coefficients[i]);
        return s;
    }

    template <class Steps>
    void keepPair (FixedBbdFilter& other, const Steps& s) noexcept
    {
        s.keep (this->left, other.left);
    }

    // One lane's coefficients and histories (0 left, 1 right), for steps
    // that pack lanes of several filters (BbdFilterSetsWide.h).
    const double* laneCoefficients() const noexcept { return this->coefficients; }
    const double* laneHistory (int lane) const noexcept { return lane == 0 ? this->left : this->right; }
    double* laneHistory (int lane) noexcept { return lane == 0 ? this->left : this->right; }

    template <int N, class B = Base, std::enable_if_t<std::is_base_of_v<SZBaseImmediate<B::order>, B>, int> = 0>
    void process (LaneBlock<N> x) noexcept
    {
        auto s = steps<N>();
        BbdRuns::over (x, s);
        keep (s);
    }
};

namespace BbdPrototypes
{
    // Ensemble chorus: the emphasis shelves are exact inverses (-1 at DC each).
    struct CE2PreEmphasis
    {
        static constexpr double den[] = { 47000.0, 3.196 };
        static constexpr double num[] = { -47000.0, -18.2172 };
    };
    struct CE2DeEmphasis
    {
        static constexpr double den[] = { 47000.0, 18.2172 };
        static constexpr double num[] = { -47000.0, -3.196 };
    };
    struct CE2AntiAliasing
    {
        static constexpr double den[] = { 1.0, 0.0037241, 1.63467e-7, 3.7072002e-12, 4.197006e-17 };
        static constexpr double num[] = { 0.0, 0.0033, 0.0, 0.0, 0.0 };
    };
    struct CE2Reconstruction
    {
        static constexpr double den[] = { 1.0, 0.0121812, 5.369548e-7, 1.22045088e-11, 1.38501198e-16 };
        static constexpr double num[] = { 0.0, 0.01089, 0.0, 0.0, 0.0 };
    };

    // Dimension chorus (and the three-phase chorus's line filters).
    struct DimensionPreEmphasis
    {
        static constexpr double den[] = { 47000.0, 6253.209, 0.293797 };
        static constexpr double num[] = { -33000.0, -3308.8407, -0.88407 };
    };
    struct DimensionDeEmphasis
    {
        static constexpr double den[] = { 33000.0, 8.8407 };
        static constexpr double num[] = { -47000.0, -2.209 };
    };
    struct DimensionCross
    {
        static constexpr double den[] = { 267000.0, 85168.2452, 11.3706 };
        static constexpr double num[] = { 0.0, 22000.0, 5.6232 };
    };
    struct DimensionAntiAliasing
    {
        static constexpr double den[] = { 1.0, 0.1000803, 1.13070268e-6, 9.99004732e-12, 1.8612e-17 };
        static constexpr double num[] = { 0.0, 0.1, 0.0, 0.0, 0.0 };
    };
    struct DimensionReconstruction
    {
        static constexpr double den[] = { 1.0, 0.0154405, 1.7324692e-7, 1.50704708e-12, 2.7843552e-18 };
        static constexpr double num[] = { 0.0, 0.01496, 0.0, 0.0, 0.0 };
    };

    // Royal flanger.
    struct RoyalInput
    {
        static constexpr double den[] = { 1.015e-8, 1.0165e-10, 1.5e-15 };
        static constexpr double num[] = { 1e-8, 1.36e-10, 0.0 };
    };
    struct RoyalPreEmphasis
    {
        static constexpr double den[] = { 5170.0, 0.132775, 5.814088e-7 };
        static constexpr double num[] = { -5600.0, -1.23704, 0.0 };
    };
    struct RoyalWet
    {
        static constexpr double den[] = { 1.0, 0.00489209, 1.131196e-6 };
        static constexpr double num[] = { 0.0, 0.0044, 1.131196e-6 };
    };

    // Jet flanger.
    struct JetPreEmphasis
    {
        static constexpr double den[] = { 1.0, 3.3051e-5, 1.683e-12 };
        static constexpr double num[] = { 1.0, 0.000363, 0.0 };
    };
    struct JetAntiAliasing
    {
        static constexpr double den[] = { 150000.0, 1.5 };
        static constexpr double num[] = { -100000.0, 0.0 };
    };
    struct JetReconstruction
    {
        static constexpr double den[] = { -20001.0, -60.763737935000016, -0.0023368324529875503,
                                          -4.5567050520519e-8, -4.533448987311551e-13, -3.7824604907759994e-18 };
        static constexpr double num[] = { 0.0, 60.0, 0.0, 0.0, 0.0, 0.0 };
    };
    struct JetDeEmphasis
    {
        static constexpr double den[] = { 150000.0, 3354.45, 1.1979 };
        static constexpr double num[] = { 0.0, -2200.0, -0.0726 };
    };

    // Electro flanger.
    struct ElectroDryPreEmphasis
    {
        static constexpr double den[] = { 1e-6, 3.42395e-9, 2.50152e-13, 2.2176e-18 };
        static constexpr double num[] = { 0.0, -3.30165e-9, -5.61e-13, 0.0 };
    };
    struct ElectroDryDeEmphasis
    {
        static constexpr double den[] = { 160000.0, 26.88 };
        static constexpr double num[] = { -100000.0, -6.8 };
    };
    struct ElectroDelayDeEmphasis
    {
        static constexpr double den[] = { 1.0, 0.00040937 };
        static constexpr double num[] = { 1.0, 2.397e-5 };
    };
}

using CE2PreEmphasisFilter = FixedBbdFilter<SZBase1s, BbdPrototypes::CE2PreEmphasis>;
using CE2DeEmphasisFilter = FixedBbdFilter<SZBase1s, BbdPrototypes::CE2DeEmphasis>;
using CE2AntiAliasingFilter = FixedBbdFilter<SZBase4s, BbdPrototypes::CE2AntiAliasing>;
using CE2ReconstructionFilter = FixedBbdFilter<SZBase4s, BbdPrototypes::CE2Reconstruction>;

using DimensionPreEmphasisFilter = FixedBbdFilter<SZBase2s, BbdPrototypes::DimensionPreEmphasis>;
using DimensionDeEmphasisFilter = FixedBbdFilter<SZBase1s, BbdPrototypes::DimensionDeEmphasis>;
using DimensionCrossFilter = FixedBbdFilter<SZBase2s, BbdPrototypes::DimensionCross>;
using DimensionCAntiAliasing = FixedBbdFilter<SZBase4s, BbdPrototypes::DimensionAntiAliasing>;
using DimensionCReconstructionFilter = FixedBbdFilter<SZBase4s, BbdPrototypes::DimensionReconstruction>;
using TriAntiAliasingFilter = DimensionCAntiAliasing;
using TriReconstructionFilter = DimensionCReconstructionFilter;

using DeluxeElectricMistressInputFilter = FixedBbdFilter<SZBaseFlushed2, BbdPrototypes::RoyalInput>;
using DeluxeElectricMistressPreEmphasis = FixedBbdFilter<SZBaseFlushed2, BbdPrototypes::RoyalPreEmphasis>;
using DeluxeElectricMistressWetFilter = FixedBbdFilter<SZBase2x, BbdPrototypes::RoyalWet>;

using Flanger117PreEmphasis = FixedBbdFilter<SZBaseFlushed2, BbdPrototypes::JetPreEmphasis>;
using Flanger117AntiAliasing = FixedBbdFilter<SZBaseFlushed1, BbdPrototypes::JetAntiAliasing>;
using Flanger117Reconstruction = FixedBbdFilter<SZBaseFlushed5, BbdPrototypes::JetReconstruction>;
using Flanger117DeEmphasis = FixedBbdFilter<SZBaseFlushed2, BbdPrototypes::JetDeEmphasis>;

using ElectricMistresDryPreEmphasisFilter = FixedBbdFilter<SZBaseFlushed3, BbdPrototypes::ElectroDryPreEmphasis>;
using ElectricMistressDryDeEmphasisFilter = FixedBbdFilter<SZBaseFlushed1, BbdPrototypes::ElectroDryDeEmphasis>;
using ElectricMistressDelayDeEmphasisFilter = FixedBbdFilter<SZBase1s, BbdPrototypes::ElectroDelayDeEmphasis>;

//==============================================================================
// The Feedback pot of the regeneration networks: a log taper, single
// precision, t = (81^(1 - Feedback) - 1) / 80, wiper w = 1 - t. The upper leg
// is Ra = t Rpot, the lower Rb = Rpot - Ra: Feedback 1 puts the wiper at the
// bottom of the upper leg (Ra = 0), Feedback 0 at the top (Rb = 0).
namespace FeedbackPot
{
    inline float taper (float feedback) noexcept
    {
        return (std::pow (81.0f, 1.0f - feedback) - 1.0f) * 0.0125f;
    }

    struct Legs
    {
        double upper, lower;
    };

    inline Legs legs (float feedback, double potOhms) noexcept
    {
        const float wiper = 1.0f - taper (feedback);
        const double upper = (1.0 - (double) wiper) * potOhms;
        return { upper, potOhms - upper };
    }
}

// Analog polynomials of the regeneration networks for a Feedback value, in
// ascending powers of s (also used by the tests' reference).
namespace RegenerationPrototypes
{
    // Royal: a band-pass whose two zeros at DC and gain follow the pot.
    void royal (float feedback, double* den, double* num) noexcept;
    // Jet: C Rb s / (1 + C (Ra + Rb) s), Rpot 50 kOhm, C 100 nF.
    void jet (float feedback, double* den, double* num) noexcept;
    // Electro: a shelf between the feedback pot and a second 100 kOhm pot.
    void electro (float feedback, float secondPot, double* den, double* num) noexcept;
}

class DeluxeElectricMistressFeedbackFilter final : public SZBase3x
{
public:
    void setFeedback (float x) noexcept { feedback = x; }
    float getFeedback() const noexcept { return feedback; }

    // The knob only: the coefficients in use stay, so the next design ramps from them.
    void initialise() override { feedback = 0.0f; }

    void update() override
    {
        double den[4], num[4];
        RegenerationPrototypes::royal (feedback, den, num);
        setCoefficients (den, num);
    }

private:
    float feedback = 0.0f;
};

// A coefficient ramp rather than a crossfade: the network sits inside the
// flanger's feedback loop, and a crossfade starts each new design from
// cleared histories, so every move of the knob injected a step that the loop
// then recirculated (heard as zipper noise while the knob turns). Held still,
// the two forms give the same filter.
class Flanger117FilterRegen final : public SZBase1x
{
public:
    void setFeedback (float x) noexcept { feedback = x; }

    void update() override
    {
        double den[2], num[2];
        RegenerationPrototypes::jet (feedback, den, num);
        setCoefficients (den, num);
    }

private:
    float feedback = 0.0f;
};

class ElectricMistressFeedbackPreEmphasisFilter final : public SZBase2x
{
public:
    void setFeedback (float x) noexcept { feedback = x; }
    void setSecondPot (float p) noexcept { secondPot = p; }

    void initialise() override
    {
        feedback = 0.0f;
        secondPot = 0.0f;
    }

    void update() override
    {
        double den[3], num[3];
        RegenerationPrototypes::electro (feedback, secondPot, den, num);
        setCoefficients (den, num);
    }

private:
    float feedback = 0.0f;
    float secondPot = 0.0f;
};

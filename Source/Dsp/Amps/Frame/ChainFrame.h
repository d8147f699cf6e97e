#pragma once

// The frame every amp chain is written on: its stages listed once and its
// step written once over lanes (Dsp/Blocks/StageList.h, Dsp/Blocks/Lanes.h).
//
//   ChannelCoreFrame<Derived>  a ChannelCore on the oversampled-chain
//              lifecycle (Dsp/Blocks/OversampledChain.h), every stage of
//              Derived::stages() one of its filter stages: clearState,
//              initialise, update, setSampleRate (host rate now, the
//              oversampled rate from the next prepareFilters),
//              startCoefficientRamps (once per block) and the rebuild,
//              prepareFilters, which takes the stored oversampling request
//              and re-applies the stored knobs (applyKnobs) before the
//              rates change. Its own part is the knobs, walked over
//              Derived::knobRows() (knobRow below): updateKnob, and
//              applyKnobs on a rebuild.
//   ChannelCoreLoop<Derived>   adds the block: at its start the coefficient
//              ramps start and Derived::beginBlock sees the block (a soft
//              start, say), then the frame's road runs it: each input sample
//              oversampled, run sub-sample by sub-sample through
//              Derived::step (Lanes<N>) and decimated. Mono runs Lanes<1>,
//              stereo Lanes<2>.
//
// A chain on it:
//
//   enum class MyKnob { low, high, count };
//   class MyCore : public ChannelCoreLoop<MyCore>
//   {
//       friend ChannelCoreFrame<MyCore>;
//   public:
//       using Knob = MyKnob; // the enum the frame checks the rows against
//       MyCore() { coupling.setCutoff (20.0); MyCore::clearState(); MyCore::initialise(); }
//       template <int N> void step (Lanes<N> x) noexcept
//       {
//           x.through (toneStack);
//           x *= 4.0;
//           x.through (coupling);
//       }
//   private:
//       auto stages() noexcept { return std::tie (toneStack, coupling); }
//       static constexpr auto knobRows()             // knob -> what it drives
//       {
//           return std::array { knobRow<MyCore, &MyCore::applyTone> (MyKnob::low),
//                               knobRow<MyCore, &MyCore::applyTone> (MyKnob::high) };
//       }
//       void applyTone()
//       {
//           toneStack.setLow (this->knob (MyKnob::low));
//           toneStack.setHigh (this->knob (MyKnob::high));
//       }
//       SomeToneStack toneStack;
//       CouplingHighpass coupling;
//   };
//
// A core's knobs are rows like an engine's parameters (ParameterRow<Core>,
// made by knobRow): the row's target is the knob's number, its setter the
// core's apply (the stored knob(s) to the stage's targets, nothing more) and
// its design, where the knob has one, the core's update, which a request
// runs in the apply's place (the hand-over and the start of what makes the
// change heard: a smoother's ramp, a redesign at the next block start). A
// knob without a design is heard through its apply alone (a network stage
// designs anew whenever its positions change). The frame walks the rows:
//
//   updateKnob (k)  the stored knob k changed while playing: each row of k
//                   runs its design (its setter when it has none)
//   applyKnobs()    a rebuild: each distinct setter runs once, in row order
//
// Knobs that share one stage design name the same apply, so the stage takes
// all its stored values at once. The cores keep their knob enums (scoped,
// ending with `count`) beside the rows: their designs read several knobs by
// name (a tone stack's low, mid and high), and every knob below `count`
// needs a row (checked when the core is built).
//
// A stage whose calls mean something else in a chain enters the list through
// an adapter (ChannelCoreBlocks.h). Overrides of the lifecycle calls that add
// to them call the frame's first (a core whose rebuild does more after its
// knobs writes applyKnobs as the frame's applyKnobs and then the rest).

#include "Dsp/Amps/Frame/ChannelCore.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversampledChain.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Base/ParameterRow.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

// The engine's number of a core's knob (ParameterSpec::target).
template <class Knob, std::enable_if_t<std::is_enum_v<Knob>, int> = 0>
constexpr int knobNumber (Knob knob) noexcept
{
    return static_cast<int> (knob);
}

namespace ChainKnobs
{
    // A core's apply as a row's setter: it reads the stored knobs it hands
    // on by name, so the value the row is called with is not needed.
    template <class Core, auto Apply>
    void apply (Core& core, float) noexcept
    {
        (core.*Apply)();
    }

    // Every knob of the enum has a row, and no row names a knob outside it.
    template <class Knob, class Rows>
    constexpr bool coverEveryKnob (const Rows& rows) noexcept
    {
        for (const auto& row : rows)
            if (row.spec.target < 0 || row.spec.target >= knobNumber (Knob::count))
                return false;
        for (int k = 0; k < knobNumber (Knob::count); ++k)
        {
            bool found = false;
            for (const auto& row : rows)
                found = found || row.spec.target == k;
            if (! found)
                return false;
        }
        return true;
    }
}

// A core's row of a knob: Apply hands the stored value(s) to the stage,
// Update (none: Apply alone) is what a request runs while playing.
template <class Core, auto Apply, auto Update = nullptr, class Knob>
constexpr ParameterRow<Core> knobRow (Knob knob) noexcept
{
    static_assert (std::is_enum_v<Knob>, "knobs are named by a scoped enum");
    ParameterRow<Core> row { { "", ParameterKind::continuous, 0, 0.0f, knobNumber (knob) },
                             &ChainKnobs::apply<Core, Apply>,
                             ParameterApplies::blockStart };
    if constexpr (! std::is_same_v<decltype (Update), std::nullptr_t>)
        row.design = &ParameterRows::run<Core, Update>;
    return row;
}

template <class Derived>
class ChannelCoreFrame : public OversampledChain<ChannelCoreFrame<Derived>, ChannelCore>
{
    using Frame = OversampledChain<ChannelCoreFrame<Derived>, ChannelCore>;
    friend Frame;

public:
    // Audio thread between blocks (or out of the audio path): the stored knob
    // takes effect through its rows.
    using ChannelCore::updateKnob;
    void updateKnob (int knob) override
    {
        static_assert (ChainKnobs::coverEveryKnob<typename Derived::Knob> (Derived::knobRows()),
                       "every knob needs a row");
        for (const auto& row : Derived::knobRows())
            if (row.spec.target == knob)
            {
                if (row.design != nullptr)
                    row.design (self());
                else
                    row.setter (self(), this->getKnob (knob));
            }
    }

    // At the start of every block: the knob stages start gliding to a design
    // asked for since the last block (made here).
    void startCoefficientRamps() { this->startGlides(); }

protected:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

    template <class Knob>
    float knob (Knob k) const noexcept
    {
        return this->getKnob (knobNumber (k));
    }

    // A rebuild: every stored knob to its stage, no ramps started.
    void applyKnobs()
    {
        constexpr auto rows = Derived::knobRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            bool seen = false;
            for (std::size_t j = 0; j < i && ! seen; ++j)
                seen = rows[j].setter == rows[i].setter;
            if (! seen)
                rows[i].setter (self(), this->getKnob (rows[i].spec.target));
        }
    }

private:
    // A core's stages all run at the oversampled rate; its requested
    // exponent is the one stored for it (ChannelCore::setOversampling).
    auto filterStages() noexcept { return self().stages(); }
    void takeRequest() { this->takeOversamplingRequest(); }
    void applyStoredKnobs() { self().applyKnobs(); }
};

template <class Derived>
class ChannelCoreLoop : public ChannelCoreFrame<Derived>
{
public:
    // The class the loop runs, named through a final core for the build-once
    // declarations below.
    using LoopedCore = Derived;

    void processMono (float* samples, int numSamples) override;
    void processStereo (float* left, float* right, int numSamples) override;

protected:
    // How the loop calls the step for a host sample's sub-samples
    // (OversamplingLoop::SubSamples): written out for each, which is fastest
    // for a small core; a chain whose step is a whole amp takes `looped`.
    static constexpr auto subSampleCalls = OversamplingLoop::SubSamples::unrolled;

    // What a chain does to the host-rate block before the loop (nothing here).
    template <int N>
    void beginBlock (BlockLanes<N>) noexcept
    {
    }

private:
    template <int N>
    void process (BlockLanes<N> block) noexcept;
};

// The block loops are defined out of the class, so that they are not inline:
// each core's loops are compiled once, in a source the build writes for it
// from its family's core list (FDEK_CHANNEL_CORE_INSTANTIATE), and every
// other file that uses a core declares them there (FDEK_CHANNEL_CORE_EXTERN)
// and links to them. Each is
// the whole circuit, flattened; compiled again in every engine, module and
// test file that builds a core, it cost minutes of build time.
template <class Derived>
void ChannelCoreLoop<Derived>::processMono (float* samples, int numSamples)
{
    process (BlockLanes<1>::of (samples, nullptr, numSamples));
}

template <class Derived>
void ChannelCoreLoop<Derived>::processStereo (float* left, float* right, int numSamples)
{
    process (BlockLanes<2>::of (left, right, numSamples));
}

// Flattened: the whole step inlined into the sample loop. Left to its
// inlining budget, the compiler kept stages and curve lookups out of line,
// each call putting the sample and the stage's memory through the stack on
// the sample's dependency chain.
template <class Derived>
template <int N>
[[gnu::flatten]] void ChannelCoreLoop<Derived>::process (BlockLanes<N> block) noexcept
{
    this->startCoefficientRamps();
    this->self().beginBlock (block);
    this->template runOversampled<Derived::subSampleCalls> (block,
                                                            [this] (auto x) noexcept { this->self().step (x); });
}

// Takes a final core class (its LoopedCore is the loop's own argument).
#define FDEK_CHANNEL_CORE_EXTERN(Core) extern template class ChannelCoreLoop<Core::LoopedCore>;
#define FDEK_CHANNEL_CORE_INSTANTIATE(Core) template class ChannelCoreLoop<Core::LoopedCore>;

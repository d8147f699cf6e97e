#pragma once

// The frame of a pedal whose whole circuit runs oversampled as one object
// (the bass preamps): the circuit names its members once and writes its
// per-sample chain once over its lanes; the frame does the rest.
//
// The circuit (Derived) gives
//   auto filters() noexcept      every member that runs at the oversampled
//                                rate (filter stages, one-poles, op-amp
//                                blocks), as a StageList
//   auto readers() noexcept      its table readers, which keep the host rate
//                                and take the exponent instead
//   auto knobStages() noexcept   the stages whose knobs glide (their design
//                                hand-over runs at each block start)
//   static constexpr auto knobRows() noexcept
//                                its knobs as rows (DriveKnobs,
//                                CircuitStage.h), in the order of its knob
//                                numbers, each with the stages it turns
//   void configure() noexcept    fixed settings to apply before each update
//                                (cutoffs), may be empty
//   template <int N> void chain (Lanes<N> x) noexcept
//                                one sub-sample through the circuit
// and sets `loaded` in its constructor (its tables read and usable).
//
// The lifecycle is the oversampled chain's (Dsp/Blocks/OversampledChain.h),
// its filter and reader groups these filters() and readers(), its glides the
// knob stages' hand-over; this frame adds the calls the drive frame makes of
// a table stage (DriveEngine.h): prepareOversampling (a restart) and
// updateOversampling (a rebuild), both of which cap the stored exponent by
// the rate, hand the oversampled rate to the filters and the exponent to the
// readers, load the interpolation and decimation filters, clear every state
// and redesign; and warmUp, the circuit run on silence (WarmUpGate.h).
// Knobs glide over the band's length counted in oversampled samples.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversampledChain.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Drives/Frame/WarmUpGate.h"
#include "Dsp/Base/ParameterRow.h"

#include <cstddef>

template <class Derived>
class OversampledCircuit : public OversampledChain<OversampledCircuit<Derived>>
{
    using Frame = OversampledChain<OversampledCircuit<Derived>>;
    friend Frame;

public:
    bool isLoaded() const noexcept { return loaded; }

    // A knob by its number, through its row: designed at the next block,
    // then glides. On the thread that holds the circuit (CircuitStage.h).
    void setKnob (int knob, float value) noexcept
    {
        constexpr auto rows = Derived::knobRows();
        if (knob >= 0 && knob < (int) rows.size())
            rows[(std::size_t) knob].setter (self(), value);
    }

    // The circuit's fixed settings before every design.
    void update() override
    {
        self().configure();
        this->updateStages();
    }

    void updateOversampling() { this->prepareFilters(); }
    void prepareOversampling() { this->restart(); }

    void warmUp (int numSamples) noexcept { WarmUpGate::runOnSilence (*this, numSamples); }

    void processMono (float* samples, int numSamples) override;
    void processStereo (float* left, float* right, int numSamples) override;

protected:
    OversampledCircuit() { this->name = "FxModuleBase"; }

    bool loaded = false;

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

    auto filterStages() noexcept { return self().filters(); }
    auto readerStages() noexcept { return self().readers(); }

    // The knob stages' design hand-over, at each block start.
    void startGlides() noexcept
    {
        StageList::forEach (self().knobStages(), [] (auto& s) { s.beginBlock(); });
    }
};

// The block loops are defined out of the class, so that they are not inline:
// each circuit's loops are compiled once, in its own library file
// (FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE), and every other file that builds
// the circuit declares them there (FDEK_OVERSAMPLED_CIRCUIT_EXTERN).
template <class Derived>
void OversampledCircuit<Derived>::processMono (float* samples, int numSamples)
{
    startGlides();
    this->template runOversampled<OversamplingLoop::SubSamples::unrolled> (
        BlockLanes<1>::of (samples, nullptr, numSamples), [this] (auto x) noexcept { self().chain (x); });
}

template <class Derived>
void OversampledCircuit<Derived>::processStereo (float* left, float* right, int numSamples)
{
    startGlides();
    this->template runOversampled<OversamplingLoop::SubSamples::unrolled> (
        BlockLanes<2>::of (left, right, numSamples), [this] (auto x) noexcept { self().chain (x); });
}

namespace OversampledCircuits
{
    struct KnobKey
    {
        const char* key;
        int number;
    };

    // True when a circuit's knob rows stand in the order of its knob numbers.
    template <class Rows, std::size_t N>
    constexpr bool rowsInKnobOrder (const Rows& rows, const KnobKey (&keys)[N]) noexcept
    {
        if (rows.size() != N)
            return false;
        for (const auto& k : keys)
            if (ParameterRows::indexOf (rows, k.key) != k.number)
                return false;
        return true;
    }
}

#define FDEK_OVERSAMPLED_CIRCUIT_EXTERN(Circuit) extern template class OversampledCircuit<Circuit>;
#define FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE(Circuit) template class OversampledCircuit<Circuit>;

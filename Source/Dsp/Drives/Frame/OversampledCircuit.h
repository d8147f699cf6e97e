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
// Lifecycle as the drive frame uses a table stage (DriveEngine.h):
// setOversampling stores the exponent; prepareOversampling / updateOversampling
// cap it by the rate, hand the oversampled rate to the filters and the exponent
// to the readers, load the interpolation and decimation filters, clear every
// state and redesign; warmUp runs the circuit on silence (WarmUpGate.h).
// Knobs glide over the band's length counted in oversampled samples.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Drives/Frame/WarmUpGate.h"
#include "Dsp/Base/DspBase.h"
#include "Dsp/Base/ParameterRow.h"

#include <cstddef>

template <class Derived>
class OversampledCircuit : public FxModuleBase
    , public OversamplingBase2
{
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

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        StageList::setSampleRate (self().filters(), rate);
        StageList::setSampleRate (self().readers(), rate);
        setBaseSampleRate (rate);
    }

    void clearState() override
    {
        StageList::clearState (self().filters());
        StageList::clearState (self().readers());
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        StageList::initialise (self().filters());
        StageList::initialise (self().readers());
        OversamplingBase2::initialise();
    }

    void reset() override
    {
        clearState();
        initialise();
    }

    void update() override
    {
        self().configure();
        StageList::update (self().filters());
        StageList::update (self().readers());
    }

    void prepareFilters() override
    {
        updateRate();
        StageList::setSampleRate (self().filters(), getOversampledRate());
        const int exponent = getRequestedExponent();
        StageList::forEach (self().readers(), [exponent] (auto& r) { r.setOversampling (exponent); });
        OversamplingBase2::prepareFilters();
        clearState();
        update();
    }

    void updateOversampling() { prepareFilters(); }
    void prepareOversampling()
    {
        initialise();
        prepareFilters();
    }

    void warmUp (int numSamples) noexcept { WarmUpGate::runOnSilence (*this, numSamples); }

    void processMono (float* samples, int numSamples) override;
    void processStereo (float* left, float* right, int numSamples) override;

protected:
    OversampledCircuit() { name = "FxModuleBase"; }

    void beginBlock() noexcept
    {
        StageList::forEach (self().knobStages(), [] (auto& s) { s.beginBlock(); });
    }

    bool loaded = false;

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};

// The block loops are defined out of the class, so that they are not inline:
// each circuit's loops are compiled once, in its family's library file
// (FDEK_OVERSAMPLED_CIRCUIT_INSTANTIATE), and every other file that builds
// the circuit declares them there (FDEK_OVERSAMPLED_CIRCUIT_EXTERN).
template <class Derived>
void OversampledCircuit<Derived>::processMono (float* samples, int numSamples)
{
    beginBlock();
    processOversampledMono (samples, numSamples, [this] (double& s) noexcept { self().chain (Lanes<1>::of (s)); });
}

template <class Derived>
void OversampledCircuit<Derived>::processStereo (float* left, float* right, int numSamples)
{
    beginBlock();
    processOversampledStereo (left, right, numSamples,
                              [this] (double& l, double& r) noexcept { self().chain (Lanes<2>::of (l, r)); });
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

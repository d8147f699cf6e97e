#pragma once

// The lifecycle every oversampled chain shares (the amps' channel cores and
// tube-table chains, the bass preamps' whole circuits), written once over the
// stage groups the chain names:
//
//   filterStages()   the members that run at the oversampled rate from the
//                    next prepareFilters on (networks, one-poles, op-amp
//                    blocks, smoothed knob stages)
//   readerStages()   the table readers: they keep the host rate and take the
//                    oversampling exponent instead (a 2-D reader picks its
//                    weight column by it); none unless the chain names them
//   startGlides()    at the start of every block: the knob stages start
//                    gliding to a design asked for since the last block (by
//                    default the coefficient ramps of the filter stages)
//
// and the steps of the rebuild that differ between families:
//
//   takeRequest()      the requested exponent taken and capped by the host
//                      rate (by default the one stored by setOversampling)
//   applyStoredKnobs() the stored knob positions handed to their stages
//                      again before the rates change (none by default)
//
// setSampleRate hands the host rate to both groups; prepareFilters (out of
// the audio path) takes the request, re-applies the knobs, gives the filters
// the oversampled rate and the readers the exponent, loads the interpolation
// and decimation filters for the factor, clears every memory and designs
// everything (update: both groups; a family that designs more overrides it
// around updateStages). restart does initialise first, so the knob stages
// take their designs at once instead of gliding to them.
//
// runOversampled is the block's road: each host sample becomes f sub-samples
// (f x, then f - 1 zeros) that are interpolated, run through the chain's step
// over lanes (Lanes<1> mono, Lanes<2> stereo) and decimated; the first one's
// result is the output. What a family does around it (a soft start, the
// glides, a make-up gain) stays with the family.
//
// The family is the class that derives from this one (CRTP); it names its
// groups and hooks for the frame (which may reach them as a friend), so the
// chains written on a family keep the names that family gives them.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Blocks/StageList.h"
#include "Dsp/Base/DspBase.h"

#include <tuple>

// A module with the oversampling mix-in beside it (the base of chains that
// are not channel cores).
class OversampledModule : public FxModuleBase
    , public OversamplingBase2
{
public:
    // DspBase and OversamplingBase2 both declare these; one override serves both.
    void reset() override
    {
        clearState();
        initialise();
    }
    void clearState() override { OversamplingBase2::clearState(); }
    void initialise() override { OversamplingBase2::initialise(); }
};

template <class Family, class Base = OversampledModule>
class OversampledChain : public Base
{
public:
    // The host rate goes to the stages now; the filters run at the
    // oversampled rate from the next prepareFilters on.
    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        StageList::setSampleRate (family().filterStages(), rate);
        StageList::setSampleRate (family().readerStages(), rate);
        this->setBaseSampleRate (rate);
    }

    void clearState() override
    {
        StageList::clearState (family().filterStages());
        StageList::clearState (family().readerStages());
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        StageList::initialise (family().filterStages());
        StageList::initialise (family().readerStages());
        OversamplingBase2::initialise();
    }

    void update() override { updateStages(); }

    void prepareFilters() override
    {
        family().takeRequest();
        family().applyStoredKnobs();
        StageList::setSampleRate (family().filterStages(), this->getOversampledRate());
        const int exponent = this->getRequestedExponent();
        StageList::forEach (family().readerStages(), [exponent] (auto& reader) { reader.setOversampling (exponent); });
        OversamplingBase2::prepareFilters();
        this->clearState();
        this->update();
    }

    void restart()
    {
        this->initialise();
        this->prepareFilters();
    }

protected:
    void updateStages()
    {
        StageList::update (family().filterStages());
        StageList::update (family().readerStages());
    }

    // The defaults of the groups and hooks a family may leave out.
    std::tuple<> readerStages() noexcept { return {}; }
    void startGlides() { StageList::startCoefficientRamps (family().filterStages()); }
    void takeRequest() { this->updateRate(); }
    void applyStoredKnobs() noexcept { }

    // The block in place: step (Lanes<N>) is called once per sub-sample, in
    // order, at the oversampled rate; `calls` says how (written out per
    // sub-sample or looped, OversamplingLoop::SubSamples). Inline, so that it
    // flattens into the family's block loop with the step.
    template <OversamplingLoop::SubSamples calls, int N, class Step>
    void runOversampled (BlockLanes<N> block, Step&& step) noexcept
    {
        if constexpr (N == 1)
        {
            this->template processOversampledMono<calls> (block[0], block.numSamples, [&step] (double& sample) noexcept {
                step (Lanes<1>::of (sample));
            });
        }
        else
        {
            this->template processOversampledStereo<calls> (block[0], block[1], block.numSamples,
                                                            [&step] (double& left, double& right) noexcept {
                                                                step (Lanes<2>::of (left, right));
                                                            });
        }
    }

private:
    Family& family() noexcept { return static_cast<Family&> (*this); }
};

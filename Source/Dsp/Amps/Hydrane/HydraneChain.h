#pragma once

// The Hydrane bass amps' whole-amp chains: one per amp, the complete signal
// path run over whole blocks at 1, 2, 4 or 8 times the host rate:
//
//   compressor -> pre-amp -> contour -> low/high -> mid-low -> mid-high ->
//   boosts -> power amp
//
//                 pre-amp                       contour / low/high   power amp
//   Valve (1)     HydranePreAmp1                Contour1 / LowHigh1  PowerAmp2
//   Fet (2)       HydranePreAmp2                Contour2 / LowHigh2  PowerAmp1
//   Drive (3)     HydranePreAmp41 + PreAmp4     Contour3 / LowHigh3  PowerAmp1
//
// (HydraneCompressor6, HydraneMidLow, HydraneMidHigh and HydraneLowHighBoost3
// in all three; HydraneStages.h.) A block is zero-stuffed into a float
// buffer of factor x its length and interpolated, each member then runs over
// the whole oversampled buffer in turn (the equaliser stages through their
// block forms; the stage list is the chain, walked over mono or stereo
// block lanes), and the buffer is decimated back. At the start of every block
// the knob stages begin their coefficient ramps (a design asked for since the
// last block is made there).
//
// Knobs (HydraneKnob, the ChannelCore numbers) are stored atomically by
// setKnob on any thread; updateKnob (audio thread, between blocks) hands a
// knob to its member by the chain's knob rows (ChainFrame.h): a network's new design (ramped from the next block
// start), the pre-amp gain ramp, the compressor's threshold glide or on/off
// crossfade, the output volume ramp. A stage whose two knobs share one
// design takes both stored values. The compressor switch is on above 0.5 and
// acts only when that changes (switching it on restarts its detectors).
// prepareFilters (chain out of the audio path) takes the requested
// oversampling exponent (capped by the base rate), re-applies every knob,
// sets every member to the oversampled rate, redesigns the oversampling
// filters, clears all signal state and runs update().

#include "Dsp/Amps/Frame/ChainFrame.h"
#include "Dsp/Amps/Hydrane/HydraneStages.h"

#include <algorithm>
#include <vector>

// The knobs of the Hydrane chains (ChannelCore numbers, their parameter order).
enum class HydraneKnob
{
    gain,
    compressorOn,
    compressor,
    contour,
    lowBoostOn,
    low,
    midLowFreq,
    midLow,
    midHighFreq,
    midHigh,
    highBoostOn,
    high,
    outputVolume,
    count
};

// The pre-amp section of each chain, behind one interface: the "Gain" knob
// and its update; its pre-amps, in chain order, as its stage list.
namespace HydranePreAmpSections
{
    struct Valve
    {
        HydranePreAmp1 preAmp;

        void setGain (float g) noexcept { preAmp.setGain (g); }
        void updateGainStage() noexcept { preAmp.startGainRamp(); }
        auto stages() noexcept { return std::tie (preAmp); }
    };

    struct Fet
    {
        HydranePreAmp2 preAmp;

        void setGain (float g) noexcept { preAmp.setGain (g); }
        void updateGainStage() noexcept { preAmp.updateGainStage(); }
        auto stages() noexcept { return std::tie (preAmp); }
    };

    struct Drive
    {
        HydranePreAmp41 first;
        HydranePreAmp4 second;

        void setGain (float g) noexcept { second.setGain (g); }
        void updateGainStage() noexcept { second.updateGainStage(); }
        auto stages() noexcept { return std::tie (first, second); }
    };
}

namespace HydraneChainConfigs
{
    struct Valve
    {
        static constexpr const char* name = "Hydrane Amp 1";
        using PreAmp = HydranePreAmpSections::Valve;
        using Contour = HydraneContour1;
        using LowHigh = HydraneLowHigh1;
        using PowerAmp = HydranePowerAmp2;
    };
    struct Fet
    {
        static constexpr const char* name = "Hydrane Amp 2";
        using PreAmp = HydranePreAmpSections::Fet;
        using Contour = HydraneContour2;
        using LowHigh = HydraneLowHigh2;
        using PowerAmp = HydranePowerAmp1;
    };
    struct Drive
    {
        static constexpr const char* name = "Hydrane Amp 3";
        using PreAmp = HydranePreAmpSections::Drive;
        using Contour = HydraneContour3;
        using LowHigh = HydraneLowHigh3;
        using PowerAmp = HydranePowerAmp1;
    };
}

template <class Config>
class HydraneChain : public ChannelCoreFrame<HydraneChain<Config>>
{
    friend ChannelCoreFrame<HydraneChain<Config>>;

public:
    static constexpr int maxFactor = 8;

    HydraneChain()
    {
        this->name = Config::name;
        setMaxBlockSize (512);
        HydraneChain::clearState();
        HydraneChain::initialise();
        compressor.restartFade();
    }

    using Knob = HydraneKnob;

    // What each knob drives. A stage whose two knobs share one design takes
    // both stored values.
    static constexpr auto knobRows()
    {
        using C = HydraneChain;
        return std::array {
            knobRow<C, &C::applyGain, &C::updateGain> (Knob::gain),
            knobRow<C, &C::applyCompressorSwitch, &C::updateCompressorSwitch> (Knob::compressorOn),
            knobRow<C, &C::applyCompressor, &C::updateCompressor> (Knob::compressor),
            knobRow<C, &C::applyContour> (Knob::contour),
            knobRow<C, &C::applyBoosts> (Knob::lowBoostOn),
            knobRow<C, &C::applyLowHigh> (Knob::low),
            knobRow<C, &C::applyMidLow> (Knob::midLowFreq),
            knobRow<C, &C::applyMidLow> (Knob::midLow),
            knobRow<C, &C::applyMidHigh> (Knob::midHighFreq),
            knobRow<C, &C::applyMidHigh> (Knob::midHigh),
            knobRow<C, &C::applyBoosts> (Knob::highBoostOn),
            knobRow<C, &C::applyLowHigh> (Knob::high),
            knobRow<C, &C::applyOutputVolume, &C::updateOutputVolume> (Knob::outputVolume),
        };
    }

    void setMaxBlockSize (int numSamples) override
    {
        const size_t length = (size_t) std::max (1, numSamples) * maxFactor;
        if (length > upLeft.size())
        {
            upLeft.assign (length, 0.0f);
            upRight.assign (length, 0.0f);
        }
    }

    void reset() override
    {
        this->clearState();
        this->initialise();
        compressor.restartFade();
    }

    void processMono (float* samples, int numSamples) override
    {
        process (BlockLanes<1>::of (samples, nullptr, numSamples));
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        process (BlockLanes<2>::of (left, right, numSamples));
    }

    // For tests and tools.
    const HydraneCompressor6& getCompressor() const noexcept { return compressor; }
    const typename Config::PreAmp& getPreAmp() const noexcept { return preAmp; }
    const typename Config::Contour& getContour() const noexcept { return contour; }
    const typename Config::LowHigh& getLowHigh() const noexcept { return lowHigh; }
    const HydraneMidLow& getMidLow() const noexcept { return midLow; }
    const HydraneMidHigh& getMidHigh() const noexcept { return midHigh; }
    const HydraneLowHighBoost3& getBoost() const noexcept { return boost; }
    const typename Config::PowerAmp& getPowerAmp() const noexcept { return powerAmp; }
    int getMaxBlockSize() const noexcept { return (int) (upLeft.size() / maxFactor); }

private:
    // The stages in chain order: the list is also the chain.
    auto stages() noexcept
    {
        return std::tie (compressor, preAmp, contour, lowHigh, midLow, midHigh, boost, powerAmp);
    }

    void applyGain() { preAmp.setGain (this->knob (Knob::gain)); }

    void updateGain()
    {
        applyGain();
        preAmp.updateGainStage();
    }

    void applyCompressorSwitch()
    {
        const float v = this->knob (Knob::compressorOn);
        compressor.setOn (v);
        compressorSwitchApplied = v > 0.5f;
    }

    // While playing the switch acts only when it changes (switching on
    // restarts the detectors).
    void updateCompressorSwitch()
    {
        const float v = this->knob (Knob::compressorOn);
        const bool on = v > 0.5f;
        if (on == compressorSwitchApplied)
            return;
        compressorSwitchApplied = on;
        compressor.setOn (v);
        compressor.applyPendingChanges();
    }

    void applyCompressor()
    {
        compressor.setAmount (HydraneCompressor6::thresholdForKnob (this->knob (Knob::compressor)));
    }

    void updateCompressor()
    {
        applyCompressor();
        compressor.startThresholdRamp();
    }

    void applyContour() { contour.setContour (this->knob (Knob::contour)); }

    void applyBoosts()
    {
        boost.setLowBoost (this->knob (Knob::lowBoostOn));
        boost.setHighBoost (this->knob (Knob::highBoostOn));
    }

    void applyLowHigh()
    {
        lowHigh.setLow (this->knob (Knob::low));
        lowHigh.setHigh (this->knob (Knob::high));
    }

    void applyMidLow()
    {
        midLow.setMidLowFreq (this->knob (Knob::midLowFreq));
        midLow.setMidLow (this->knob (Knob::midLow));
    }

    void applyMidHigh()
    {
        midHigh.setMidHighFreq (this->knob (Knob::midHighFreq));
        midHigh.setMidHigh (this->knob (Knob::midHigh));
    }

    void applyOutputVolume() { powerAmp.setOutputVolume (this->knob (Knob::outputVolume)); }

    void updateOutputVolume()
    {
        applyOutputVolume();
        powerAmp.update();
    }

    // The stages once over a block (at the oversampled rate), in chain order.
    template <int N>
    void processChain (BlockLanes<N> x) noexcept
    {
        StageList::forEach (stages(), [&x] (auto& stage) { x.through (stage); });
    }

    template <int N>
    void process (BlockLanes<N> block) noexcept
    {
        this->startCoefficientRamps();
        const int factor = this->getOversamplingFactor();
        if (factor == 1)
        {
            processChain (block);
            return;
        }

        // Pieces that fit the buffers (the engine never hands over more).
        const int piece = (int) (upLeft.size() / (size_t) factor);
        const auto up = BlockLanes<N>::of (upLeft.data(), upRight.data(), 0);
        for (int done = 0; done < block.numSamples;)
        {
            const int n = std::min (piece, block.numSamples - done);
            const auto in = block.offset (done, n);
            this->interpolateBlock (in[0], in.rightOrNull(), n, up[0], up.rightOrNull());
            processChain (up.offset (0, n * factor));
            this->decimateBlock (up[0], up.rightOrNull(), n, in[0], in.rightOrNull());
            done += n;
        }
    }

    HydraneCompressor6 compressor;
    typename Config::PreAmp preAmp;
    typename Config::Contour contour;
    typename Config::LowHigh lowHigh;
    HydraneMidLow midLow;
    HydraneMidHigh midHigh;
    HydraneLowHighBoost3 boost;
    typename Config::PowerAmp powerAmp;
    bool compressorSwitchApplied = false;
    std::vector<float> upLeft, upRight;
};

class HydraneAmp1V2 final : public HydraneChain<HydraneChainConfigs::Valve>
{ };
class HydraneAmp2V2 final : public HydraneChain<HydraneChainConfigs::Fet>
{ };
class HydraneAmp3V2 final : public HydraneChain<HydraneChainConfigs::Drive>
{ };

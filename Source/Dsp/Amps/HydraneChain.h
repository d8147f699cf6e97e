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
// in all three; Stages/HydraneStages.h.) A block is zero-stuffed into a float
// buffer of factor x its length and interpolated, each member then runs over
// the whole oversampled buffer in turn (the equaliser stages through their
// block forms), and the buffer is decimated back. At the start of every block
// the knob stages begin their coefficient ramps (a design asked for since the
// last block is made there).
//
// Knobs (HydraneKnob, the ChannelCore numbers) are stored atomically by
// setKnob on any thread; updateKnob (audio thread, between blocks) hands a
// knob to its member: a network's new design (ramped from the next block
// start), the pre-amp gain ramp, the compressor's threshold glide or on/off
// crossfade, the output volume ramp. A stage whose two knobs share one
// design takes both stored values. The compressor switch is on above 0.5 and
// acts only when that changes (switching it on restarts its detectors).
// prepareFilters (chain out of the audio path) takes the requested
// oversampling exponent (capped by the base rate), re-applies every knob,
// sets every member to the oversampled rate, redesigns the oversampling
// filters, clears all signal state and runs update().

#include "Dsp/Amps/ChannelCore.h"
#include "Dsp/Amps/Stages/HydraneStages.h"

#include <algorithm>
#include <vector>

// The knob numbers of the Hydrane chains (their parameter order).
enum HydraneKnob
{
    hydraneGainKnob = 0,
    hydraneCompressorOnKnob,
    hydraneCompressorKnob,
    hydraneContourKnob,
    hydraneLowBoostOnKnob,
    hydraneLowKnob,
    hydraneMidLowFreqKnob,
    hydraneMidLowKnob,
    hydraneMidHighFreqKnob,
    hydraneMidHighKnob,
    hydraneHighBoostOnKnob,
    hydraneHighKnob,
    hydraneOutputVolumeKnob,
    numHydraneKnobs
};

// The pre-amp section of each chain, behind one interface: the "Gain" knob,
// its update, the per-block ramp start and the chain-update steps.
namespace HydranePreAmpSections
{
    struct Valve
    {
        HydranePreAmp1 preAmp;

        void setGain (float g) noexcept { preAmp.setGain (g); }
        void updateGainStage() noexcept { preAmp.startGainRamp(); }
        void startRamps() noexcept {}
        void update() { preAmp.startGainRamp(); }
        void setSampleRate (float rate) { preAmp.setSampleRate (rate); }
        void clearState() { preAmp.clearState(); }
        void initialise() { preAmp.initialise(); }
        void processMono (float* x, int n) { preAmp.processMono (x, n); }
        void processStereo (float* l, float* r, int n) { preAmp.processStereo (l, r, n); }
    };

    struct Fet
    {
        HydranePreAmp2 preAmp;

        void setGain (float g) noexcept { preAmp.setGain (g); }
        void updateGainStage() noexcept { preAmp.updateGainStage(); }
        void startRamps() { preAmp.startRamps(); }
        void update() { preAmp.update(); } // the fixed output network, then the gain network
        void setSampleRate (float rate) { preAmp.setSampleRate (rate); }
        void clearState() { preAmp.clearState(); }
        void initialise() { preAmp.initialise(); }
        void processMono (float* x, int n) { preAmp.processMono (x, n); }
        void processStereo (float* l, float* r, int n) { preAmp.processStereo (l, r, n); }
    };

    struct Drive
    {
        HydranePreAmp41 first;
        HydranePreAmp4 second;

        void setGain (float g) noexcept { second.setGain (g); }
        void updateGainStage() noexcept { second.updateGainStage(); }
        void startRamps() { second.startRamps(); }
        void update()
        {
            first.update();
            second.update();
        }
        void setSampleRate (float rate)
        {
            first.setSampleRate (rate);
            second.setSampleRate (rate);
        }
        void clearState()
        {
            first.clearState();
            second.clearState();
        }
        void initialise()
        {
            first.initialise();
            second.initialise();
        }
        void processMono (float* x, int n)
        {
            first.processMono (x, n);
            second.processMono (x, n);
        }
        void processStereo (float* l, float* r, int n)
        {
            first.processStereo (l, r, n);
            second.processStereo (l, r, n);
        }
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
class HydraneChain : public ChannelCore
{
public:
    static constexpr int maxFactor = 8;

    HydraneChain()
    {
        name = Config::name;
        setMaxBlockSize (512);
        HydraneChain::clearState();
        HydraneChain::initialise();
        compressor.restartFade();
    }

    // Knob setters (any thread): stored for the next update.
    void setGain (float v) noexcept { setKnob (hydraneGainKnob, v); }
    void setCompressorOn (float v) noexcept { setKnob (hydraneCompressorOnKnob, v); }
    void setCompressor (float v) noexcept { setKnob (hydraneCompressorKnob, v); }
    void setContour (float v) noexcept { setKnob (hydraneContourKnob, v); }
    void setLowBoostOn (float v) noexcept { setKnob (hydraneLowBoostOnKnob, v); }
    void setLow (float v) noexcept { setKnob (hydraneLowKnob, v); }
    void setMidLowFreq (float v) noexcept { setKnob (hydraneMidLowFreqKnob, v); }
    void setMidLow (float v) noexcept { setKnob (hydraneMidLowKnob, v); }
    void setMidHighFreq (float v) noexcept { setKnob (hydraneMidHighFreqKnob, v); }
    void setMidHigh (float v) noexcept { setKnob (hydraneMidHighKnob, v); }
    void setHighBoostOn (float v) noexcept { setKnob (hydraneHighBoostOnKnob, v); }
    void setHigh (float v) noexcept { setKnob (hydraneHighKnob, v); }
    void setOutputVolume (float v) noexcept { setKnob (hydraneOutputVolumeKnob, v); }

    // Stage updates (audio thread between blocks, or out of the audio path).
    void updateGainStage()
    {
        preAmp.setGain (getKnob (hydraneGainKnob));
        preAmp.updateGainStage();
    }
    void updateCompressorOn()
    {
        const float v = getKnob (hydraneCompressorOnKnob);
        const bool on = v > 0.5f;
        if (on == compressorSwitchApplied)
            return;
        compressorSwitchApplied = on;
        compressor.setOn (v);
        compressor.applyPendingChanges();
    }
    void updateCompressor()
    {
        compressor.setAmount (HydraneCompressor6::thresholdForKnob (getKnob (hydraneCompressorKnob)));
        compressor.startThresholdRamp();
    }
    void updateContourStage() { contour.setContour (getKnob (hydraneContourKnob)); }
    void updateBoostStage()
    {
        boost.setLowBoost (getKnob (hydraneLowBoostOnKnob));
        boost.setHighBoost (getKnob (hydraneHighBoostOnKnob));
    }
    void updateLowHighStage()
    {
        lowHigh.setLow (getKnob (hydraneLowKnob));
        lowHigh.setHigh (getKnob (hydraneHighKnob));
    }
    void updateMidLowStage()
    {
        midLow.setMidLowFreq (getKnob (hydraneMidLowFreqKnob));
        midLow.setMidLow (getKnob (hydraneMidLowKnob));
    }
    void updateMidHighStage()
    {
        midHigh.setMidHighFreq (getKnob (hydraneMidHighFreqKnob));
        midHigh.setMidHigh (getKnob (hydraneMidHighKnob));
    }
    void updatePowerAmpStage()
    {
        powerAmp.setOutputVolume (getKnob (hydraneOutputVolumeKnob));
        powerAmp.update();
    }

    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case hydraneGainKnob: updateGainStage(); break;
            case hydraneCompressorOnKnob: updateCompressorOn(); break;
            case hydraneCompressorKnob: updateCompressor(); break;
            case hydraneContourKnob: updateContourStage(); break;
            case hydraneLowBoostOnKnob:
            case hydraneHighBoostOnKnob: updateBoostStage(); break;
            case hydraneLowKnob:
            case hydraneHighKnob: updateLowHighStage(); break;
            case hydraneMidLowFreqKnob:
            case hydraneMidLowKnob: updateMidLowStage(); break;
            case hydraneMidHighFreqKnob:
            case hydraneMidHighKnob: updateMidHighStage(); break;
            case hydraneOutputVolumeKnob: updatePowerAmpStage(); break;
            default: break;
        }
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        setMemberRates (rate);
        setBaseSampleRate (rate);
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
        clearState();
        initialise();
        compressor.restartFade();
    }

    void clearState() override
    {
        compressor.clearState();
        preAmp.clearState();
        contour.clearState();
        lowHigh.clearState();
        midLow.clearState();
        midHigh.clearState();
        boost.clearState();
        powerAmp.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        compressor.initialise();
        preAmp.initialise();
        contour.initialise();
        lowHigh.initialise();
        midLow.initialise();
        midHigh.initialise();
        boost.initialise();
        powerAmp.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        preAmp.update();
        compressor.applyPendingChanges();
        compressor.startThresholdRamp();
        contour.update();
        lowHigh.update();
        midLow.update();
        midHigh.update();
        boost.update();
        powerAmp.update();
    }

    void prepareFilters() override
    {
        takeOversamplingRequest();
        applyKnobs();
        setMemberRates (getOversampledRate());
        OversamplingBase2::prepareFilters();
        clearState();
        update();
    }

    void startCoefficientRamps()
    {
        preAmp.startRamps();
        contour.startCoefficientRamp();
        lowHigh.startCoefficientRamp();
        midLow.startCoefficientRamp();
        midHigh.startCoefficientRamp();
        boost.startCoefficientRamp();
    }

    void processMono (float* samples, int numSamples) override { process (samples, nullptr, numSamples); }
    void processStereo (float* left, float* right, int numSamples) override { process (left, right, numSamples); }

    // The members once over a block at the oversampled rate, in chain order.
    void processChainMono (float* samples, int count)
    {
        compressor.processMono (samples, count);
        preAmp.processMono (samples, count);
        contour.processMonoBlock (samples, count);
        lowHigh.processMonoBlock (samples, count);
        midLow.processMonoBlock (samples, count);
        midHigh.processMonoBlock (samples, count);
        boost.processMonoBlock (samples, count);
        powerAmp.processMono (samples, count);
    }

    void processChainStereo (float* left, float* right, int count)
    {
        compressor.processStereo (left, right, count);
        preAmp.processStereo (left, right, count);
        contour.processStereoBlock (left, right, count);
        lowHigh.processStereoBlock (left, right, count);
        midLow.processStereoBlock (left, right, count);
        midHigh.processStereoBlock (left, right, count);
        boost.processStereoBlock (left, right, count);
        powerAmp.processStereo (left, right, count);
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
    void applyKnobs()
    {
        preAmp.setGain (getKnob (hydraneGainKnob));
        const float on = getKnob (hydraneCompressorOnKnob);
        compressor.setOn (on);
        compressorSwitchApplied = on > 0.5f;
        compressor.setAmount (HydraneCompressor6::thresholdForKnob (getKnob (hydraneCompressorKnob)));
        contour.setContour (getKnob (hydraneContourKnob));
        updateBoostStage();
        updateLowHighStage();
        updateMidLowStage();
        updateMidHighStage();
        powerAmp.setOutputVolume (getKnob (hydraneOutputVolumeKnob));
    }

    void setMemberRates (float rate)
    {
        compressor.setSampleRate (rate);
        preAmp.setSampleRate (rate);
        contour.setSampleRate (rate);
        lowHigh.setSampleRate (rate);
        midLow.setSampleRate (rate);
        midHigh.setSampleRate (rate);
        boost.setSampleRate (rate);
        powerAmp.setSampleRate (rate);
    }

    void process (float* left, float* right, int numSamples)
    {
        startCoefficientRamps();
        const int factor = getOversamplingFactor();
        if (factor == 1)
        {
            if (right != nullptr)
                processChainStereo (left, right, numSamples);
            else
                processChainMono (left, numSamples);
            return;
        }

        // Pieces that fit the buffers (the engine never hands over more).
        const int piece = (int) (upLeft.size() / (size_t) factor);
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (piece, numSamples - done);
            float* l = left + done;
            float* r = right != nullptr ? right + done : nullptr;
            interpolateBlock (l, r, n, upLeft.data(), r != nullptr ? upRight.data() : nullptr);
            if (r != nullptr)
                processChainStereo (upLeft.data(), upRight.data(), n * factor);
            else
                processChainMono (upLeft.data(), n * factor);
            decimateBlock (upLeft.data(), r != nullptr ? upRight.data() : nullptr, n, l, r);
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

class HydraneAmp1V2 final : public HydraneChain<HydraneChainConfigs::Valve> {};
class HydraneAmp2V2 final : public HydraneChain<HydraneChainConfigs::Fet> {};
class HydraneAmp3V2 final : public HydraneChain<HydraneChainConfigs::Drive> {};

#pragma once

// The power amps that close the Hydrane bass-amp chains: a saturating curve
// driven with negative feedback, per sample in double precision on float
// blocks at the chain's oversampled rate:
//
//   v = (x - 0.5 fb) k          k = 2.5 (PowerAmp1) or 2.2 (PowerAmp2)
//   y = curve (v)               HBPLUT1 (asymmetric) or HBPLUT2 (odd),
//                               held at its end values beyond +-256
//   fb = 100 Hz low-pass of y   (trapezoidal one-pole), used by the next sample
//   y  = 80 Hz high-pass of y   (the output coupling)
//   out = 2 y times the output volume, a linear gain ramp
//
// setOutputVolume only stores the target; update (or a new rate) starts a
// ramp to it over 1024/2048/4096/8192 samples by rate band; the first ramp
// after construction or initialise jumps. In stereo each channel has its own
// feedback and filter states and both take the same gain. PowerAmp1 closes
// the Fet and Drive chains, PowerAmp2 the Valve chain. Owners call every
// operation on the audio thread (or while the block is out of the audio path).

#include "Dsp/Blocks/CurveTables.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Base/DspBase.h"
#include "Dsp/Base/SmoothVolume.h"

#include <type_traits>

template <class Config>
class HydranePowerAmp final : public FxModuleBase
{
public:
    static constexpr float feedbackCutoff = 100.0f;
    static constexpr float outputCutoff = 80.0f;

    HydranePowerAmp()
    {
        name = Config::name;
        HydranePowerAmp::clearState();
        HydranePowerAmp::initialise();
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        feedbackFilter.setSampleRate (rate);
        outputFilter.setSampleRate (rate);
        updateFilters();
        volume.setSampleRate (rate);
        volume.startRamp();
    }

    void clearState() override
    {
        feedbackLeft = feedbackRight = 0.0;
        feedbackFilter.clearState();
        outputFilter.clearState();
    }

    void initialise() override
    {
        feedbackFilter.initialise();
        outputFilter.initialise();
        updateFilters();
        volume.resetRamp();
    }

    void update() override
    {
        updateFilters();
        volume.startRamp();
    }

    void setOutputVolume (float v) noexcept
    {
        outputVolume = v;
        volume.setTargetGain (v);
    }
    float getOutputVolume() const noexcept { return outputVolume; }
    void setParameter (int index, float value) noexcept
    {
        if (index == 0)
            setOutputVolume (value);
    }

    void processMono (float* samples, int numSamples) override { run<std::remove_pointer_t<decltype (samples)>> (samples, nullptr, numSamples); }
    void processStereo (float* l, float* r, int numSamples) override { run (l, r, numSamples); }
    void processMonoDouble (double* samples, int numSamples) { run<std::remove_pointer_t<decltype (samples)>> (samples, nullptr, numSamples); }
    void processStereoDouble (double* l, double* r, int numSamples) { run (l, r, numSamples); }

    const SmoothVolume& getVolume() const noexcept { return volume; }
    double getFeedback (int channel) const noexcept { return channel == 0 ? feedbackLeft : feedbackRight; }
    const CurveTable& getCurve() const noexcept { return curve; }

private:
    void updateFilters()
    {
        feedbackFilter.setCutoff (feedbackCutoff);
        outputFilter.setCutoff (outputCutoff);
        feedbackFilter.update();
        outputFilter.update();
    }

    template <typename Sample>
    void run (Sample* l, Sample* r, int numSamples) noexcept
    {
        constexpr double k = Config::drive;
        for (int i = 0; i < numSamples; ++i)
        {
            if (r == nullptr)
            {
                double y = curve.lookup (((double) l[i] - 0.5 * feedbackLeft) * k);
                feedbackLeft = y;
                feedbackFilter.processMono (feedbackLeft);
                outputFilter.processMono (y);
                volume.processSample (y);
                l[i] = (Sample) (2.0 * y);
            }
            else
            {
                double yl = curve.lookup (((double) l[i] - 0.5 * feedbackLeft) * k);
                double yr = curve.lookup (((double) r[i] - 0.5 * feedbackRight) * k);
                feedbackLeft = yl;
                feedbackRight = yr;
                feedbackFilter.processStereo (feedbackLeft, feedbackRight);
                outputFilter.processStereo (yl, yr);
                volume.processStereoSample (yl, yr);
                l[i] = (Sample) (2.0 * yl);
                r[i] = (Sample) (2.0 * yr);
            }
        }
    }

    typename Config::Curve curve;
    float outputVolume = 0.5f;
    double feedbackLeft = 0.0, feedbackRight = 0.0;
    OnePoleLowpass feedbackFilter;
    OnePoleHighpass outputFilter;
    SmoothVolume volume;
};

namespace HydranePowerAmpConfigs
{
    struct PowerAmp1
    {
        static constexpr const char* name = "Hydrane Power Amp 1";
        using Curve = HBPLUT1;
        static constexpr double drive = 2.5;
    };
    struct PowerAmp2
    {
        static constexpr const char* name = "Hydrane Power Amp 2";
        using Curve = HBPLUT2;
        static constexpr double drive = 2.2;
    };
}

using HydranePowerAmp1 = HydranePowerAmp<HydranePowerAmpConfigs::PowerAmp1>;
using HydranePowerAmp2 = HydranePowerAmp<HydranePowerAmpConfigs::PowerAmp2>;

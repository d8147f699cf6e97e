#pragma once

// The tremolos: a VCA whose gain an LFO swings between 1 - Depth and 1.
// The input passes a 33 Hz high-pass, the LFO value a 100 Hz smoother (which
// also rounds the square wave's edges), the result a 10 Hz high-pass and the
// Level ramp. With StereoOn the right channel takes 1 - m: the two sides
// pulse in opposition. One engine over the three wave shapes (sine bent by
// Shape, square of duty 0.15..0.85, triangle with its turning point at Shape).
// A Depth change moves along a ramp of the band's length instead of a step.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Effects/Frame/LevelRamp.h"
#include "Dsp/Effects/Modulation/ModulationEngine.h"
#include "Dsp/Effects/Modulation/ModulationKeys.h"

template <class Oscillator>
class TremoloEngine : public ModulationEngine
    , public ModulationKeys<TremoloEngine<Oscillator>>
{
    // What the engine's own rows drive at block start: the LFO's shape, the
    // depth's glide.
    void updateShape() noexcept { oscillator.setShape (getParameter (shape)); }
    void startDepthGlide() noexcept
    {
        depthRamp.target = getParameter (TremoloEngine::depth);
        depthRamp.restart();
    }

    using Rows = ModulationEngine::Rows<TremoloEngine>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::stereoOn(),
        Rows::rate (0.5f),
        Rows::rateSync (0.5f),
        Rows::template design<&TremoloEngine::updateShape> (Rows::knob ("Shape", "SHAPE")),
        Rows::template design<&TremoloEngine::startDepthGlide> (Rows::knob ("Depth", "DEPTH")),
        Rows::level(),
        Rows::syncOn(),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int shape = ParameterRows::at (rows, "Shape");
    static constexpr int numTremoloParameters = (int) rows.size();

    void setSampleRate (float fs) override
    {
        ModulationEngine::setSampleRate (fs);
        inputHighpass.setSampleRate (fs);
        lfoSmoother.setSampleRate (fs);
        outputHighpass.setSampleRate (fs);
        depthRamp.setLength (RateBands::rampLength (fs));
    }

    void clearState() override
    {
        ModulationEngine::clearState();
        inputHighpass.clearState();
        lfoSmoother.clearState();
        outputHighpass.clearState();
    }

    void initialise() override
    {
        ModulationEngine::initialise();
        inputHighpass.initialise();
        lfoSmoother.initialise();
        outputHighpass.initialise();
    }

    const Oscillator& getLfo() const noexcept { return oscillator; }

protected:
    explicit TremoloEngine (const char* dspName)
        : ModulationEngine (dspName, rows, parameters, ModulationRate::FreeLaw::tremolo, oscillator)
    {
        initialiseEngine();
    }

    void prepareBody() override
    {
        lfoSmoother.setCutoff (100.0f);
        inputHighpass.setCutoff (33.0f);
        outputHighpass.setCutoff (10.0f);
        for (ModuleBase* f : { (ModuleBase*) &lfoSmoother, (ModuleBase*) &inputHighpass, (ModuleBase*) &outputHighpass })
            f->update();
        oscillator.setShape (getParameter (shape));
        depthRamp.target = getParameter (TremoloEngine::depth);
        depthRamp.jump();
        prepareModulation();
    }

    void processBody (float* left, float* right, int numSamples) override
    {
        if (right == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                double x = (double) left[i];
                step (Lanes<1>::of (x), (double) depthRamp.next(), false);
                left[i] = (float) x;
            }
            return;
        }
        const bool opposed = isStereoOn();
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) left[i], r = (double) right[i];
            step (Lanes<2>::of (l, r), (double) depthRamp.next(), opposed);
            left[i] = (float) l;
            right[i] = (float) r;
        }
    }

private:
    template <int N>
    void step (Lanes<N> x, double d, bool opposed) noexcept
    {
        x.through (inputHighpass);
        double m = (double) oscillator.Oscillator::getNextValue();
        lfoSmoother.OnePoleLowpass::processMono (m);
        for (int lane = 0; lane < N; ++lane)
        {
            const double g = lane == 1 && opposed ? 1.0 - m : m;
            x[lane] = (g * x[lane]) * d + (1.0 - d) * x[lane];
        }
        x.through (outputHighpass);
        x.through (levelRamp);
    }

    Oscillator oscillator;
    OnePoleHighpass inputHighpass;
    OnePoleLowpass lfoSmoother;
    OnePoleHighpass outputHighpass;
    LevelRamp depthRamp; // a Depth change glides, so it never steps the level
};

class PulsarSineWave : public TremoloEngine<PulsarOsc>
{
public:
    PulsarSineWave() : TremoloEngine ("PulsarSineWave") { }
};

class PulsarSquareWave : public TremoloEngine<PulsarOscSquare>
{
public:
    PulsarSquareWave() : TremoloEngine ("PulsarSquareWave") { }
};

class PulsarTriangleWave : public TremoloEngine<PulsarOscTriangle>
{
public:
    PulsarTriangleWave() : TremoloEngine ("PulsarTriangleWave") { }
};

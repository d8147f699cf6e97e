#pragma once

// The delay lines of the tape and lo-fi delays: a fractional delay whose
// time glides to each new setting and wanders by a slow random amount in
// proportion to itself, as a tape transport's speed does.
//
//   ModulatingTapeDelayLine      glides over three times the new delay (a
//                                motor slewing to a new speed: long echoes
//                                take long to settle); the wander is the
//                                owner's Gaussian noise x 2 % of the delay
//   ModulatingSmearingDelayLine  glides over a fixed 16384 samples (by rate
//                                band); the wander is its own noise x 5 %
//
// Both low-pass the wander at 1 Hz, so it drifts instead of jittering, add
// the owner's LFO value x the depth (the LFO only lengthens the delay), write
// the input first and read behind it with linear interpolation. The read
// replaces the sample and is also handed out as the feedback tap. A stereo
// step shares the glides, the wander and the write index between channels,
// each channel read with its own LFO value.
//
// Rings cover the maximum delay + 100 ms of depth + 100 ms; owners call
// setSampleRate, setMaxDelay (4000 in the delays), update and jumpToTargets
// before the first sample.

#include "Dsp/Blocks/DelayRing.h"
#include "Dsp/Blocks/GaussianNoise.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/TapLineCalls.h"
#include "Dsp/Blocks/OnePole.h"

class WanderingDelayLine : public DspBase
{
public:
    // Rate, glide lengths, and the rings reallocated and zeroed.
    void setSampleRate (float fs) override;

    // Maximum delay in ms; the rings reallocated and zeroed.
    void setMaxDelay (float ms);

    // Targets in ms, limited to the maxima.
    void setDelay (float ms) noexcept;
    void setDepth (float ms) noexcept;
    float getDelay() const noexcept { return delay.target; }

    void startDelayGlide() noexcept;
    void startDepthGlide() noexcept { depth.begin(); }

    // Write index 0, the wander filter at 1 Hz, both glides restarted from
    // where they are; the audio stays.
    void update() override;

    // At the targets, no glide pending, rings empty.
    virtual void jumpToTargets() noexcept;

    void clearState() override;
    void initialise() override;

    // Inspection.
    float getGlidedDelay() const noexcept { return delay.value; }
    float getCurrentDepth() const noexcept { return depth.value; }
    int getDelayGlideLength() const noexcept { return delay.length; }
    int getBufferLength() const noexcept { return ring.length; }
    float getMaxDelay() const noexcept { return maxDelay; }

protected:
    WanderingDelayLine() noexcept;

    virtual int delayGlideLength() const noexcept = 0;
    virtual float minimumDelay() const noexcept { return 0.0f; }

    // The wander (ms) through the 1 Hz low-pass, then the read delay: the
    // glided delay plus the wander, never below 0.
    float wanderedDelay (float wander) noexcept
    {
        wanderFilter.lowpassMonoFloat (wander);
        const float d = wander + delay.value;
        return d > 0.0f ? d : 0.0f; // NaN too
    }

    // Steps 4..8 of a sample: write, read delayMs + lfo x depth behind, advance.
    template <int N>
    void writeAndRead (Lanes<N> x, Lanes<N> taps, const float* lfo, float delayMs) noexcept
    {
        const float toSamples = 0.001f * sampleRate;
        for (int lane = 0; lane < N; ++lane)
        {
            ring.write (lane, x[lane]);
            const float position = (float) ring.writeIndex - (lfo[lane] * depth.value + delayMs) * toSamples;
            const double y = ring.read (lane, position);
            x[lane] = y;
            taps[lane] = y;
        }
        ring.advance();
    }

    static constexpr float marginMs = 100.0f;

    OnePole wanderFilter;
    float maxDelay = 2000.0f;
    float maxDepth = 100.0f;
    float bufferMs = 2000.0f + 100.0f + 10.0f; // 2110 ms until setMaxDelay
    DelayGlide delay, depth;
    DelayRing ring;
};

class ModulatingTapeDelayLine final : public WanderingDelayLine
    , public TapLineCalls<ModulatingTapeDelayLine>
{
public:
    using TapLineCalls<ModulatingTapeDelayLine>::process;

    ModulatingTapeDelayLine() noexcept { ModulatingTapeDelayLine::reset(); }

    void jumpToTargets() noexcept override
    {
        WanderingDelayLine::jumpToTargets();
        flutterAmplitude = 0.02f * delay.value;
    }

    // One sample (pair) in place, the read also into the taps; `noise` is
    // the owner's Gaussian value (one for both channels).
    template <int N>
    void process (Lanes<N> x, Lanes<N> taps, const float* lfo, float noise) noexcept
    {
        if (delay.step())
            flutterAmplitude = 0.02f * delay.value;
        depth.step();
        writeAndRead<N> (x, taps, lfo, wanderedDelay (noise * flutterAmplitude));
    }

    float getFlutterAmplitude() const noexcept { return flutterAmplitude; }

protected:
    // Three times the new delay, and at least one sample: a target too short
    // for a whole sample would otherwise never be reached.
    int delayGlideLength() const noexcept override;

    // 1 / fs in ms.
    float minimumDelay() const noexcept override { return 1.0f / sampleRate; }

private:
    float flutterAmplitude = 0.0f;
};

class ModulatingSmearingDelayLine final : public WanderingDelayLine
    , public TapLineCalls<ModulatingSmearingDelayLine>
{
public:
    using TapLineCalls<ModulatingSmearingDelayLine>::process;

    ModulatingSmearingDelayLine() noexcept { ModulatingSmearingDelayLine::reset(); }

    // The noise restarts too (clearState leaves it running).
    void initialise() override
    {
        WanderingDelayLine::initialise();
        noise.restart();
    }

    template <int N>
    void process (Lanes<N> x, Lanes<N> taps, const float* lfo) noexcept
    {
        delay.step();
        depth.step();
        writeAndRead<N> (x, taps, lfo, wanderedDelay (0.05f * delay.value * noise.next()));
    }

protected:
    int delayGlideLength() const noexcept override;

private:
    GaussianNoise noise; // restarted by initialise (a reset), not by clearState
};

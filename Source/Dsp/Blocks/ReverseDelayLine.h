#pragma once

// ModulatingReverseDelayLine: the line of the reverse delay. It plays the
// input back in reversed chunks as long as the delay: at the start of each
// chunk a read head jumps to the newest sample and walks backwards one
// sample per sample under a parabolic window 1 - 4 (p / L - 0.5)^2 (0 at
// both ends, 1 in the middle, so chunks meet in silence). A click recorded
// d samples before a chunk starts is heard 2d + 1 samples later. Beside the
// reversed output it reads the plain forward delay, the feedback tap. The
// owner's LFO value x the depth moves the read point around the head (a
// pitch bend of the reversed chunk); delay and depth glide to new settings
// over fixed lengths by rate band (16384 and 1024 samples below 34.05 kHz).
//
// While the head walks back from the newest sample the write index walks on,
// so a read reaches up to twice the delay (plus the depth) behind the newest
// sample: the rings hold 2 x max delay + max depth + 10 ms, or the end of a
// long chunk would play audio written over a moment before.
//
// A chunk shorter than 10 ms plays at a level in proportion to its length
// (silent at 0): as the delay leaves 0, its first chunks, a few samples
// long, would otherwise gate the echo at an audio rate, a buzz rather than
// a reversed echo. From 10 ms on the window is the plain parabola.
//
// Stereo shares the write index, the head, the window and the glides.

#include "Dsp/Blocks/DelayRing.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/TapLineCalls.h"
#include "Dsp/Base/DspBase.h"

class ModulatingReverseDelayLine final : public DspBase
    , public TapLineCalls<ModulatingReverseDelayLine>
{
public:
    using TapLineCalls<ModulatingReverseDelayLine>::process;

    ModulatingReverseDelayLine();

    void setSampleRate (float fs) override;
    void setMaxDelay (float ms);

    void setDelay (float ms) noexcept;
    void setDepth (float ms) noexcept;
    float getDelay() const noexcept { return delay.target; }

    void startDelayGlide() noexcept { delay.begin(); }
    void startDepthGlide() noexcept { depth.begin(); }

    // Indices and window back to 0, window from the glided delay, glides
    // restarted from where they are; the audio stays.
    void update() override;
    void jumpToTargets() noexcept;
    void clearState() override;
    void initialise() override;

    template <int N>
    void process (Lanes<N> x, Lanes<N> taps, const float* lfo) noexcept
    {
        if (delay.step())
            deriveWindow();
        depth.step();

        const float p = (float) windowPosition * inverseWindowLength - 0.5f;
        windowGain = shortChunkGain - windowScale * p * p;

        const float toSamples = 0.001f * sampleRate;
        const float forward = (float) ring.writeIndex - delay.value * toSamples;
        for (int lane = 0; lane < N; ++lane)
        {
            ring.write (lane, x[lane]);
            const float reversed = (float) head - lfo[lane] * depth.value * toSamples;
            x[lane] = ring.read (lane, reversed) * (double) windowGain;
            taps[lane] = ring.read (lane, forward);
        }

        if (windowPosition < windowLength)
        {
            head = head > 0 ? head - 1 : ring.length - 1;
            ++windowPosition;
        }
        else
        {
            head = ring.writeIndex;
            windowPosition = 0;
        }
        ring.advance();
    }

    // Inspection.
    int getBufferLength() const noexcept { return ring.length; }
    int getWindowLength() const noexcept { return windowLength; }
    float getGlidedDelay() const noexcept { return delay.value; }
    float getCurrentDepth() const noexcept { return depth.value; }
    float getWindowGain() const noexcept { return windowGain; }

private:
    // Window length (int) (delay x 0.001 x fs) in single precision, and its
    // inverse, at most 1.
    void deriveWindow() noexcept;
    void restartIndices() noexcept;

    static constexpr float marginMs = 10.0f;
    static constexpr float shortChunkMs = 10.0f;

    float maxDelay = 500.0f;
    float maxDepth = 100.0f;
    float bufferMs = 2.0f * 500.0f + 100.0f + marginMs;
    DelayGlide delay, depth;
    int windowLength = 0;
    int windowPosition = 0;
    int head = 0;
    float windowGain = 0.0f;
    float inverseWindowLength = 1.0f;
    float shortChunkGain = 0.0f; // windowLength / the 10 ms length, at most 1
    float windowScale = 0.0f;    // 4 x shortChunkGain: the parabola's curvature
    DelayRing ring;
};

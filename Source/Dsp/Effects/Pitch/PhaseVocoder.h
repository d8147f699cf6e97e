#pragma once

// Phase-vocoder pitch shifting of a continuous signal. Each frame of the
// input is Hann-windowed and transformed (single-precision real FFT); the
// phase of every spectral peak advances at its measured instantaneous
// frequency times the ratio, and the bins around a peak keep their measured
// phase relation to it (identity phase locking, so each partial keeps its
// level and shape); the frame is transformed back, windowed again, resampled
// to N / r samples and overlap-added into the output, scaled by the
// overlap-add sum of the two windows. Advancing the phases by r with the hop
// unchanged and then squeezing the frame by r scales every frequency by r
// while keeping consecutive frames phase-coherent.
//
//   PhaseVocoderBase       the streaming and the frame algorithm, written once
//                          for both forms and both channels
//   PVPitchShifterFixLen   a harmonizer voice: the ratio picks the frame
//                          (1024 points below unison, 512 at unison, 2048
//                          above, with the overlap growing as 4 r and the
//                          frame rotated by half its length); everything is
//                          allocated at construction
//   PVPitchShifter2        a fixed base frame, overlap and rotation, doubled
//                          or quadrupled at high rates; allocated by
//                          setSampleRate (message thread), the ratio may
//                          change at any frame
//
// At unison the signal comes out exactly N samples late (the streaming reads
// the previous frame's first hop of output while it fills the next frame).
// Per sample only the input is stored and one output read; all spectral work
// happens in the call that completes a frame, so the cost per call is uneven.
// Audio thread only; nothing is allocated while processing.

#include "Dsp/Blocks/Fft/RealFft.h"
#include "Dsp/Base/DspBase.h"

#include <memory>

class PhaseVocoderBase : public ModuleBase
{
public:
    static constexpr float pi = 3.1415927f;
    static constexpr float twoPi = 6.2831855f;

    // Principal value of a phase in [-pi, pi].
    static float wrapPhase (float d) noexcept;

    // Hann window of L points with zero ends, summed in single precision.
    static float buildWindow (float* w, int length) noexcept;

    // Ratios are held within two octaves either way (NaN gives unison): the
    // owners never ask for more, and the accumulators hold hop + N / r values
    // only for r >= 0.25.
    static float limitRatio (float r) noexcept { return r >= 0.25f ? (r <= 4.0f ? r : 4.0f) : (r < 0.25f ? 0.25f : 1.0f); }

    // The output gain of a frame: r hop / (3/4 S), hop = floor (N / overlap),
    // S the window's sum: a steady partial keeps its level.
    static float outputGain (int length, float windowSum, float ratio, float overlap) noexcept;

    void clearState() override;
    void reset() override { clearState(); }
    void initialise() override { }

    void processMono (double& x) override;
    void processStereo (double& left, double& right) override;

    // The frame in use.
    int getFrameLength() const noexcept { return frameLength; }
    int getHop() const noexcept { return hop; }
    float getPhaseAdvance() const noexcept { return phaseAdvance; }
    float getOutputGain() const noexcept { return gain; }
    bool isRotated() const noexcept { return rotate; }
    int getResampledLength() const noexcept { return (int) ((float) frameLength / frameRatio()); }

protected:
    PhaseVocoderBase() = default;

    struct Channel
    {
        RealFftFloat::Buffer input, output, accumulator, analysisPhase, synthesisPhase;
    };

    // Sizes the buffers (message thread): streams of streamLength values,
    // phase arrays of bins values, scratch for frames up to maxFrame points.
    void allocate (int streamLength, int bins, int maxFrame);

    // Frame fields from a length, an overlap, a rotation, a window and its
    // sum and the ratio for the gain; the sample counter goes to the fill start.
    void setFrame (int length, float overlap, bool rotated, const RealFftFloat* transform, const float* w,
                   float windowSum, float gainRatio) noexcept;

    // The ratio a frame shifts by.
    virtual float frameRatio() const noexcept = 0;

    void processFrame (Channel& c) noexcept;
    void advanceInput (Channel& c) noexcept;

    Channel channels[2];
    RealFftFloat::Buffer spectrum, frame, resynthesis;
    std::unique_ptr<int[]> peakScratch; // a frame's spectral peaks, by bin
    int streamCapacity = 0, binCapacity = 0, frameCapacity = 0;
    // How much of the streams may hold anything but zeros since the last
    // clear (the largest frame and resampled frame used): a restart clears
    // that much instead of every stream's capacity (some 2 MB for the
    // harmonizer's voices, on the audio thread at each interval change).
    int streamInUse = 0;

    const RealFftFloat* fft = nullptr;
    const float* window = nullptr;
    int counter = 0;
    int frameLength = 512;
    int half = 256;
    int hop = 128;
    float phaseAdvance = 0.0f;
    int fillStart = 384;
    float inverseOverlap = 0.25f;
    float gain = 1.0f;
    bool rotate = false;
};

// Per sample: one value in, one out, inline in the owners' sample loops.
inline void PhaseVocoderBase::processMono (double& x)
{
    auto& c = channels[0];
    c.input[(size_t) counter] = (float) x;
    x = (double) c.output[(size_t) (counter - fillStart)];
    if (++counter == frameLength)
    {
        counter = fillStart;
        processFrame (c);
        advanceInput (c);
    }
}

inline void PhaseVocoderBase::processStereo (double& left, double& right)
{
    auto& l = channels[0];
    auto& r = channels[1];
    l.input[(size_t) counter] = (float) left;
    r.input[(size_t) counter] = (float) right;
    left = (double) l.output[(size_t) (counter - fillStart)];
    right = (double) r.output[(size_t) (counter - fillStart)];
    if (++counter == frameLength)
    {
        counter = fillStart;
        processFrame (l);
        processFrame (r);
        advanceInput (l);
        advanceInput (r);
    }
}

class PVPitchShifterFixLen : public PhaseVocoderBase
{
public:
    static constexpr int streamLength = 20480;
    static constexpr int phaseLength = 2049;
    static constexpr int scratchLength = 4096;

    PVPitchShifterFixLen();

    void setPitchRatio (float ratio) noexcept { pitchRatio = limitRatio (ratio); }
    float getPitchRatio() const noexcept { return pitchRatio; }

    // The frame for the pitch ratio (see the header comment); buffers keep
    // their contents: owners follow a ratio change with clearState.
    void update() override;

    // Stereo from here on continues from the state mono processing built.
    void copyLeftStateToRight() noexcept;

    float getWindowSum (int index) const noexcept { return windowSums[index]; }

protected:
    float frameRatio() const noexcept override { return ratioInUse; }

private:
    static constexpr int lengths[3] = { 512, 1024, 2048 };
    std::unique_ptr<RealFftFloat> transforms[3];
    std::unique_ptr<float[]> windows[3];
    float windowSums[3] = { 1.0f, 1.0f, 1.0f };
    float pitchRatio = 1.0f;
    float ratioInUse = 2.0f;
};

class PVPitchShifter2 : public PhaseVocoderBase
{
public:
    PVPitchShifter2 (int baseLength, float overlap, bool rotate);

    // Frame length by rate (base up to 68.1 kHz, twice that up to 136.2 kHz,
    // four times above), a transform and buffers of that length. Allocates:
    // message thread. The owner runs clearState before the next sample.
    void setSampleRate (float rate) override;

    // Takes effect at the next frame; length, hop and gain stay.
    void setPitchRatio (float ratio) noexcept { pitchRatio = limitRatio (ratio); }
    float getPitchRatio() const noexcept { return pitchRatio; }

    // The frame again with the gain of the ratio now set (no allocation; the
    // sample counter restarts, so the owner follows with clearState). Without
    // it the gain would be that of whatever ratio was set when the rate last
    // came, and a second prepare would play louder or softer than the first.
    void update() override;

protected:
    float frameRatio() const noexcept override { return pitchRatio; }

private:
    int baseLength;
    float overlap;
    bool rotated;
    float pitchRatio = 1.0f;
    std::unique_ptr<RealFftFloat> transform;
    std::unique_ptr<float[]> windowValues;
    float windowSum = 1.0f;
};

#pragma once

// PVPitchShifterFixLenFourVoices: the pitch section of the harmonizer. The
// input is band-limited (20 Hz .. 20 kHz), four phase-vocoder voices each
// shift their own smoothed-gain copy of it by their own ratio, and a fifth,
// detune voice shifts a chosen mix of the dry signal and the voice outputs by
// up to 50 cents; the result is the sum. The stereo form pans each voice with
// gains the owner supplies per sample, and feeds the panned voices to the
// detune voice.
//
// The gains act before the voices, so a gain change passes through a voice's
// frame latency before it is heard. A ratio or cents change leaves the voices'
// buffers inconsistent with the new frame: the owner follows updateVoices and
// updateDetune with clearState (the harmonies restart from silence).
//
// The owner writes the settings below directly, then calls update (or
// updateVoices / updateDetune) and clearState.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Effects/Pitch/PhaseVocoder.h"

#include <array>
#include <memory>

class PVPitchShifterFixLenFourVoices : public ModuleBase
{
public:
    static constexpr int numVoices = 4;

    PVPitchShifterFixLenFourVoices();

    // Settings written by the owner.
    std::array<PVPitchShifterFixLen, numVoices> voices;
    std::array<float, numVoices> gainTargets { 0.5f, 0.5f, 0.5f, 0.5f };
    bool detuneFromDry = false;
    bool detuneFromVoices12 = false;
    bool detuneFromVoices34 = false;
    int detuneCents = 0;
    float detuneLevelTarget = 0.0f;

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void update() override;

    void updateVoices();
    // The detune ratio 2^(cents / 1200), to the detune voice.
    void updateDetune();
    // Each voice's right channel continues from its left (mono <-> stereo).
    void resetVoices() noexcept;

    float getDetuneRatio() const noexcept { return detuneRatio; }
    float getSmoothingCoefficient() const noexcept { return smoothers[0].coefficient; }
    float getSmoothedGain (int voice) const noexcept { return smoothers[(size_t) voice].value; }
    // Whether voice k (numVoices: the detune voice) ran at the last sample.
    bool isVoiceRunning (int voice) const noexcept { return activity[(size_t) voice].running; }
    const PVPitchShifter2& getDetuneVoice() const noexcept { return *detune; }

    // One sample in place: x is shifted; dry may feed the detune voice.
    void processSample (double* x, double dry) noexcept;

    // One pair in place; voicesMono runs the voices on the left channel and
    // uses it for both. Pan gains: right of voices 1..4, then left of 1..4.
    void processSampleStereo (double* left, double* right, double dryLeft, double dryRight, bool voicesMono,
                              float r1, float r2, float r3, float r4, float l1, float l2, float l3,
                              float l4) noexcept;

    // The per-sample slots do nothing: processing goes through the two above.
    void processMono (double&) override { }
    void processStereo (double&, double&) override { }

private:
    struct Smoother
    {
        float coefficient = 0.0f;
        float value = 0.0f;
        void step (float target) noexcept { value = (value - target) * coefficient + target; }
    };

    void smooth() noexcept;

    // A voice (or the detune voice) whose level has come to rest at 0 is
    // skipped, once what it still held has played out: its input is zero
    // from then on, so its output is zero too after one frame has filled and
    // the resampled frame and the hop have left it. The buffers are then
    // all zero, as after a clear, and the voice resumes from there as soon
    // as its level leaves 0 (the level glides in, so nothing clicks).
    struct Activity
    {
        bool running = false;
        int drain = 0; // samples left to play out; playing: not yet counted
    };
    static constexpr int playing = -1;
    static int drainLength (const PhaseVocoderBase& v) noexcept
    {
        return 2 * v.getFrameLength() + v.getResampledLength() + 2 * v.getHop();
    }
    // Whether voice k (numVoices: the detune voice) runs this sample.
    bool runs (int k, const PhaseVocoderBase& v) noexcept;
    void stopAll() noexcept;

    std::array<Activity, numVoices + 1> activity;

    std::unique_ptr<PVPitchShifter2> detune;
    float detuneRatio = 1.0f;
    BiquadFilter inputLowpass, inputHighpass, dryLowpass;
    std::array<Smoother, numVoices + 1> smoothers; // voices 1..4, then the detune level
};

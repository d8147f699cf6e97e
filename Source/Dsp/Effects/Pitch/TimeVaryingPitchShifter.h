#pragma once

// TimeVaryingPitchShifter: the expression-pedal pitch shifter. The pedal
// glides the shift linearly in semitones from PitchStart (heel) to PitchEnd
// (toe), each -36 or -24 .. +24 semitones; the shifted signal and the dry one
// are mixed at two levels.
//
// Shifting happens in the time domain: every input sample goes into a ring of
// about 67 ms, and a fractional read position runs through the same ring at
// the ratio r, read with linear interpolation. Reading faster than writing
// (up) catches the write position up, reading slower (down) falls behind.
// Before they meet, the read position jumps to the place in the ring whose
// waveform best matches the waveform at the current read position (least sum
// of absolute differences, coarse then fine), and the old stream is
// crossfaded into the new over a few dozen samples. In stereo both channels
// share one read position and splice decision made on their mid signal
// (LinkOn), or run independently.
//
// The ratio follows the pedal through a 100 Hz one-pole, but r moves only in
// steps above 0.001 (each step restarts nothing, it only changes the read
// rate); once the smoothed ratio has settled on its target r takes the
// target exactly, so a resting pedal plays in tune (a step rule alone could
// leave r up to 0.001 off: 14 cents at -36 semitones). Within 0.0001 of
// unison r is exactly 1 and no splice happens: the wet signal is the input
// one sample late.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Base/SmoothVolume.h"

#include <memory>

class TimeVaryingPitchShifter : public EffectEngine
{
    // What the rows drive at block start: the target ratio, the level ramps.
    // LinkOn is read at each block.
    void updatePitchRatio() noexcept;
    void updateDryLevel() noexcept;
    void updateWetLevel() noexcept;

    using Rows = EffectRows<TimeVaryingPitchShifter>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::design<&TimeVaryingPitchShifter::updatePitchRatio> (Rows::knob ("PedalPosition", "Pedal", 0.0f)),
        Rows::design<&TimeVaryingPitchShifter::updatePitchRatio> (
            Rows::choice ("PitchStart", "Heel", ChoiceTexts::heelToeSemitones, 25.0f / 49.0f, "st")),
        Rows::design<&TimeVaryingPitchShifter::updatePitchRatio> (
            Rows::choice ("PitchEnd", "Toe", ChoiceTexts::heelToeSemitones, 25.0f / 49.0f, "st")),
        Rows::design<&TimeVaryingPitchShifter::updateDryLevel> (Rows::knob ("DryLevel", "Dry", 0.0f)),
        Rows::design<&TimeVaryingPitchShifter::updateWetLevel> (Rows::knob ("WetLevel", "Wet")),
        Rows::toggle ("LinkOn", "LR Pitch Tracker Link", 1.0f),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int pedalPosition = ParameterRows::at (rows, "PedalPosition");
    static constexpr int pitchStart = ParameterRows::at (rows, "PitchStart");
    static constexpr int pitchEnd = ParameterRows::at (rows, "PitchEnd");
    static constexpr int dryLevel = ParameterRows::at (rows, "DryLevel");
    static constexpr int wetLevel = ParameterRows::at (rows, "WetLevel");
    static constexpr int linkOn = ParameterRows::at (rows, "LinkOn");
    static constexpr int numShifterParameters = (int) rows.size();

    TimeVaryingPitchShifter();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // The shift of a PitchStart / PitchEnd value: step 0 is -36 semitones,
    // 1..49 are -24..+24.
    static int semitonesForIndex (float x) noexcept;

    // The target ratio for a pedal position and two settings.
    static float targetRatio (float pedal, int startSemitones, int endSemitones) noexcept;

    // B holds the candidates, A the waveform to match: the offset o in
    // 0 .. span - len - 1 where B[o ..] best matches A (least sum of absolute
    // differences), searched every step-th offset over every step-th sample,
    // then at every offset around the coarse winner. 0 when span <= len.
    static int findBestSplice (const float* a, const float* b, int span, int len, int step) noexcept;

    // The sizes of a rate (see setSampleRate).
    struct Sizes
    {
        int ring = 0;        // N: fs / 15
        int lag = 0;         // P: the lag of a downward splice, fs / 30
        int upMatch = 0;     // S: match length of an upward splice
        int downMatch = 0;   // X: match length of a downward splice, bound of the crossfade
        int downMatch36 = 0; // X while a setting is at -36 semitones
        int fadeBase = 0;    // M: crossfade base length
        int segment = 0;     // scratch and fade buffers
        int step = 0;        // search step
        int closeness = 0;   // T: distance that triggers an upward splice
        float smoothing = 0.0f;
    };
    static Sizes sizesFor (float rate) noexcept;

    // Audio-thread state, for tests (read between blocks).
    float getRatioInUse() const noexcept { return r; }
    float getTargetRatio() const noexcept { return R; }
    int getSpliceCount() const noexcept { return splices; }
    int getLastFadeLength() const noexcept { return lastFadeLength; }
    const Sizes& getSizes() const noexcept { return sizes; }
    float getOutputCutoff() const noexcept { return outputLowpass.getFrequency(); }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    // One read position with its crossfade.
    struct Head
    {
        float q = 0.0f; // read position
        float p = 0.0f; // fade position
        int k = 0;      // fade counter
    };

    void stepRatio() noexcept;
    // The read index and fraction of a head, spliced if due; fills the fade
    // buffers of the given rings.
    void locate (Head& h, const float* search, const float* const* rings, float* const* fades, int lanes,
                 int matchLength, int& i, float& f) noexcept;
    float readLane (const Head& h, const float* ring, const float* fade, int i, float f, float fadeLength) const noexcept;
    void advance (Head& h, float fadeLength) noexcept;
    void clearShifter() noexcept;

    BiquadFilter inputHighpass, inputLowpass;
    BiquadFilterRT outputLowpass;
    SmoothVolume wetVolume, dryVolume;

    Sizes sizes;
    std::unique_ptr<float[]> ringLeft, ringRight, ringMid, searchA, searchB, fadeLeft, fadeRight;
    int writeIndex = 0;
    Head heads[2];
    float r = 1.0f, s = 1.0f, R = 1.0f;
    bool linkSnapshot = false;
    bool minus36 = false;
    int splices = 0;
    int lastFadeLength = 0;
};

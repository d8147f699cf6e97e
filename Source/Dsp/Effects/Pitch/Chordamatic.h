#pragma once

// Chordamatic: the four-voice harmonizer. Up to four phase-vocoder voices,
// each with its own interval (-24 .. +24 semitones, continuous), level and
// place in the stereo image, are added to the dry signal; a fifth voice
// detunes a chosen mix (dry, voices 1+2, voices 3+4) by up to 50 cents. An
// onset follower can dip the harmonies (and the dry signal) at each note and
// swell them back in; the dry signal can be delayed to line up with the
// voices; a resonant low-pass closes the wet signal or the whole mix.
//
// The voices run at 44.1 or 48 kHz when the host rate is a multiple of one of
// them: every factor-th sample feeds them (times the factor) and a 20 kHz
// low-pass smooths the zero-stuffed result, so their cost per second stays
// that of the base rate. Always stereo out; a mono input runs each voice once
// and uses it on both sides.
//
// Latency of the harmonies (not reported to the host): a voice's frame, 512
// samples at unison, 1024 below, 2048 above (times the rate factor); with
// DryAlignOn the dry signal is delayed by 512 samples times the factor.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/LevelRamp.h"
#include "Dsp/Effects/Pitch/FourVoiceShifter.h"
#include "Dsp/Effects/Pitch/SwellGain.h"
#include "Dsp/Base/SmoothVolume.h"

#include <array>
#include <memory>

class Chordamatic : public EffectEngine
{
    // What the rows drive at block start: the dry and output level ramps and
    // the output low-pass. The voices, the detune, the follower and the pans
    // take the stored values at each block.
    void updateDryLevel() noexcept;
    void updateOutputLevel() noexcept;
    void setOutputLowpass() noexcept;

    using Rows = EffectRows<Chordamatic>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::toggle ("DryAlignOn", "Dry Align"),
        Rows::design<&Chordamatic::updateDryLevel> (Rows::knob ("DryLevel", "Dry", EffectKnobs::logPotUnity)),
        Rows::knob ("DryPanning", "Dry Pan"),
        Rows::knob ("Pitch1Level", "Level 1", 0.0f),
        Rows::knob ("Pitch1Panning", "Pan 1"),
        Rows::choice ("Pitch1SemiTone", "Pitch 1", ChoiceTexts::semitones, 0.0f, "st"),
        Rows::knob ("Pitch2Level", "Level 2", 0.0f),
        Rows::knob ("Pitch2Panning", "Pan 2"),
        Rows::choice ("Pitch2SemiTone", "Pitch 2", ChoiceTexts::semitones, 0.25f, "st"),
        Rows::knob ("Pitch3Level", "Level 3", 0.0f),
        Rows::knob ("Pitch3Panning", "Pan 3"),
        Rows::choice ("Pitch3SemiTone", "Pitch 3", ChoiceTexts::semitones, 0.75f, "st"),
        Rows::knob ("Pitch4Level", "Level 4", 0.0f),
        Rows::knob ("Pitch4Panning", "Pan 4"),
        Rows::choice ("Pitch4SemiTone", "Pitch 4", ChoiceTexts::semitones, 1.0f, "st"),
        Rows::toggle ("DetuneDryIn", "Dry"),
        Rows::toggle ("DetuneP1P2In", "P1P2"),
        Rows::toggle ("DetuneP3P4In", "P3P4", 1.0f),
        Rows::knob ("DetuneCent", "Cent"),
        Rows::knob ("DetuneLevel", "Level", 0.0f),
        Rows::toggle ("EnvelopeLinkOn", "LR Envelope Link", 1.0f),
        Rows::toggle ("EnvelopeDryIn", "Dry"),
        Rows::knob ("EnvelopeSensitivity", "Sens", 0.0f),
        Rows::knob ("EnvelopeAttack", "Attack"),
        Rows::toggle ("LowpassDryIn", "Dry"),
        Rows::design<&Chordamatic::setOutputLowpass> (Rows::knob ("LowpassFreq", "Freq", 1.0f)),
        Rows::design<&Chordamatic::setOutputLowpass> (Rows::knob ("LowpassQ", "Q", 0.0f)),
        Rows::design<&Chordamatic::updateOutputLevel> (Rows::knob ("Level", "Level", EffectKnobs::logPotUnity)),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int dryAlignOn = ParameterRows::at (rows, "DryAlignOn");
    static constexpr int dryLevel = ParameterRows::at (rows, "DryLevel");
    static constexpr int dryPanning = ParameterRows::at (rows, "DryPanning");
    static constexpr int pitch1Level = ParameterRows::at (rows, "Pitch1Level");
    static constexpr int pitch1Panning = ParameterRows::at (rows, "Pitch1Panning");
    static constexpr int pitch1SemiTone = ParameterRows::at (rows, "Pitch1SemiTone");
    static constexpr int pitch2Level = ParameterRows::at (rows, "Pitch2Level");
    static constexpr int pitch2Panning = ParameterRows::at (rows, "Pitch2Panning");
    static constexpr int pitch2SemiTone = ParameterRows::at (rows, "Pitch2SemiTone");
    static constexpr int pitch3Level = ParameterRows::at (rows, "Pitch3Level");
    static constexpr int pitch3Panning = ParameterRows::at (rows, "Pitch3Panning");
    static constexpr int pitch3SemiTone = ParameterRows::at (rows, "Pitch3SemiTone");
    static constexpr int pitch4Level = ParameterRows::at (rows, "Pitch4Level");
    static constexpr int pitch4Panning = ParameterRows::at (rows, "Pitch4Panning");
    static constexpr int pitch4SemiTone = ParameterRows::at (rows, "Pitch4SemiTone");
    static constexpr int detuneDryIn = ParameterRows::at (rows, "DetuneDryIn");
    static constexpr int detuneP1P2In = ParameterRows::at (rows, "DetuneP1P2In");
    static constexpr int detuneP3P4In = ParameterRows::at (rows, "DetuneP3P4In");
    static constexpr int detuneCent = ParameterRows::at (rows, "DetuneCent");
    static constexpr int detuneLevel = ParameterRows::at (rows, "DetuneLevel");
    static constexpr int envelopeLinkOn = ParameterRows::at (rows, "EnvelopeLinkOn");
    static constexpr int envelopeDryIn = ParameterRows::at (rows, "EnvelopeDryIn");
    static constexpr int envelopeSensitivity = ParameterRows::at (rows, "EnvelopeSensitivity");
    static constexpr int envelopeAttack = ParameterRows::at (rows, "EnvelopeAttack");
    static constexpr int lowpassDryIn = ParameterRows::at (rows, "LowpassDryIn");
    static constexpr int lowpassFreq = ParameterRows::at (rows, "LowpassFreq");
    static constexpr int lowpassQ = ParameterRows::at (rows, "LowpassQ");
    static constexpr int level = ParameterRows::at (rows, "Level");
    static constexpr int numHarmonizerParameters = (int) rows.size();
    static constexpr int numVoices = 4;

    // A voice's parameter: field 0 its level, 1 its pan, 2 its interval.
    static constexpr int voiceParameter (int voice, int field) noexcept { return pitch1Level + 3 * voice + field; }

    Chordamatic();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // The knob laws.
    static float levelGain (float x) noexcept;     // 2 (32^x - 1) / 31
    static float intervalRatio (float x) noexcept; // 2^((48 x - 24) / 12)
    static int cents (float x) noexcept;           // round (100 x) - 50
    static float lowpassHz (float x) noexcept;     // 100 .. 20000
    static float lowpassQValue (float x) noexcept; // 0.707 .. 2.828

    // The voices' rate and the factor of the host rate over it.
    static void rateSplit (float hostRate, float& voiceRate, int& factor) noexcept;

    int getFactor() const noexcept { return factor; }
    float getVoiceRate() const noexcept { return voices.getSampleRate(); }
    int getVoiceRestarts() const noexcept { return voiceRestarts; }
    int getDryDelay() const noexcept { return dryDelay; }
    const PVPitchShifterFixLenFourVoices& getVoices() const noexcept { return voices; }
    const SwellGain& getSwell() const noexcept { return swell; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    void writeVoiceSettings() noexcept;
    // The voices' ratios and detune as they stand, for restartVoicesIfMoved.
    void snapshotVoices() noexcept;
    void restartVoicesIfMoved() noexcept;
    void blockSettings() noexcept;
    void configureSwell() noexcept;
    void setPanTargets() noexcept;

    PVPitchShifterFixLenFourVoices voices;
    int factor = 1;
    int decimation = 0;
    BiquadFilter preFilter, postFilter;
    SmoothVolume dryVolume, outputVolume;
    BiquadFilterRT outputLowpass;
    SwellGain swell;

    std::array<float, numVoices> ratioSnapshot {};
    int centsSnapshot = 0;
    bool monoSnapshot = true;
    int voiceRestarts = 0;

    // Per block.
    int dryDelay = 0;
    bool delayedDry = false;
    float panLeft[numVoices + 1] {}, panRight[numVoices + 1] {}; // dry, then voices 1..4, per sample

    // The pan gains glide to a new position rather than stepping at a block
    // start (a moving pan knob would otherwise zipper).
    LevelRamp panRampLeft[numVoices + 1], panRampRight[numVoices + 1];

    std::unique_ptr<double[]> dryRingLeft, dryRingRight;
    int dryRingLength = 2048;
    int ringIndex = 0;
};

// A voice's level, pan and interval rows follow each other, voice after voice.
static_assert (Chordamatic::voiceParameter (1, 0) == Chordamatic::pitch2Level
                   && Chordamatic::voiceParameter (2, 1) == Chordamatic::pitch3Panning
                   && Chordamatic::voiceParameter (3, 2) == Chordamatic::pitch4SemiTone
                   && Chordamatic::voiceParameter (Chordamatic::numVoices, 0) == Chordamatic::detuneDryIn,
               "the voices' rows, three each");

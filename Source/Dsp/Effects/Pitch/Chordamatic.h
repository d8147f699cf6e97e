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
#include "Processor/Module/SmoothVolume.h"

#include <array>
#include <memory>

class Chordamatic : public EffectEngine
{
public:
    enum Parameter
    {
        onBypass,
        dryAlignOn,
        dryLevel,
        dryPanning,
        pitch1Level,
        pitch1Panning,
        pitch1SemiTone,
        pitch2Level,
        pitch2Panning,
        pitch2SemiTone,
        pitch3Level,
        pitch3Panning,
        pitch3SemiTone,
        pitch4Level,
        pitch4Panning,
        pitch4SemiTone,
        detuneDryIn,
        detuneP1P2In,
        detuneP3P4In,
        detuneCent,
        detuneLevel,
        envelopeLinkOn,
        envelopeDryIn,
        envelopeSensitivity,
        envelopeAttack,
        lowpassDryIn,
        lowpassFreq,
        lowpassQ,
        level,
        numHarmonizerParameters
    };
    static constexpr int numVoices = 4;

    static const ParameterSpec parameters[numHarmonizerParameters];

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
    bool performRequest (int index) override;
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    static int voiceParameter (int voice, int field) noexcept { return pitch1Level + 3 * voice + field; }
    void writeVoiceSettings() noexcept;
    void restartVoicesIfMoved() noexcept;
    void setOutputLowpass() noexcept;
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

#pragma once

// DODCompressor: an opto feedback compressor. The gain stage's feedback holds
// a light-dependent resistor (LDR); the stage's output, limited to +-5 V,
// is the audio and also drives an LED (a two-input rectifier/LED-driver
// table) whose light sets the LDR: fast to brighten (3.5 ms), slow to
// darken (100..1500 ms by Release), smoothed at 100 Hz, and fed back to the
// gain stage on the next step. Everything runs at twice the module rate in
// the two-times resampler; a 31.8 Hz high-pass and the level (x0.8) follow.
//
//   DODGainStageMK3   first-order section recomputed every step:
//                     H(s) = (X + (0.15 R3 + h) s) / (X + h s), R3 = 3 R_ldr,
//                     unity at DC, treble gain falling as the LDR brightens;
//                     a Compressor change glides the gain resistor by an
//                     even factor per step (an even pace in dB)
//   DODRectifierLDR   15 Hz high-pass, LED current from the table at (u, -u),
//                     the LDR law, attack/release, 100 Hz low-pass

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/SelfLoadingTableReaders.h"
#include "Dsp/Effects/Dynamics/CompressorEngine.h"

class DODGainStageMK3
{
public:
    void setSampleRate (float rate) noexcept;
    void setCompression (float knob) noexcept;
    void startGlide() noexcept;
    void snapGlide() noexcept;
    void initialise() noexcept { gainResistor = 0.0f; }
    void clearState() noexcept { previousInput = previousOutput = 0.0; }
    void processSample (double& u, double r3) noexcept;

    static float taper (float u) noexcept { return (std::pow (5.445f, u) - 1.0f) / 4.445f; }
    float getGainResistor() const noexcept { return gainResistor; }

private:
    float target = 0.0f, gainResistor = 0.0f;
    int counter = 0, length = 2048;
    double K = 88200.0, previousInput = 0.0, previousOutput = 0.0;
    double glide = 0.0, ratio = 1.0; // the resistor on its way (unrounded), its factor per step
};

class DODRectifierLDR
{
public:
    static constexpr double darkResistance = 1000000.0;

    void setSampleRate (float rate);
    void initialise() noexcept;
    void update() noexcept;
    void setRelease (float knob) noexcept { releaseKnob = knob; }
    void updateRelease() noexcept;
    void clearState() noexcept;
    double processSample (double u) noexcept;
    void processSampleStereo (double& left, double& right) noexcept;

    // The LDR's resistance for an LED current.
    static double ldrLaw (double current) noexcept;
    // exp(ln 0.368 / (ms * rate / 1000)): the distance shrinks to 0.368 in ms.
    static double coefficient (double ms, double rate) noexcept;
    double ledCurrent (double u) noexcept;

private:
    double smooth (double r, double& previous) const noexcept;

    DODTABBDTableReader table;
    double resistanceLeft = darkResistance, resistanceRight = darkResistance;
    double attack = 0.0, release = 0.0;
    float releaseKnob = 0.0f;
    float rate = 88200.0f;
    OnePole inputHighpass, outputLowpass;
};

class DODCompressor : public CompressorEngine<DODCompressor, false>
{
public:
    static constexpr int numOptoParameters = (int) rows.size();
    // From rest its attack settles within about a decibel in 20 ms.
    static constexpr double primeSeconds = 0.02;

    DODCompressor();

    // What the frame drives (CompressorEngine): the stages, the cells'
    // resistances back in the dark, the two designs.
    auto stages() noexcept { return std::tie (stageLeft, stageRight, rectifier, outputHighpass); }
    void clearMemories() noexcept { ldrLeft = ldrRight = DODRectifierLDR::darkResistance; }
    void updateCompression() noexcept;
    void updateRelease() noexcept;

    double getLdrResistance (int channel) const noexcept { return channel == 0 ? ldrLeft : ldrRight; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    DODGainStageMK3 stageLeft, stageRight;
    DODRectifierLDR rectifier;
    OnePoleHighpass outputHighpass;
    double ldrLeft = DODRectifierLDR::darkResistance, ldrRight = DODRectifierLDR::darkResistance;
};

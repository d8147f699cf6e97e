#pragma once

// OS2Compressor: a FET feedback compressor. A junction FET, the lower leg of
// a divider with 82 kOhm in series, attenuates the input of a second-order
// gain stage (its gain set by the Compressor knob); the stage's output,
// limited to +-9 V, is the audio and also drives a full-wave diode rectifier
// that charges a 5 uF envelope capacitor against the release resistor. The
// envelope sets the FET's gate, whose channel resistance divides the next
// step's input. The rectifier is solved by a bounded Newton iteration; the
// whole circuit runs at twice the module rate in the two-times resampler,
// followed by a 3.4 Hz high-pass and the level (x1.5). Clears to fixed
// values: no warm-up.
//
//   OS2GainStage       (0.01002 s + 260000 * 4.708e-8 s^2) /
//                      (1 + (4.7e-6 Rg + 0.01002) s + 4.708e-8 Rg s^2),
//                      coefficient changes ramped
//   OS2FullRectifier   two diodes from +x and -x into the envelope node
//                      (Newton on the junction, the envelope on its linear
//                      equation), FET resistance 324 / (1 - v / -1.372)^2

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/SZBaseTransitions.h"
#include "Dsp/Effects/Dynamics/CompressorEngine.h"
#include "Dsp/Effects/Dynamics/CompressorLaneMath.h"

class OS2GainStage final : public SZBase2x
{
public:
    void setCompression (float knob) noexcept { compression = 1.0f - taper (1.0f - knob); }
    void update() override;

    static float taper (float u) noexcept { return (std::pow (5.445f, u) - 1.0f) / 4.445f; }
    // The gain resistor for the current knob (ohms).
    double gainResistor() const noexcept { return (double) (1.0f - compression) * 100000.0 + 10000.0; }
    float getCompression() const noexcept { return compression; }

private:
    float compression = 0.0f;
};

class OS2FullRectifier
{
public:
    // Far more than a full-scale jump from rest needs (about 230 steps).
    static constexpr int maxIterations = 512;

    void setSampleRate (float rate) noexcept { a = (1.0 / (double) rate) / 5e-6; }
    void setRelease (float knob) noexcept { releaseKnob = knob; }
    void update() noexcept { G = 1.0 / (double) (releaseKnob * 280000.0f + 20000.0f); }
    void initialise() noexcept { G = 1.0 / 150500.0; }
    void clearState() noexcept;

    // x: the stage's limited output in; the FET resistance (ohms) out.
    double processSample (double x) noexcept;
    void processSampleStereo (double& left, double& right) noexcept;

    static double fetResistance (double envelope) noexcept;
    // g = (1 - v / -1.372)^2, the resistance being 324 / g.
    FDEK_FILTER_INLINE static double relativeConductance (double envelope) noexcept;

    // The divider's factor R / (R + 82000) for R = 324 / g is 324 / (324 +
    // D^2) with D = sqrt (82000 g) = sqrt (82000) (1 + v / 1.372), the
    // amplitude below. Taken from the solve's junction with the envelope's
    // affine map folded into one product and one sum (the FET law's two
    // steps and the scaling by 82000 off the feedback loop's path), it
    // differs from the one through the envelope and g by rounding only.
    static constexpr double dividerScale = 286.35642126552706;     // sqrt (82000)
    static constexpr double amplitudePerVolt = 208.71459275913051; // sqrt (82000) / 1.372
    static constexpr double amplitudeFloor = -286.35640039406779;  // at v = -1.3719999
    static double dividerAmplitude (double envelope) noexcept
    {
        return dividerScale + std::max ((envelope - 1.3719999) * amplitudePerVolt, amplitudeFloor);
    }

    // The engine's form: the limited outputs of N channels in, their g out,
    // and the divider's amplitudes D.
    template <int N>
    FDEK_FILTER_INLINE void processLanes (double* x, double* amplitude) noexcept;

    double getEnvelope (int channel) const noexcept { return nodes.envelope[channel == 0 ? 0 : 1]; }
    double getReleaseConductance() const noexcept { return G; }
    int getWorstIterations() const noexcept { return worstIterations; }
    int getLastIterations() const noexcept { return lastIterations; }

private:
    // Both channels' circuit nodes lane by lane (PairMath): the envelope,
    // the junction and the junction's last changes, newest first (where the
    // next solve starts). A mono solve moves the left lane alone.
    struct Nodes
    {
        static constexpr int numChanges = 6;
        PairMath::Pair envelope, junction;
        PairMath::Pair changes[numChanges];
    };
    static Nodes restNodes() noexcept
    {
        Nodes n;
        n.envelope = PairMath::splat (2.4e-7);
        n.junction = PairMath::splat (1e-7);
        for (auto& c : n.changes)
            c = PairMath::splat (0.0);
        return n;
    }

    FDEK_FILTER_INLINE static PairMath::Pair predictedJunctions (const Nodes& s) noexcept;

    template <int N>
    FDEK_FILTER_INLINE void solve (const double* x, double* amplitude) noexcept;
    // A solve's result kept in the lanes (of N) that moved to a finite
    // envelope; the others stay as they were.
    template <int N>
    FDEK_FILTER_INLINE void keepLanes (PairMath::Pair e, PairMath::Pair cf, PairMath::Mask kept, PairMath::Pair fast,
                                       double* amplitude) noexcept;
    FDEK_RARE_PATH void keepSomeLanes (PairMath::Pair e, PairMath::Pair cf, PairMath::Mask kept, PairMath::Pair fast,
                                       double* amplitude) noexcept;

    Nodes nodes = restNodes();
    double a = 0.0, G = 1.0 / 150500.0;
    float releaseKnob = 0.0f;
    int worstIterations = 0, lastIterations = 0;
};

class OS2Compressor : public CompressorEngine<OS2Compressor, false>
{
public:
    static constexpr int numFetParameters = (int) rows.size();
    // From rest its attack settles within about a decibel in 20 ms.
    static constexpr double primeSeconds = 0.02;
    static constexpr double clearedResistance = 2500.0;

    OS2Compressor();

    // What the frame drives (CompressorEngine): the stages, the divider
    // back at the cleared resistance, the two designs.
    auto stages() noexcept { return std::tie (gainStage, rectifier, outputHighpass); }
    void clearMemories() noexcept;
    void updateCompression() noexcept;
    void updateRelease() noexcept;

    double getFetResistance (int channel) const noexcept
    {
        const double g = conductance[channel == 0 ? 0 : 1];
        return g > 0.0 ? 324.0 / g : clearedResistance;
    }
    const OS2FullRectifier& getRectifier() const noexcept { return rectifier; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    friend class CompressorEngine<OS2Compressor, false>; // runCircuit
    FDEK_FILTER_INLINE void runCircuit (float* left, float* right, int numSamples) noexcept;
    // The circuit's block with the gain stage's step given (one channel, two).
    template <class MonoStage, class StereoStage>
    FDEK_FILTER_INLINE void runWith (float* left, float* right, int numSamples, MonoStage&& monoStage,
                                     StereoStage&& stereoStage) noexcept;

    OS2GainStage gainStage;
    OS2FullRectifier rectifier;
    OnePoleHighpass outputHighpass;
    // The divider's factor from its amplitude D (OS2FullRectifier::dividerAmplitude).
    FDEK_FILTER_INLINE static double divided (double amplitude) noexcept;

    double conductance[2] = { 0.0, 0.0 }; // g of the last solve (0: cleared)
    double passed[2] = { clearedResistance / (clearedResistance + 82000.0), clearedResistance / (clearedResistance + 82000.0) };
};

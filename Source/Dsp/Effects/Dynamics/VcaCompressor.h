#pragma once

// BossCompressor: a VCA feedback compressor. A differential-pair VCA (its
// output is the tail current times tanh of the differential voltage over
// 2 Vt, read from a table) amplifies the difference between the high-passed
// input and a fixed second-order filter of it; a transistor phase splitter
// (stored device tables) follows, and its two outputs drive a full-wave
// transistor rectifier that discharges a 10 uF envelope capacitor against
// the release resistor. The envelope, through the sustain resistor and an
// exponential junction, sets the VCA's tail current for the next step. The
// circuit is solved by Newton's method at twice the module rate inside the
// two-times resampler. At the first prepare the side chain runs 3000 steps of
// silence and every block keeps the settled state, so clearState returns the
// circuit to its operating point instead of to zeros (no start-up thump after
// a bypass).
//
//   BossPreVCAFilter         H(s) = (1e6 + 15150 s) / (1.002e6 + 17180.3 s + 0.3 s^2)
//   TanhTable                tanh(-32 .. 32) in steps of 1/1024, linear reads
//   BossTransistorRectifier  phase splitter, 3x3 Newton rectifier, control current

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/SZBase.h"
#include "Dsp/Blocks/SelfLoadingTableReaders.h"
#include "Dsp/Effects/Dynamics/CompressorEngine.h"
#include "Dsp/Effects/Dynamics/CompressorLaneMath.h"

#include <array>
#include <vector>

class BossPreVCAFilter final : public SZBase2s
{
public:
    BossPreVCAFilter() noexcept;

    // Restores the state kept by saveState (the settled point), not zeros.
    void clearState() override;
    void update() override;
    void saveState() noexcept;
    // The saved state back to the constructed rest point.
    void restoreRestPoint() noexcept;

    const double* getLeftHistory() const noexcept { return left; }
    const double* getRightHistory() const noexcept { return right; }

private:
    // x1, x2, y1, y2 per channel (the layout of the direct form I kernel).
    double savedLeft[4] {}, savedRight[4] {};
};

class TanhTable
{
public:
    static constexpr int lastIndex = 65536;

    TanhTable(); // allocates and fills: construct off the audio thread

    double entry (int k) const noexcept { return values[(size_t) k]; }

    // -c tanh(20 (b - a)), linearly interpolated; at and beyond the ends (and
    // for NaN) the end entries, so nothing reads outside the table.
    double lookup (double a, double b, double c) const noexcept
    {
        const double u = (20.0 * (b - a) + 32.0) * 1024.0;
        if (u >= (double) lastIndex)
            return -c * values[(size_t) lastIndex];
        if (! (u >= 0.0))
            return -c * values[0];
        const int i = (int) u;
        const double f = u - (double) i;
        return ((1.0 - f) * values[(size_t) i] + f * values[(size_t) i + 1]) * -c;
    }

    // Both channels' lookups at once (each lane the bits of lookup).
    PairMath::Pair lookup (PairMath::Pair a, PairMath::Pair b, PairMath::Pair c) const noexcept
    {
        using namespace PairMath;
        const Pair u = (20.0 * (b - a) + 32.0) * 1024.0;
        const Mask inside = atMost (splat (0.0), u) & below (u, splat ((double) lastIndex));
        if ((inside[0] & inside[1]) == 0)
            return Pair { lookup (a[0], b[0], c[0]), lookup (a[1], b[1], c[1]) };
        const int i0 = (int) u[0], i1 = (int) u[1];
        const Pair f = u - Pair { (double) i0, (double) i1 };
        const Pair lower = Pair { values[(size_t) i0], values[(size_t) i1] };
        const Pair upper = Pair { values[(size_t) i0 + 1], values[(size_t) i1 + 1] };
        return ((1.0 - f) * lower + f * upper) * -c;
    }

private:
    std::vector<double> values;
};

class BossTransistorRectifier
{
public:
    // One channel's circuit state: the splitter's previous outputs, the two
    // transistor bases, the envelope node and the control current.
    struct Channel
    {
        double g = 0.0, a = 0.0, o = 0.0, r = 0.0, t = 0.0, w = 0.0;
    };

    static constexpr int maxIterations = 32;
    // The rectifier's solve ends after a step of at most this (volts, every
    // node). The iteration matrix takes each junction's slope as 40 E (v),
    // where E's own is 40 E (v) / (1 + 40 v / 4096): near the root every step
    // leaves that miss, 40 v / 4096 (under 1 % of it for a junction below
    // 1 V), of the distance it had, so the iterate then lies within about
    // 1e-7 V of the root (tested against the model's equations in long
    // double). The control current, and with it the output, moves by some
    // 1e-8 of itself from there, inside a float's rounding (renders differ
    // from a bound of 1e-6 by 160 dB below the signal). On a steady signal
    // nearly every solve now ends after its first step, where 1e-6 left one
    // in six needing a second.
    static constexpr double settledStep = 1e-5;
    // Every junction's exponential is exp (v / 0.025 V), E (v) below.
    static constexpr double thermalVoltage = 0.025;

    BossTransistorRectifier();

    void setSampleRate (float rate);
    void initialise() noexcept;
    void clearState() noexcept;
    void update() noexcept { snapResistors(); }

    void setRelease (float knob) noexcept { releaseKnob = knob; }
    void setCompression (float knob) noexcept;
    void updateRelease() noexcept;
    void updateSustain() noexcept;
    void snapResistors() noexcept;
    void saveState() noexcept { saved = live; }
    // The saved state back to the constructed rest point.
    void restoreRestPoint() noexcept;

    // v in: the VCA voltage; v out: the new control current; out: the audio.
    void processMono (double& v, double& out) noexcept;
    void processStereo (double& vLeft, double& vRight, double& outLeft, double& outRight) noexcept;
    // The same, inlined into the engine's loop (its own source only).
    FDEK_FILTER_INLINE void stepMono (double& v, double& out) noexcept;
    FDEK_FILTER_INLINE void stepStereo (double& vLeft, double& vRight, double& outLeft, double& outRight) noexcept;

    // (1 + 40 v / 4096)^4096: exp(40 v) by twelve squarings (L: double or a
    // packed pair of doubles).
    template <typename L>
    static L junction (L v) noexcept
    {
        L e = 1.0 + v * (40.0 / 4096.0); // 40 v / 4096 to the bit: the division by 4096 only scales
        for (int i = 0; i < 12; ++i)
            e *= e;
        return e;
    }
    // The control current's fixed-point map: (7.4028528e-36 junction (x))^0.333333,
    // of one lane and of a pair (each lane's result its own alone).
    static double controlCurrent (double x) noexcept;
    static PairMath::Pair controlCurrents (PairMath::Pair x) noexcept;
    // (1 + d)^(0.333333 4096) by its binomial series to the eighth term, for
    // |d| <= 1e-5: the map's ratio between two junction voltages x and xc,
    // d = (x - xc) 40 / 4096 / (1 + 40 xc / 4096).
    static PairMath::Pair junctionRatio (PairMath::Pair d) noexcept
    {
        constexpr double N = 0.333333 * 4096.0;
        constexpr double b2 = N * (N - 1.0) / 2.0, b3 = b2 * (N - 2.0) / 3.0, b4 = b3 * (N - 3.0) / 4.0;
        constexpr double b5 = b4 * (N - 4.0) / 5.0, b6 = b5 * (N - 5.0) / 6.0, b7 = b6 * (N - 6.0) / 7.0;
        const PairMath::Pair d2 = d * d;
        return ((1.0 + N * d) + d2 * (b2 + b3 * d)) + (d2 * d2) * ((b4 + b5 * d) + d2 * (b6 + b7 * d));
    }
    static float taper (float u) noexcept { return (std::pow (5.445f, u) - 1.0f) / 4.445f; }

    Channel getChannel (int c) const noexcept;
    double getSustain() const noexcept { return (double) sustain; }
    double getReleaseConductance() const noexcept { return releaseConductance; }
    int getSustainLength() const noexcept { return sustainLength; }
    // The most Newton steps one solve has taken since construction, and the
    // solves that ended without settling (out of steps, or at an iterate
    // that was not finite), for tests.
    int getWorstIterations() const noexcept { return worstIterations; }
    int getUnsettledSolves() const noexcept { return unsettledSolves; }

private:
    // Both channels' circuit state lane by lane (PairMath), and the last six
    // steps' changes of the bases and the envelope (Newton's start), a ring
    // whose newest entry is at `newest`. Mono runs both lanes on the same
    // input, so the right lane stays the left's.
    struct Lanes
    {
        PairMath::Pair g, a, o, r, t, w;
        PairMath::Pair changesO[6], changesR[6], changesT[6];
        int newest = 0;
        // Where the control current was last taken (xc, the junction's
        // voltage), its value there, 40 / 4096 / (1 + 40 xc / 4096), and
        // the steps it has been carried since it was computed anew (each
        // lane its own count, so a channel's current never depends on when
        // the other's was taken).
        PairMath::Pair xc, cc, qc, sinceTaken;
    };
    static Lanes lanesAt (const Channel& c) noexcept;

    void stepRamp() noexcept;
    // One step of both lanes: the VCA voltages in, the splitter's outputs
    // out (the control currents in live.w). mono: the lanes' inputs are the
    // same (one channel's tables read once).
    FDEK_FILTER_INLINE PairMath::Pair step (PairMath::Pair v, bool mono) noexcept;
    FDEK_FILTER_INLINE void splitter (PairMath::Pair x, PairMath::Pair& b, PairMath::Pair& c, int lanes) noexcept;
    FDEK_FILTER_INLINE PairMath::Pair carriedCurrents (PairMath::Pair x) noexcept;
    // The rare paths of a step (FDEK_RARE_PATH): the current taken anew, the
    // splitter through its readers, the full Newton step, a shortened one.
    FDEK_RARE_PATH PairMath::Pair evaluatedCurrents (PairMath::Pair x, PairMath::Mask lanes) noexcept;
    FDEK_RARE_PATH void splitterByReaders (PairMath::Pair x, PairMath::Pair& b, PairMath::Pair& c, int lanes) noexcept;
    template <typename L, bool reverseJunctions>
    void newtonStep (L o, L r, L t, L g, L a, L dPrev1, L dPrev2, L tPrev, L& deltaO, L& deltaR,
                     L& deltaT) const noexcept;
    FDEK_RARE_PATH void fullNewtonStep (PairMath::Pair o, PairMath::Pair r, PairMath::Pair t, PairMath::Pair g,
                                        PairMath::Pair a, PairMath::Pair dPrev1, PairMath::Pair dPrev2,
                                        PairMath::Pair tPrev, PairMath::Pair& deltaO, PairMath::Pair& deltaR,
                                        PairMath::Pair& deltaT) const noexcept;
    FDEK_RARE_PATH void limitJunctions (PairMath::Pair o, PairMath::Pair r, PairMath::Pair t, PairMath::Pair& deltaO,
                                        PairMath::Pair& deltaR, PairMath::Pair& deltaT) const noexcept;

    BossTransistorBTableReader tableB;
    BossTransistorCTableReader tableC;
    float releaseKnob = 0.0f, compression = 0.0f;
    float sustainTarget = 1.0f, sustain = 1.0f, sustainStep = 0.0f;
    int sustainCounter = 0, sustainLength = 256;
    Lanes live {}, saved {};
    static const Channel restPoint;
    double k0 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0;
    double j1 = 0, j2 = 0, j3 = 0, j4 = 0, j5 = 0, j6 = 0, j7 = 0;
    double releaseConductance = 0.0, G = 0.0, m = 0.0;
    // Where each kind of junction starts to conduct at this rate (volts): the
    // clamp diodes, the base-emitter and the base-collector junctions.
    double kneeClamp = 0.0, kneeEmitter = 0.0, kneeCollector = 0.0;
    int worstIterations = 0, unsettledSolves = 0;
};

class BossCompressor : public CompressorEngine<BossCompressor, true>
{
public:
    static constexpr int numVcaParameters = (int) rows.size();
    // From rest its attack settles within about a decibel in 50 ms.
    static constexpr double primeSeconds = 0.05;
    static constexpr int warmUpSteps = 3000;

    BossCompressor();

    // The frame's, then the warm-up's length at this rate.
    void setSampleRate (float rate) override;
    // The frame's, then a warm-up due at the next prepare.
    void initialise() override;

    // What the frame drives (CompressorEngine): the stages, the control
    // currents back at the settled point the warm-up saved (every block
    // returns there), the two designs.
    auto stages() noexcept { return std::tie (dcBlocker, preVca, vcaLowpass, rectifier, outputHighpass); }
    void clearMemories() noexcept
    {
        currentLeft = savedLeft;
        currentRight = savedRight;
    }
    void updateCompression() noexcept;
    void updateRelease() noexcept;

    double getControlCurrent (int channel) const noexcept { return channel == 0 ? currentLeft : currentRight; }
    bool isWarmedUp() const noexcept { return warmUpCounter > warmUpLength; }
    int getWarmUpLength() const noexcept { return warmUpLength; }
    const BossTransistorRectifier& getRectifier() const noexcept { return rectifier; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    friend class CompressorEngine<BossCompressor, true>; // runCircuit
    FDEK_FILTER_INLINE void runCircuit (float* left, float* right, int numSamples) noexcept;
    void warmUp() noexcept;
    double vca (double filtered, double highpassed, double& current) const noexcept;
    void vcaStereo (double filteredLeft, double filteredRight, double highpassedLeft, double highpassedRight,
                    double& left, double& right) noexcept;

    OnePoleV2 dcBlocker;
    BossPreVCAFilter preVca;
    TanhTable tanhTable;
    OnePoleV2 vcaLowpass;
    BossTransistorRectifier rectifier;
    OnePoleV2 outputHighpass;
    static constexpr double restCurrent = 9.486270598577127e-06;
    double currentLeft = 9.486270598577127e-06, currentRight = 9.486270598577127e-06;
    double savedLeft = 9.486270598577127e-06, savedRight = 9.486270598577127e-06;
    int warmUpCounter = 0;
    int warmUpLength = warmUpSteps;
};

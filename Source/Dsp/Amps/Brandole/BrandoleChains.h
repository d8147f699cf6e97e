#pragma once

// The preamp and power-amp chains of the three Brandole amps (TubeTableChain.h):
//
//   A  Clean:  x 0.5, triode 1 (2-D table), gain network, triode 2, tone stack
//      Drive:  two first triodes on the same table side by side, one behind
//              the drive gain network and one behind the clean one, summed
//              before triode 2, then the tone stack (no input halving)
//   B  Clean:  gain network, triode 2, coupling network, triode 3, tone stack
//      Drive:  triode 1 (2-D) ahead of the same circuit
//   C  Clean:  x 0.6, 10 Hz high-pass, triode 1 (2-D), gain network, diode
//              clipper, triode 3, tone stack (fixed output divider), master
//      Drive:  10 Hz high-pass, triode 1 (2-D), coupling network, triode 2,
//              gain network, diode clipper, triode 3, tone stack, master
//
// The tone stacks of A and B carry the master pot; C has a master network of
// its own. Every power amp is one circuit with a row of constants: input
// high-pass and 10 kHz low-pass, the feedback (taken from the power tubes,
// scaled, shaped by the presence network, high-passed at 30 Hz and
// subtracted from the input, a loop solved within each sub-sample), the phase inverter (1-D
// table), a coupling high-pass, the push-pull pair (1-D table, with sag and
// bias), the 10 Hz output high-pass and a make-up gain at the block output.
//
// The readers are public: the engine lends them their tables by its table
// of loans. Knob setters hand the position to the stage, which holds it;
// the update operations design the stage behind a knob group.

#include "Dsp/Amps/Frame/BakedTableReaders.h"
#include "Dsp/Amps/Stages/BrandoleStages.h"
#include "Dsp/Amps/Stages/ThreeKnobToneStack.h"
#include "Dsp/Amps/Frame/TubeTableChain.h"
#include "Dsp/Amps/Frame/TubeTableKnobs.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/TableReaders.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

// The knobs every Brandole preamp carries: Gain, Low, Mid, High, Master
// (Low, Mid and High on the tone stack, as many chains take them).
template <class Derived>
class BrandolePreAmp : public TubeTableChain<Derived>
    , public PreAmpKnobs<Derived>
{
public:
    void updateToneStack() { chain().toneStack.update(); }

private:
    Derived& chain() noexcept { return static_cast<Derived&> (*this); }
};

//==============================================================================
// Brandole A
class JTM45CleanPreAmp final : public BrandolePreAmp<JTM45CleanPreAmp>
{
public:
    JTM45CleanPreAmp()
    {
        clearState();
        initialise();
    }

    void updateGainStage() { gainStage.update(); }

    // Where Gain and Master stand on their stages: for tests.
    float getGainPosition() const noexcept { return gainStage.getPosition (0); }
    float getMasterPosition() const noexcept { return toneStack.getMaster(); }

    BakedTube2TableReader tube1;
    Tube1TableReader tube2;

    template <class X>
    void step (X x) noexcept
    {
        x *= 0.5;
        x.through (tube1);
        x.through (gainStage);
        x.through (tube2);
        x.through (toneStack);
    }

private:
    friend TubeTableChain<JTM45CleanPreAmp>;
    friend BrandolePreAmp<JTM45CleanPreAmp>;
    friend PreAmpKnobs<JTM45CleanPreAmp>;
    friend ToneStackKnobs<JTM45CleanPreAmp>;

    auto filters() noexcept { return std::tie (gainStage, toneStack); }
    auto readers() noexcept { return std::tie (tube1, tube2); }
    void passGain (float v) noexcept { gainStage.setGain (v); }
    void passMaster (float v) noexcept { toneStack.setMaster (v); }

    JTM45GainStageDrive gainStage;
    JTM45ToneStackStage toneStack;
};

class JTM45DrivePreAmp final : public BrandolePreAmp<JTM45DrivePreAmp>
{
public:
    JTM45DrivePreAmp()
    {
        clearState();
        initialise();
    }

    void updateGainStage()
    {
        gainStageA.update();
        gainStageB.update();
    }

    float getGainPosition() const noexcept { return gainStageA.getPosition (0); }
    float getMasterPosition() const noexcept { return toneStack.getMaster(); }

    BakedTube2TableReader tube1, tube1B;
    Tube1TableReader tube2;

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        double pathB[N];
        for (int i = 0; i < N; ++i)
            pathB[i] = x[i];
        const auto v = Lanes<N>::over (pathB);
        throughTwins (tube1, tube1B, firstTriodesAlike, x, v);
        x.through (gainStageA);
        v.through (gainStageB);
        for (int i = 0; i < N; ++i)
            x[i] = pathB[i] + x[i];
        x.through (tube2);
        x.through (toneStack);
    }

private:
    friend TubeTableChain<JTM45DrivePreAmp>;
    friend BrandolePreAmp<JTM45DrivePreAmp>;
    friend PreAmpKnobs<JTM45DrivePreAmp>;
    friend ToneStackKnobs<JTM45DrivePreAmp>;

    auto filters() noexcept { return std::tie (gainStageA, gainStageB, toneStack); }
    auto readers() noexcept { return std::tie (tube1, tube1B, tube2); }
    void noteTwins() noexcept { firstTriodesAlike = tube1B.readsLike (tube1); } // one valve's two halves
    void passGain (float v) noexcept
    {
        gainStageA.setGain (v);
        gainStageB.setGain (v);
    }
    void passMaster (float v) noexcept { toneStack.setMaster (v); }

    JTM45GainStageDrive gainStageA;
    JTM45GainStageClean gainStageB;
    JTM45ToneStackStage toneStack;
    bool firstTriodesAlike = false;
};

//==============================================================================
// Brandole B: the Drive preamp is the Clean circuit behind a first triode
// (2-D) of its own.
struct BrandoleNone
{
};

template <bool firstTriode>
class M800PreAmp final : public BrandolePreAmp<M800PreAmp<firstTriode>>
{
public:
    M800PreAmp()
    {
        this->clearState();
        this->initialise();
    }

    void updateGainStage() { gainStage.update(); }

    float getGainPosition() const noexcept { return gainStage.getPosition (0); }
    float getMasterPosition() const noexcept { return toneStack.getMaster(); }

    std::conditional_t<firstTriode, BakedTube2TableReader, BrandoleNone> tube1;
    Tube1TableReader tube2, tube3;

    template <class X>
    void step (X x) noexcept
    {
        if constexpr (firstTriode)
            x.through (tube1);
        x.through (gainStage);
        x.through (tube2);
        x.through (postSecondTube);
        x.through (tube3);
        x.through (toneStack);
    }

private:
    friend TubeTableChain<M800PreAmp>;
    friend BrandolePreAmp<M800PreAmp>;
    friend PreAmpKnobs<M800PreAmp>;
    friend ToneStackKnobs<M800PreAmp>;

    auto filters() noexcept { return std::tie (gainStage, postSecondTube, toneStack); }
    auto readers() noexcept
    {
        if constexpr (firstTriode)
            return std::tie (tube1, tube2, tube3);
        else
            return std::tie (tube2, tube3);
    }
    void passGain (float v) noexcept { gainStage.setGain (v); }
    void passMaster (float v) noexcept { toneStack.setMaster (v); }

    M800GainStage gainStage;
    M800PostSecondTubeStage postSecondTube;
    M800ToneStackStage toneStack;
};

using M800CleanPreAmp = M800PreAmp<false>;
using M800DrivePreAmp = M800PreAmp<true>;

//==============================================================================
// Brandole C: the Clean preamp scales its input by 0.6; the Drive preamp
// puts a coupling network and a second triode between the first triode and
// its own gain network. Both then clip in the diode and end in triode 3, the
// tone stack and the master network.
template <class GainStage, bool drive>
class M900PreAmp final : public BrandolePreAmp<M900PreAmp<GainStage, drive>>
{
public:
    M900PreAmp()
    {
        this->clearState();
        this->initialise();
    }

    void updateGainStage() { gainStage.update(); }
    void updateMasterStage() { masterStage.update(); }

    float getGainPosition() const noexcept { return gainStage.getPosition (0); }
    float getMasterPosition() const noexcept { return masterStage.getPosition (0); }

    BakedTube2TableReader tube1;
    std::conditional_t<drive, Tube1TableReader, BrandoleNone> tube2;
    Diode1TableReader diode;
    Tube1TableReader tube3;

    template <class X>
    void step (X x) noexcept
    {
        if constexpr (! drive)
            x *= 0.6;
        x.through (inputHighpass);
        x.through (tube1);
        if constexpr (drive)
        {
            x.through (postFirstTube);
            x.through (tube2);
        }
        x.through (gainStage);
        x.through (diode);
        x.through (tube3);
        x.through (toneStack);
        x.through (masterStage);
    }

private:
    friend TubeTableChain<M900PreAmp>;
    friend BrandolePreAmp<M900PreAmp>;
    friend PreAmpKnobs<M900PreAmp>;
    friend ToneStackKnobs<M900PreAmp>;

    auto filters() noexcept
    {
        if constexpr (drive)
            return std::tie (inputHighpass, postFirstTube, gainStage, toneStack, masterStage);
        else
            return std::tie (inputHighpass, gainStage, toneStack, masterStage);
    }
    auto readers() noexcept
    {
        if constexpr (drive)
            return std::tie (tube1, tube2, diode, tube3);
        else
            return std::tie (tube1, diode, tube3);
    }
    void setCutoffs() noexcept { inputHighpass.setCutoff (10.0f); }
    void passGain (float v) noexcept { gainStage.setGain (v); }
    void passMaster (float v) noexcept { masterStage.setMaster (v); }

    OnePoleHighpass inputHighpass;
    std::conditional_t<drive, M900DrivePostFirstTubeStage, BrandoleNone> postFirstTube;
    GainStage gainStage;
    M900ToneStackStage toneStack;
    M900MasterStage masterStage;
};

using M900CleanPreAmp = M900PreAmp<M900CleanGainStage, false>;
using M900DrivePreAmp = M900PreAmp<M900DriveGainStage, true>;

//==============================================================================
// The power amps: one circuit, a row of constants per amp and channel.
struct BrandolePowerAmpCircuit
{
    float inputHighpassHz;
    float couplingHighpassHz; // between the phase inverter and the power tubes
    double feedbackCoefficient;
    float makeUpGain;
};

namespace BrandolePowerAmpCircuits
{
    //                                                      input  coupling  feedback        make-up
    inline constexpr BrandolePowerAmpCircuit jtm45Clean { 4.0f, 7.0f, 0.02236067977, 0.0010625f };
    inline constexpr BrandolePowerAmpCircuit jtm45Drive { 4.0f, 7.0f, 0.02236067977, 0.00075f };
    inline constexpr BrandolePowerAmpCircuit m800Clean { 7.0f, 32.88f, 0.039, 0.001875f };
    inline constexpr BrandolePowerAmpCircuit m800Drive { 7.0f, 32.88f, 0.039, 0.000625f };
    inline constexpr BrandolePowerAmpCircuit m900Clean { 4.0f, 15.0f, 0.048507125, 0.003f };
    inline constexpr BrandolePowerAmpCircuit m900Drive { 4.0f, 15.0f, 0.048507125, 0.00105f };
}

template <class Presence, const BrandolePowerAmpCircuit& Circuit>
class BrandolePowerAmp final : public TubeTableChain<BrandolePowerAmp<Presence, Circuit>>
    , public PushPullKnobs<BrandolePowerAmp<Presence, Circuit>>
{
    using Frame = TubeTableChain<BrandolePowerAmp<Presence, Circuit>>;

public:
    static constexpr float makeUpGain = Circuit.makeUpGain;
    static constexpr float feedbackHighpassHz = 30.0f;
    static constexpr float outputHighpassHz = 10.0f;
    static constexpr float inputLowpassHz = 10000.0f;
    // The pair's table reads grid volts around the tubes' idle (about -40 V
    // for 40 mA). The Bias pot moves the grid +-10 V: about 9 mA (cold,
    // crossover distortion) to 120 mA (hot). A +-40 V span put the cold end
    // at -80 V, far past cut-off (0.04 mA), where the pair stops playing a
    // note long before it would fade, and the hot end at 0 V.
    static constexpr float biasRange = 20.0f;

    BrandolePowerAmp()
    {
        powerTubes.setGridBias (0.0f);
        powerTubes.setBiasRange (biasRange);
        this->clearState();
        this->initialise();
    }

    void setPresence (float value) noexcept { presence.setPresence (value); }

    void updatePresenceStage() { presence.update(); }

    SegmentTube1TableReader inverter;
    SegmentTubePP1SagBias powerTubes;

    // The loop's lines start at rest: no input, the inverter at 0, the pair
    // at its operating point (the tables, once lent, give the slopes there).
    void clearState() override
    {
        Frame::clearState();
        for (auto& m : loop)
        {
            m = {};
            if (inverter.getTable() != nullptr && powerTubes.getTable() != nullptr)
            {
                m.w = inverter.lookupWithSlope (0.0, m.inverterSlope);
                m.pairSlope = powerTubes.restingSlope();
            }
        }
    }

    // The loop from the power tubes through the presence network and the
    // 30 Hz high-pass back to the phase inverter's input has no delay in the
    // circuit, and it is solved so here: the feedback subtracted from a
    // sub-sample is the one its own output gives. Delayed by one sub-sample,
    // the same loop rang at half the rate and, with tubes three to four times
    // as strong, oscillated there.
    //
    // With y the pair's output, the feedback is G y + r: G the presence
    // network's and the high-pass's direct gains times the feedback
    // coefficient, r what their memories give. The inverter, the coupling
    // high-pass (c v + c0, c0 from its memory) and the pair are taken as
    // lines through the previous sub-sample's points with its slopes (the
    // tables give both), so that u = x - G y (u) - r is solved in one
    // division; then u runs through the exact curves, and the memories take
    // the exact values. What the lines miss (the change of slope over one
    // sub-sample) is all that is left out: on straight tables the solution
    // is exact.
    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (inputHighpass);
        x.through (inputLowpass);
        presence.advance();
        powerTubes.beginSubSample();
        const auto gains = loopGains (presenceFromPair);
        double y[N], fb[N];
        for (int i = 0; i < N; ++i)
            y[i] = x[i];
        solveSubSample<N> (y, gains, loop, fb);
        presenceFromPair = presence.inputGain() * Circuit.feedbackCoefficient;
        for (int i = 0; i < N; ++i)
        {
            x[i] = y[i];
            this->feedback[i] = fb[i]; // the feedback this sub-sample subtracted (up to the lines' miss)
        }
        x.through (outputHighpass);
    }

    // The same over a run of sub-samples (the frame takes this form for
    // host-rate stereo blocks), a sub-sample at a time as above, with the
    // loop's points held in a local copy for the run instead of stored and
    // read back in every sub-sample. While the presence network does not
    // glide, its coefficients stay put, and so do the loop's gains: they are
    // formed once for the run, from the same values in the same operations,
    // so the samples are those of the form above. (The filters around the
    // loop stay in the sub-sample: run stage by stage, each one-pole's own
    // recursion would wait alone, where here it runs in the loop's waits.)
    template <int N>
    void step (LaneBlock<N> x) noexcept
    {
        LoopPoint points[N];
        double fb[N];
        for (int i = 0; i < N; ++i)
        {
            points[i] = loop[i];
            fb[i] = this->feedback[i];
        }
        const auto subSample = [&] (int k, const LoopGains& gains) noexcept {
            const auto lanes = x.at (k);
            lanes.through (inputHighpass);
            lanes.through (inputLowpass);
            powerTubes.beginSubSample();
            double y[N];
            for (int i = 0; i < N; ++i)
                y[i] = lanes[i];
            solveSubSample<N> (y, gains, points, fb);
            for (int i = 0; i < N; ++i)
                lanes[i] = y[i];
            lanes.through (outputHighpass);
        };
        const double presenceToFeedback = Circuit.feedbackCoefficient;
        int k = 0;
        for (; k < x.length && presence.isRamping(); ++k)
        {
            presence.advance();
            subSample (k, loopGains (presenceFromPair));
            presenceFromPair = presence.inputGain() * presenceToFeedback;
        }
        if (k < x.length)
        {
            // The first sub-sample still reads the last one's presence gain.
            subSample (k++, loopGains (presenceFromPair));
            presenceFromPair = presence.inputGain() * presenceToFeedback;
            const auto gains = loopGains (presenceFromPair);
            for (; k < x.length; ++k)
                subSample (k, gains);
        }
        for (int i = 0; i < N; ++i)
        {
            loop[i] = points[i];
            this->feedback[i] = fb[i];
        }
    }

private:
    friend Frame;
    friend PushPullKnobs<BrandolePowerAmp>;

    auto pushPullPairs() noexcept { return std::tie (powerTubes); }

    // Per lane: the previous sub-sample's inverter input u and output w, pair
    // input v and output y, the two curves' slopes there, and the 30 Hz
    // high-pass's memory before that sub-sample's feedback entered it.
    struct LoopPoint
    {
        double u = 0.0, w = 0.0, v = 0.0, y = 0.0, inverterSlope = 0.0, pairSlope = 0.0, feedbackStateBefore = 0.0;
        double presenceRest = 0.0; // the presence output of that sub-sample less its part from y
    };

    // The loop's gains for one sub-sample: they follow the filters' designs,
    // the presence network's coefficients in use and (yToU) the presence gain
    // of the sub-sample before.
    struct LoopGains
    {
        double memoryGain;     // the 30 Hz high-pass's memory before the last feedback, to r
        double restFromOutput; // the presence network's rest, to r
        double loopGain;
        double couplingDirect, couplingK;
        double yToU; // the last pair output, to u
        double presenceOutputGain;
    };

    LoopGains loopGains (double lastPresenceFromPair) const noexcept
    {
        // The 30 Hz high-pass (trapezoidal: output p - (g p + s) k, memory
        // after p: a p + b s) and the presence network (output c p' + its
        // memory's part) in a row. The feedback's rest r is formed from the
        // last presence output and the high-pass's memory before it, so that
        // a sub-sample waits for one product with that output, not for the
        // high-pass to finish the sub-sample before.
        const double g = feedbackHighpass.getG(), k = feedbackHighpass.getK();
        const double feedbackDirect = 1.0 - g * k;
        const double stateFromInput = g + g * k * (1.0 - g), stateFromState = k * (1.0 - g);
        LoopGains c;
        c.memoryGain = -k * stateFromState;
        c.restFromOutput = feedbackDirect * presence.outputFeedbackGain() + k * stateFromInput;
        c.loopGain = feedbackDirect * presence.inputGain() * Circuit.feedbackCoefficient;
        c.couplingDirect = 1.0 - couplingHighpass.getG() * couplingHighpass.getK();
        c.couplingK = couplingHighpass.getK();
        // The presence network's last output and its input memory both follow
        // the last pair output y' (the output as a y' + b, b kept per lane),
        // so y' is folded into one gain here: y' reaches u through one
        // product and one sum, not through the network's rounding and its
        // memory. Unrounded here; the memories still take rounded values.
        c.yToU = c.restFromOutput * lastPresenceFromPair - c.loopGain
                 - feedbackDirect * presence.inputMemoryGain() * Circuit.feedbackCoefficient;
        c.presenceOutputGain = presence.outputFeedbackGain();
        return c;
    }

    // One sub-sample of the loop on the N lanes of x (the inverter's input
    // in, the pair's output out), after the presence and bias steps: the
    // lines' solve, the exact curves, the memories moved on; the loop's
    // points taken from and left in `points`, the feedback subtracted in fb.
    // Lane by lane in each statement, as the stages' stereo forms run, so
    // that the two lanes' waits overlap; both lanes' divisions in one
    // statement, so that they can share one packed division.
    template <int N>
    void solveSubSample (double* x, const LoopGains& c, LoopPoint* points, double* fb) noexcept
    {
        double u[N], w[N], y[N], inverterSlope[N], pairSlope[N], stateBefore[N];
        double denominator[N], known[N], solve[N];
        for (int i = 0; i < N; ++i)
        {
            const auto& m = points[i];
            const double couplingState = i == 0 ? couplingHighpass.getLeftState() : couplingHighpass.getRightState();
            // The pair's input and output as lines in u.
            const double vSlope = c.couplingDirect * m.inverterSlope;
            const double vAtZero = c.couplingDirect * (m.w - m.inverterSlope * m.u) - couplingState * c.couplingK;
            const double loopSlope = std::max (0.0, m.pairSlope * (c.loopGain * vSlope)); // a falling table segment: no solve
            denominator[i] = 1.0 + loopSlope;
            const double restOfMemories = c.memoryGain * m.feedbackStateBefore - c.restFromOutput * m.presenceRest;
            known[i] = x[i] - m.pairSlope * (c.loopGain * (vAtZero - m.v)) - restOfMemories;
        }
        for (int i = 0; i < N; ++i)
            solve[i] = 1.0 / denominator[i];
        for (int i = 0; i < N; ++i)
            u[i] = (known[i] + c.yToU * points[i].y) * solve[i];
        for (int i = 0; i < N; ++i)
            w[i] = inverter.lookupWithSlope (u[i], inverterSlope[i]);
        double v[N];
        for (int i = 0; i < N; ++i)
            v[i] = w[i];
        Lanes<N>::over (v).through (couplingHighpass);
        for (int i = 0; i < N; ++i)
            y[i] = v[i];
        powerTubes.processWithSlopes<N> (y, pairSlope);
        double presenceRest[N];
        for (int i = 0; i < N; ++i)
            presenceRest[i] = presence.restingFromInput (i) - c.presenceOutputGain * presence.lastOutput (i);
        for (int i = 0; i < N; ++i)
            fb[i] = presence.take (i, y[i] * Circuit.feedbackCoefficient);
        for (int i = 0; i < N; ++i)
            stateBefore[i] = i == 0 ? feedbackHighpass.getLeftState() : feedbackHighpass.getRightState();
        Lanes<N>::over (fb).through (feedbackHighpass);
        for (int i = 0; i < N; ++i)
        {
            points[i] = { u[i], w[i], v[i], y[i], inverterSlope[i], pairSlope[i], stateBefore[i], presenceRest[i] };
            x[i] = y[i];
        }
    }

    auto filters() noexcept
    {
        return std::tie (inputHighpass, couplingHighpass, feedbackHighpass, presence, outputHighpass, inputLowpass);
    }
    auto readers() noexcept { return std::tie (inverter, powerTubes); }

    void setCutoffs() noexcept
    {
        inputHighpass.setCutoff (Circuit.inputHighpassHz);
        couplingHighpass.setCutoff (Circuit.couplingHighpassHz);
        feedbackHighpass.setCutoff (feedbackHighpassHz);
        inputLowpass.setCutoff (inputLowpassHz);
        outputHighpass.setCutoff (outputHighpassHz);
    }

    OnePoleHighpass inputHighpass, couplingHighpass, feedbackHighpass;
    Presence presence;
    OnePoleHighpass outputHighpass;
    OnePoleLowpass inputLowpass;

    LoopPoint loop[2];
    double presenceFromPair = 0.0; // that sub-sample's presence output per unit of y
};

using JTM45CleanPowerAmp = BrandolePowerAmp<JTM45PresenceStage, BrandolePowerAmpCircuits::jtm45Clean>;
using JTM45DrivePowerAmp = BrandolePowerAmp<JTM45PresenceStage, BrandolePowerAmpCircuits::jtm45Drive>;
using M800CleanPowerAmp = BrandolePowerAmp<M800PresenceStage, BrandolePowerAmpCircuits::m800Clean>;
using M800DrivePowerAmp = BrandolePowerAmp<M800PresenceStage, BrandolePowerAmpCircuits::m800Drive>;
using M900CleanPowerAmp = BrandolePowerAmp<M900PresenceStage, BrandolePowerAmpCircuits::m900Clean>;
using M900DrivePowerAmp = BrandolePowerAmp<M900PresenceStage, BrandolePowerAmpCircuits::m900Drive>;

// Every distinct chain of the family, for the build-once declarations of
// TubeTableChain.h: compiled in Modules/ModuleAmpBrandoleModels.cpp.
#define FDEK_BRANDOLE_CHAINS(X) \
    X (JTM45CleanPreAmp)        \
    X (JTM45DrivePreAmp)        \
    X (M800CleanPreAmp)         \
    X (M800DrivePreAmp)         \
    X (M900CleanPreAmp)         \
    X (M900DrivePreAmp)         \
    X (JTM45CleanPowerAmp)      \
    X (JTM45DrivePowerAmp)      \
    X (M800CleanPowerAmp)       \
    X (M800DrivePowerAmp)       \
    X (M900CleanPowerAmp)       \
    X (M900DrivePowerAmp)
FDEK_BRANDOLE_CHAINS (FDEK_TUBE_TABLE_CHAIN_EXTERN)

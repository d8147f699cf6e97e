#pragma once

// The wah pedals: the resonant filter of a wah modelled as its third-order
// analog circuit, H(s) = (b3 s^3 + b2 s^2 + b1 s) / (a3 s^3 + a2 s^2 + a1 s
// + a0), whose coefficients are weighted sums of products of the element
// values: the two sides Ra, Rb of the 100 k pedal pot, the Q resistance RQ
// and the Range capacitance C. Every sample the coefficients follow the
// smoothed controls and are mapped by the bilinear transform at 2 fs (not
// prewarped), so sweeping needs no coefficient ramps. An envelope follower
// can add the input's envelope to the pedal (auto-wah), upward or, with
// SweepDownOn, downward; in stereo one control for both channels (LinkOn,
// driven by the louder one) or one per channel.
//
// The filter runs as three trapezoidal integrators in controller form (a
// zero-delay loop solved per sample), not as a direct-form difference
// equation: at fixed values both are the same bilinear transform, but when
// Range changes the capacitance up to 14x within milliseconds on a loud
// input, the direct form's output history, re-weighted by new coefficients,
// swung to about 30x the input, while the integrator states carry the
// signal through the change (about 10x at full Q, near the steady gain).
//
// A knob that jumps (Range or Q by more than 1/32 of its travel at one
// block start, or SweepDownOn flipped) leaves even those states to a tone
// they do not belong to: at the new values the filter rings at its own
// resonance against the tone, up to 10 dB over either setting held. So the
// filter at the new values is settled first on the last 85 ms of input
// (InputHistory, with the control as it stands) and the output crossfades
// to it over 5 ms from the filter at the old values, which plays on until
// then; smaller moves glide on the control smoothers. Switched on from a
// clean state, the filter and the follower are settled the same way on what
// was heard while off, and the smoothers start on their knobs.
//
// The three pedals differ in their Q law, their RQ and C spans and the
// weights of the circuit polynomials: one row each of WahModels.

#include "Dsp/Blocks/EnvelopeFollower.h"
#include "Dsp/Blocks/ParamSmoother.h"
#include "Dsp/Effects/Filter/InputHistory.h"
#include "Dsp/Effects/Filter/PedalFilterRows.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Frame/ModelEngine.h"

struct WahModel
{
    // The element products weighted into the polynomials, in this order.
    enum Product
    {
        RaRbRQ,
        RbRQ,
        RaRQ,
        RaRb,
        Rb,
        Ra,
        C_RaRbRQ,
        C_RbRQ,
        C_RaRQ,
        C_RaRb,
        C_Rb,
        C_Ra,
        numProducts
    };
    enum Coefficient
    {
        a0,
        a1,
        a2,
        a3,
        b1,
        b2,
        b3,
        numCoefficients
    };

    const char* dspName;
    bool powerQ;                          // Q value (16^x - 1)/15, else x
    double rqBase, rqSpan;                // RQ = base + span Q' (span negative: 1000 (1 - Q'))
    double cBase, cSpanMono, cSpanStereo; // C = base + span (1 - R)
    double weights[numCoefficients][numProducts];
};

namespace WahModels
{
    extern const WahModel cryBaby; // "CryBabyWah535Q"
    extern const WahModel vertex;  // "VertexAxisWah"
    extern const WahModel voxGrey; // "VoxGreyWah"
}

class WahEngine : public EffectEngine
    , public PedalFilterRows::Indices<1>
{
    // What the rows drive at block start: the follower's times.
    void updateFollowerTimes() noexcept;

    using Rows = EffectRows<WahEngine>;

public:
    static constexpr auto rows = PedalFilterRows::after (Rows::table ({ Rows::onBypass() }),
                                                         &ParameterRows::run<WahEngine, &WahEngine::updateFollowerTimes>);
    static constexpr auto parameters = ParameterRows::specsOf (rows);
    static_assert (ParameterRows::at (rows, "SweepDownOn") == sweepDownOn, "the pedal's rows after the switch");

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int numWahParameters = (int) rows.size();

    explicit WahEngine (const WahModel& model);

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // The laws of the knobs.
    static float rangeValue (float x) noexcept;
    float qValue (float x) const noexcept;
    static float levelGain (float x) noexcept;
    // The pedal taper: control to F in 0..1.
    static float taper (float control, bool sweepDown) noexcept;

    // The analog polynomial coefficients (a0..a3, b1..b3) for F, Q' and R.
    void analogCoefficients (float F, float qv, float R, bool stereo, double out[WahModel::numCoefficients]) const noexcept;

    const WahModel& getModel() const noexcept { return model; }

    // A knob step larger than this (of its travel, at one block start) is a
    // jump, crossfaded to a settled filter; the crossfade's length.
    static constexpr float jumpStep = 1.0f / 32.0f;
    static constexpr float jumpFadeSeconds = 0.005f;

    // Inspection for tests (audio thread, between blocks).
    bool isCrossfading() const noexcept { return fadeLeft > 0; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;
    void heardWhileOff (const float* left, const float* right, int numSamples) noexcept override;
    bool startWarm() noexcept override;

private:
    // One channel's filter, normalised by a3, for the element values it was
    // made for: a pedal at rest (or moved once per block by a host) keeps
    // the same values sample after sample, and the set is made again only
    // when one of them changes. The integrators' step is held as its state
    // matrix: each new state, and the output, is a weighted sum of the three
    // states and the input (see filter).
    struct Coefficients
    {
        float F = -1.0f, qv = 0.0f, R = 0.0f; // F < 0: none made yet
        bool stereo = false;
        double g = 0.0;
        double m[3][4] {}; // s1, s2, s3 from (s1, s2, s3, u), less the state itself
        double y[4] {};    // the output from (s1, s2, s3, u)
    };

    // The three integrator states of one channel, and its coefficients.
    struct History
    {
        double s1 = 0, s2 = 0, s3 = 0;
        Coefficients k;
    };

    // The pedal taper of the last control value, likewise.
    struct Taper
    {
        float control = -1.0f, F = 0.0f;
        bool down = false;

        float of (float c, bool sweepDown) noexcept
        {
            if (! (c == control && sweepDown == down))
            {
                control = c;
                down = sweepDown;
                F = taper (c, sweepDown);
            }
            return F;
        }
    };

    // The filter at one set of knobs: both channels' states and tapers, the
    // knobs it plays (their stored values) and its sweep direction. The
    // one playing follows its knobs through the range and Q smoothers; the
    // one fading out after a jump keeps the element values it had.
    struct Slot
    {
        History left, right;
        Taper taperLeft, taperRight;
        float rangeKnob = 0.5f, qKnob = 0.5f;
        float R = 0.0f, qv = 0.0f; // fading out: its element values
        bool down = false;
    };

    // The block's settings (range and q: the playing filter's, once
    // startBlock has run).
    struct Block
    {
        bool down, link, stereo;
        float pedal, level, range = 0.0f, q = 0.0f; // targets of the smoothers
    };

    void design (Coefficients& k, float F, float qv, float R, bool stereo, double g) const noexcept;
    double filter (History& h, double x, float F, float qv, float R, bool stereo) const noexcept;
    void setFollower() noexcept;

    Block blockSettings (bool stereo) const noexcept;
    // The playing filter settled on the input heard, at its knobs and the
    // control as it stands.
    void settle (const Block& b) noexcept;
    // At block start: the switch-on's settling, or a jump's crossfade.
    void startBlock (const Block& b) noexcept;
    // Samples from `from` on, sample by sample; with the outgoing filter
    // while the crossfade runs (crossfading), until it ends. Returns the
    // samples done.
    template <bool crossfading>
    int run (float* l, float* r, int from, int numSamples, const Block& b) noexcept;

    const WahModel& model;
    EnvelopeFollower follower;
    ParamSmoother pedalSmoother, rangeSmoother, qSmoother, levelSmoother;
    Slot playing, outgoing;
    InputHistory history;
    float fadeWeight = 1.0f, fadeStep = 1.0f;
    int fadeLeft = 0;
    bool warmPending = false;
    double K = 88200.0;
    double integratorStep = 1.0 / K; // 1 / (2 fs), the trapezoidal integrators' g
};

using CryBabyWah535Q = ModelEngine<WahEngine, WahModels::cryBaby>;
using VertexAxisWah = ModelEngine<WahEngine, WahModels::vertex>;
using VoxGreyWah = ModelEngine<WahEngine, WahModels::voxGrey>;

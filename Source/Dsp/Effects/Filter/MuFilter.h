#pragma once

// MuFilter: an envelope-controlled resonant two-pole filter with three modes
// (low-pass, band-pass, high-pass), after a classic state-variable envelope
// filter. The pedal plus the input's envelope sets a variable resistance R
// (37.5 k .. 220 k along a log taper), which with the Range capacitor sets
// the centre 1/(2 pi R C); Q sets the resonance resistance (quality 1.78 ..
// 17.7). Each mode is one voice (MuVoice) with its own follower, smoothers
// and history; the engine runs the selected one and crossfades to a newly
// selected one over the rate band's ramp, by the frame's shared fade step.
//
// As in the wahs, the filter runs as trapezoidal integrators in controller
// form with the zero-delay loop solved per sample: the bilinear transform at
// 2 fs at fixed values, and the signal carried through fast control moves.
//
// As in the wahs too, a filter must not take far other element values, or
// start, from a state that does not belong to the tone it hears: it rings
// at its resonance against the tone. A jump of Range or Q (more than 1/32
// of the travel at one block start) or a flip of SweepDownOn copies the
// playing voice aside, at its old settings, settles the voice at the new
// ones on the last 85 ms of input (InputHistory) and crossfades to it over
// 5 ms; the voice switched on from a clean state is settled on the input
// the same way.

#include "Dsp/Blocks/EnvelopeFollower.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/ParamSmoother.h"
#include "Dsp/Effects/Filter/InputHistory.h"
#include "Dsp/Effects/Filter/PedalFilterRows.h"
#include "Dsp/Effects/Frame/EffectEngine.h"

#include <array>
#include <memory>

// One mode of the filter.
class MuVoice
{
public:
    enum Kind
    {
        lowpass,
        bandpass,
        highpass
    };

    struct Settings
    {
        bool sweepDown = false, link = false;
        float pedal = 0.0f, range = 0.5f, q = 0.5f, envAmount = 0.0f, attack = 0.2f, release = 0.5f, level = 0.5f;
    };

    explicit MuVoice (Kind kind) noexcept;

    void setSampleRate (float fs) noexcept;
    void clearState() noexcept;
    void initialise() noexcept;
    // Controls snapped to the settings, the follower's coefficients set.
    void prepare (const Settings& s) noexcept;
    // Only the follower's times need recomputing.
    void updateTimes (const Settings& s) noexcept;
    // Range and Q snapped to the settings.
    void jumpTo (const Settings& s) noexcept;
    // Another voice's mode and state (at the same rate), to play on beside it.
    void takeStateOf (const MuVoice& other) noexcept;
    // The filter settled on the input heard, at the control as it stands;
    // warm: the input high-passes and the follower first, from clean (a
    // voice switched on).
    void settle (const InputHistory& heard, const Settings& s, bool stereo, bool warm) noexcept;

    void process (float* left, float* right, int numSamples, const Settings& s) noexcept;

    // Laws.
    static float qValue (float x) noexcept { return (std::pow (16.0f, x) - 1.0f) / 15.0f; }
    static float levelGain (float x) noexcept { return 2.5f * (std::pow (5.445f, x) - 1.0f) / 4.445f; }
    static float sweep (float control, bool sweepDown) noexcept;
    // Element values: resistance of the sweep d, capacitance of the range, resonance resistance.
    static double resistance (float d) noexcept { return 37500.0 + 182500.0 * (double) (1.0f - d); }
    static double capacitance (float range) noexcept { return 1.065e-9 + 2.935e-9 * (double) (1.0f - range); }
    static double resonanceResistance (float qv) noexcept { return 12000.0 + 150000.0 * (double) qv; }

private:
    struct History
    {
        double s1 = 0, s2 = 0;
    };
    double filter (History& h, double x, float d, double c, double rq) const noexcept;

    Kind kind;
    float sampleRate = 44100.0f;
    EnvelopeFollower follower;
    ParamSmoother pedal, range, q, level;
    OnePole highpassA, highpassB;
    History left, right;
};

class MuFilter : public EffectEngine
    , public PedalFilterRows::Indices<2>
{
    // What the rows drive at block start: the crossfade to the type chosen,
    // the follower's times.
    void startTypeCrossfade() noexcept;
    void updateTimes() noexcept;

    using Rows = EffectRows<MuFilter>;

public:
    // The type, then the pedal's rows.
    static constexpr auto rows = PedalFilterRows::after (
        Rows::engine ({
            Rows::design<&MuFilter::startTypeCrossfade> (Rows::choice ("kFilterType", "Type", "Low Pass, Band Pass, High Pass")),
        }),
        &ParameterRows::run<MuFilter, &MuFilter::updateTimes>);
    static constexpr auto parameters = ParameterRows::specsOf (rows);
    static_assert (ParameterRows::at (rows, "SweepDownOn") == sweepDownOn, "the pedal's rows after the type");

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int filterType = ParameterRows::at (rows, "kFilterType");
    static constexpr int numMuParameters = (int) rows.size();

    MuFilter();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    int getActiveType() const noexcept { return activeType; }
    bool isCrossfading() const noexcept { return crossfading; }

    // A knob step larger than this (of its travel, at one block start) is a
    // jump, crossfaded to a settled voice; the crossfade's length.
    static constexpr float jumpStep = 1.0f / 32.0f;
    static constexpr float jumpFadeSeconds = 0.005f;

protected:
    void prepareBody() override;
    void allocateBodyBuffers (int numSamples, bool grow) override;
    void processBody (float* left, float* right, int numSamples) override;
    void heardWhileOff (const float* left, const float* right, int numSamples) noexcept override;
    bool startWarm() noexcept override;

private:
    MuVoice::Settings settings() const noexcept;
    int selectedType() const noexcept;
    // The stored settings with Range, Q and SweepDownOn as the playing voice has them.
    MuVoice::Settings playingSettings() const noexcept;
    // At block start: the switch-on's settling, or a jump's crossfade.
    void startBlock (const MuVoice::Settings& s, bool stereo) noexcept;

    std::array<MuVoice, 3> voices { MuVoice (MuVoice::lowpass), MuVoice (MuVoice::bandpass), MuVoice (MuVoice::highpass) };
    int activeType = 0, targetType = 0;
    bool crossfading = false;
    float oldGain = 1.0f, newGain = 0.0f;
    std::unique_ptr<float[]> copyLeft, copyRight;

    // A jump's crossfade runs from the playing voice copied aside (at the
    // settings it had) to the playing voice at the new ones.
    MuVoice outgoing { MuVoice::lowpass };
    MuVoice::Settings outgoingSettings;
    bool jumpFade = false;
    float playingRange = 0.5f, playingQ = 0.5f;
    bool playingDown = false;
    InputHistory history;
    bool warmPending = false;
};

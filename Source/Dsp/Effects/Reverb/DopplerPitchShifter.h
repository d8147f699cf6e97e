#pragma once

// DopplerPitchShifter: pitch shifting by the Doppler effect of read heads
// moving along a delay line. Two taps sweep the line r times faster than it
// is written (r the pitch ratio), each faded by a half-sine window over its
// sweep of W samples; the taps are half a sweep apart, so one is at full
// level while the other jumps back. A band-limited (40 Hz - 5 kHz) copy of
// the output returns into the line, so every pass is shifted again: the
// shimmer reverb's rising octaves. W grows with the shift (0.4 s of samples
// for an octave) so each head takes about 0.4 s to sweep.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Base/DspBase.h"

#include <memory>

class DopplerPitchShifter : public DspBase
{
public:
    DopplerPitchShifter();

    // The line: the smallest power of two holding half a second (allocates).
    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;
    // Ratio, sweep, taps and base delay from the settings; filter coefficients.
    void update() override;

    void setSemitones (float s) noexcept { semitones = s; }
    void setFine (float f) noexcept { fine = f; }
    void setFeedback (float f) noexcept { feedback = f; }
    void setBaseDelay (float seconds) noexcept { baseDelay = seconds; }

    template <int N>
    void process (Lanes<N> x) noexcept;

    void process (double& x) noexcept { process (Lanes<1>::of (x)); }
    void processStereo (double& left, double& right) noexcept { process (Lanes<2>::of (left, right)); }

    float getRatio() const noexcept { return ratio; }
    double getSweepLength() const noexcept { return W; }
    double getBaseDelaySamples() const noexcept { return baseDelaySamples; }
    double getTapAOffset() const noexcept { return tapA; }
    double getTapBOffset() const noexcept { return tapB; }
    int getBufferLength() const noexcept { return length; }

private:
    double read (const double* b, double offset) const noexcept;

    float semitones = 12.0f, fine = 0.5f, feedback = 0.0f, baseDelay = 0.0f;
    float ratio = 1.0f;
    double W = 0.0, baseDelaySamples = 22.0, tapA = 0.0, tapB = 0.0, tapStep = 0.0;
    int length = 0, write = 0;
    std::unique_ptr<double[]> buffer; // left line, then right line
    double last[2] = { 0.0, 0.0 };
    OnePole lowpass1, lowpass2, highpass1, highpass2;
};

template <int N>
void DopplerPitchShifter::process (Lanes<N> x) noexcept
{
    // The previous outputs, filtered for the feedback.
    const auto y = Lanes<N>::over (last);
    y.through (lowpass1);
    y.through (lowpass2);
    if constexpr (N == 1)
    {
        highpass1.highpassMono (last[0]);
        highpass2.highpassMono (last[0]);
    }
    else
    {
        highpass1.highpassStereo (last[0], last[1]);
        highpass2.highpassStereo (last[0], last[1]);
    }

    const int mask = length - 1;
    for (int c = 0; c < N; ++c)
        buffer[(size_t) (c * length + write)] = (double) feedback * last[c] + x[c];
    write = (write + 1) & mask;

    constexpr double pi = 3.14159265358979323846;
    const double wA = std::sin (pi * tapA / W), wB = std::sin (pi * tapB / W);
    for (int c = 0; c < N; ++c)
    {
        const double* b = buffer.get() + (size_t) (c * length);
        const double out = wA * read (b, tapA) + wB * read (b, tapB);
        last[c] = out;
        x[c] = out;
    }

    for (double* tap : { &tapA, &tapB })
    {
        *tap += tapStep;
        if (*tap < 0.0)
            *tap = W;
        else if (*tap >= W)
            *tap = 0.0;
    }
}

inline double DopplerPitchShifter::read (const double* b, double offset) const noexcept
{
    const int mask = length - 1;
    const double pos = (double) write - baseDelaySamples - offset + (double) length;
    const double whole = std::trunc (pos);
    const int i = (int) (long long) whole & mask;
    const double f = pos - whole;
    return (1.0 - f) * b[i] + f * b[(i + 1) & mask];
}

#pragma once

// Converts a stored impulse response from one sample rate to another (the
// cabinet data at 96 kHz, a user's response at its file's rate). Each output
// sample reads the input's band-limited reconstruction through a low-pass at
// the lower of the two Nyquist frequencies: a Kaiser-windowed sinc (8 zero
// crossings each side, beta 6, about -63 dB beyond the band), so the band up
// to about 0.75 of that Nyquist frequency keeps its level to a few
// hundredths of a dB and nothing above the new band folds back into it
// (below 0.75 of its Nyquist frequency). The output is scaled by
// inRate / outRate, so a response keeps its gain: the level of the sound it
// shapes, not of its samples.
//
// The kernel is symmetric: a response whose first sample is its loudest (a
// direct box, most recorded files) rings a little before it once band-
// limited. That ringing is kept, not cut off (cutting it off tilts the
// band by up to several dB), so the converted response starts leadIn output
// samples late: 8 samples when converting down (about 0.17 ms at 48 kHz),
// 8 input samples' worth when converting up.
//
// The kernel is tabulated once, when the program starts; convert allocates
// nothing and may run on any thread.

namespace BandLimitedResampler
{
    // The output samples by which a conversion delays the response (0 for equal rates).
    int leadIn (double inRate, double outRate) noexcept;

    // The output samples that inLength input samples fill, the lead-in included.
    int convertedLength (int inLength, double inRate, double outRate) noexcept;

    // The input samples that outLength output samples read.
    int inputSpan (int outLength, double inRate, double outRate) noexcept;

    // out[0 .. outLength - 1] from in[0 .. inLength - 1] (samples outside
    // the input count as zero). Equal rates copy. in and out may not overlap.
    void convert (const double* in, int inLength, double inRate, double* out, int outLength, double outRate) noexcept;
}

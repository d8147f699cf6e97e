#pragma once

// RealFft: unscaled real-input discrete Fourier transforms of one
// power-of-two length on FFTW3, in double precision (RealFft: the cabinet and
// impulse-response convolvers) or single precision (RealFftFloat: the
// phase-vocoder pitch shifters).
//
//   forward  N real samples -> N/2 + 1 complex bins, interleaved (re, im),
//            X[k] = sum x[n] e^(-2 pi i k n / N); bins 0 and N/2 carry a zero
//            imaginary part
//   inverse  N/2 + 1 complex bins -> N real samples, unscaled (N times the
//            true inverse), and it overwrites the spectrum it reads
//
// FFTW's planner is not thread-safe and planning allocates, so plans are made
// once per length, precision and process, behind one planner lock shared by
// both precisions, by the first transform of that length constructed
// (construct them off the audio thread). Executing goes through FFTW's
// new-array interface, which is thread-safe: every transform of a length
// shares its plans and works on its owner's buffers, so an audio thread and a
// loader may transform at the same time with buffers of their own.
//
// The plans assume FFTW's alignment: every buffer handed to forward or inverse
// must start at an aligned place of a buffer from allocate(). Spectra laid out
// back to back are kept aligned by spacing them spectrumStride() apart.

#include <cstddef>
#include <memory>

template <typename Sample>
class BasicRealFft
{
public:
    explicit BasicRealFft (int length);

    int getLength() const noexcept { return length; }

    // Values in a spectrum of a length: N/2 + 1 complex bins.
    static constexpr int spectrumSize (int length) noexcept { return length + 2; }

    // Distance between spectra stored back to back: the spectrum size rounded
    // up to 64 bytes, so each of them starts as aligned as the first.
    static constexpr int spectrumStride (int length) noexcept
    {
        constexpr int perLine = 64 / (int) sizeof (Sample);
        return (length + 2 + perLine - 1) & ~(perLine - 1);
    }

    // Real block (N values, left unchanged) -> spectrum (N + 2 values).
    void forward (const Sample* input, Sample* spectrum) const noexcept;

    // Spectrum (N + 2 values, overwritten) -> real block (N values), unscaled.
    void inverse (Sample* spectrum, Sample* output) const noexcept;

    struct FreeBuffer
    {
        void operator() (Sample* buffer) const noexcept;
    };
    using Buffer = std::unique_ptr<Sample[], FreeBuffer>;

    // A zeroed buffer of count values with the alignment the plans expect.
    static Buffer allocate (std::size_t count);

private:
    int length;
    void* forwardPlan;
    void* inversePlan;
};

using RealFft = BasicRealFft<double>;
using RealFftFloat = BasicRealFft<float>;

#pragma once

// RealFft: unscaled real-input discrete Fourier transforms of one
// power-of-two length, in double precision, on FFTW3.
//
//   forward  N real samples -> N/2 + 1 complex bins, interleaved (re, im);
//            bins 0 and N/2 carry a zero imaginary part
//   inverse  N/2 + 1 complex bins -> N real samples, unscaled (N times the
//            true inverse), and it overwrites the spectrum it reads
//
// FFTW's planner is not thread-safe and planning allocates, so plans are made
// once per length and process, behind one planner lock, by the first RealFft
// of that length constructed (construct them off the audio thread). Executing
// goes through FFTW's new-array interface, which is thread-safe: every RealFft
// of a length shares its plans and transforms its owner's buffers, so an audio
// thread and a loader may transform at the same time with buffers of their own.
//
// The plans assume FFTW's alignment: every buffer handed to forward or inverse
// must start at an aligned place of a buffer from allocate(). Spectra laid out
// back to back are kept aligned by spacing them spectrumStride() apart.

#include <cstddef>
#include <memory>

class RealFft
{
public:
    explicit RealFft (int length);

    int getLength() const noexcept { return length; }

    // Doubles in a spectrum of a length: N/2 + 1 complex bins.
    static constexpr int spectrumSize (int length) noexcept { return length + 2; }

    // Distance between spectra stored back to back: the spectrum size rounded
    // up to 64 bytes, so each of them starts as aligned as the first.
    static constexpr int spectrumStride (int length) noexcept { return (length + 2 + 7) & ~7; }

    // Real block (N doubles, left unchanged) -> spectrum (N + 2 doubles).
    void forward (const double* input, double* spectrum) const noexcept;

    // Spectrum (N + 2 doubles, overwritten) -> real block (N doubles), unscaled.
    void inverse (double* spectrum, double* output) const noexcept;

    struct FreeBuffer
    {
        void operator() (double* buffer) const noexcept;
    };
    using Buffer = std::unique_ptr<double[], FreeBuffer>;

    // A zeroed buffer of count doubles with the alignment the plans expect.
    static Buffer allocate (std::size_t count);

private:
    int length;
    void* forwardPlan;
    void* inversePlan;
};

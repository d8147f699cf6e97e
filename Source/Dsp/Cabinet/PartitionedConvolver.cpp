#include "Dsp/Cabinet/PartitionedConvolver.h"

#include <algorithm>
#include <utility>

template <int N>
PartitionedConvolver<N>::PartitionedConvolver()
    : fft (N),
      inputBlock (RealFft::allocate (N)),
      outputRing (RealFft::allocate (N)),
      previousRing (RealFft::allocate (N)),
      sumSpectrum (RealFft::allocate (stride)),
      stagingFrames (RealFft::allocate ((size_t) numPartitions * N)),
      spectraA (RealFft::allocate ((size_t) numPartitions * stride)),
      spectraB (RealFft::allocate ((size_t) numPartitions * stride)),
      spectraC (RealFft::allocate ((size_t) numPartitions * stride)),
      inputSpectra (RealFft::allocate ((size_t) numPartitions * stride)),
      nextSpectra (spectraA.get()),
      activeSpectra (spectraB.get()),
      previousSpectra (spectraC.get())
{
}

template <int N>
void PartitionedConvolver<N>::clear() noexcept
{
    clearNextSpectra();
    std::fill (activeSpectra, activeSpectra + numPartitions * stride, 0.0);
    std::fill (previousSpectra, previousSpectra + numPartitions * stride, 0.0);
    std::fill (inputSpectra.get(), inputSpectra.get() + numPartitions * stride, 0.0);
    std::fill (sumSpectrum.get(), sumSpectrum.get() + stride, 0.0);
    reset();
}

template <int N>
void PartitionedConvolver<N>::clearNextSpectra() noexcept
{
    std::fill (stagingFrames.get(), stagingFrames.get() + numPartitions * N, 0.0);
    std::fill (nextSpectra, nextSpectra + numPartitions * stride, 0.0);
}

template <int N>
void PartitionedConvolver<N>::loadImpulse (const double* ir, int offset) noexcept
{
    for (int p = 0; p < numPartitions; ++p)
    {
        double* frame = stagingFrames.get() + p * N;
        std::copy (ir + offset + p * partitionLength, ir + offset + (p + 1) * partitionLength, frame);
        // Positions B..N-1 stay zero: the linear product of a B-sample block
        // with a B-sample partition fits in N without wrapping round.
        std::fill (frame + partitionLength, frame + N, 0.0);
        fft.forward (frame, nextSpectra + p * stride);
    }
}

template <int N>
void PartitionedConvolver<N>::commitSpectra() noexcept
{
    std::swap (nextSpectra, activeSpectra);
    fading = false;
}

template <int N>
void PartitionedConvolver<N>::commitSpectraWithFade() noexcept
{
    // next -> active -> previous -> free (the next load's)
    double* free = previousSpectra;
    previousSpectra = activeSpectra;
    activeSpectra = nextSpectra;
    nextSpectra = free;
    // The previous path goes on with the output already pending.
    std::copy (outputRing.get(), outputRing.get() + N, previousRing.get());
    fading = true;
}

template <int N>
void PartitionedConvolver<N>::reset() noexcept
{
    std::fill (inputBlock.get(), inputBlock.get() + N, 0.0);
    std::fill (outputRing.get(), outputRing.get() + N, 0.0);
    std::fill (previousRing.get(), previousRing.get() + N, 0.0);
    inCount = 0;
    outIndex = 0;
    ringIndex = 0;
    blocksSinceReset = 0;
}

template <int N>
void PartitionedConvolver<N>::addBlockOutput (const double* spectra, double* ring, int k) noexcept
{
    // Block k - p with partition p; blocks from before a reset are left out
    // (their slots were not cleared).
    double* sum = sumSpectrum.get();
    const double* a = inputSpectra.get() + k * stride;
    const double* b = spectra;
    for (int m = 0; m < 2 * bins; m += 2)
    {
        sum[m] = a[m] * b[m] - a[m + 1] * b[m + 1];
        sum[m + 1] = a[m] * b[m + 1] + a[m + 1] * b[m];
    }
    for (int p = 1; p < blocksSinceReset; ++p)
    {
        a = inputSpectra.get() + ((k - p + numPartitions) % numPartitions) * stride;
        b = spectra + p * stride;
        for (int m = 0; m < 2 * bins; m += 2)
        {
            sum[m] += a[m] * b[m] - a[m + 1] * b[m + 1];
            sum[m + 1] += a[m] * b[m + 1] + a[m + 1] * b[m];
        }
    }

    // The input block, transformed already, holds the result (cleared after).
    double* block = inputBlock.get();
    fft.inverse (sum, block);

    // The B samples read since the previous block are free again; the block's
    // N result samples add onto the ring from the current read position.
    const double scale = 1.0 / (double) N;
    const int n = outIndex;
    double* freed = ring + (n == 0 ? N - partitionLength : n - partitionLength);
    std::fill (freed, freed + partitionLength, 0.0);
    for (int i = 0; i < N - n; ++i)
        ring[n + i] += block[i] * scale;
    for (int i = N - n; i < N; ++i)
        ring[i - (N - n)] += block[i] * scale;
}

template <int N>
void PartitionedConvolver<N>::processBlock() noexcept
{
    const int k = ringIndex % numPartitions;
    fft.forward (inputBlock.get(), inputSpectra.get() + k * stride);
    blocksSinceReset = std::min (blocksSinceReset + 1, numPartitions);

    addBlockOutput (activeSpectra, outputRing.get(), k);
    if (fading)
        addBlockOutput (previousSpectra, previousRing.get(), k);

    std::fill (inputBlock.get(), inputBlock.get() + N, 0.0);
    ringIndex = k + 1;
    inCount = 0;
}

template class PartitionedConvolver<128>;
template class PartitionedConvolver<256>;
template class PartitionedConvolver<1024>;
template class PartitionedConvolver<2048>;

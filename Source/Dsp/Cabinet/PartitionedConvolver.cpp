#include "Dsp/Cabinet/PartitionedConvolver.h"

#include <algorithm>
#include <utility>

template <int N>
PartitionedConvolver<N>::PartitionedConvolver()
    : fft (N),
      inputBlock (RealFft::allocate (N)),
      blockSpectrum (RealFft::allocate (stride)),
      outputRing (RealFft::allocate (N)),
      sumSpectrum (RealFft::allocate (stride)),
      stagingFrames (RealFft::allocate ((size_t) numPartitions * N)),
      spectraA (RealFft::allocate ((size_t) numPartitions * stride)),
      spectraB (RealFft::allocate ((size_t) numPartitions * stride)),
      productRing (RealFft::allocate ((size_t) ringSlots * stride)),
      nextSpectra (spectraA.get()),
      activeSpectra (spectraB.get())
{
}

template <int N>
void PartitionedConvolver<N>::clear() noexcept
{
    clearNextSpectra();
    std::fill (activeSpectra, activeSpectra + numPartitions * stride, 0.0);
    std::fill (productRing.get(), productRing.get() + ringSlots * stride, 0.0);
    std::fill (blockSpectrum.get(), blockSpectrum.get() + stride, 0.0);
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
}

template <int N>
void PartitionedConvolver<N>::reset() noexcept
{
    std::fill (inputBlock.get(), inputBlock.get() + N, 0.0);
    std::fill (outputRing.get(), outputRing.get() + N, 0.0);
    inCount = 0;
    outIndex = 0;
    ringIndex = 0;
    blocksSinceReset = 0;
}

template <int N>
void PartitionedConvolver<N>::processBlock() noexcept
{
    const int k = ringIndex % ringSlots;
    ringIndex = k;

    fft.forward (inputBlock.get(), blockSpectrum.get());

    const double* a = blockSpectrum.get();
    for (int p = 0; p < numPartitions; ++p)
    {
        const double* b = activeSpectra + p * stride;
        double* product = productRing.get() + ((k + p + p * (p + 1) / 2) % ringSlots) * stride;
        for (int m = 0; m < 2 * bins; m += 2)
        {
            const double re = a[m] * b[m] - a[m + 1] * b[m + 1];
            const double im = a[m] * b[m + 1] + a[m + 1] * b[m];
            product[m] = re;
            product[m + 1] = im;
        }
    }

    // Products of blocks from before a reset are left out (their slots were
    // not cleared): output block k sums block k - q with partition q.
    blocksSinceReset = std::min (blocksSinceReset + 1, numPartitions);
    double* sum = sumSpectrum.get();
    std::copy (productRing.get() + k * stride, productRing.get() + k * stride + 2 * bins, sum);
    for (int q = 1; q < blocksSinceReset; ++q)
    {
        const double* product = productRing.get() + ((k + q * (q + 1) / 2) % ringSlots) * stride;
        for (int m = 0; m < 2 * bins; ++m)
            sum[m] += product[m];
    }

    double* block = inputBlock.get();
    fft.inverse (sum, block);

    // The B samples read since the previous block are free again; the block's
    // N result samples add onto the ring from the current read position.
    const double scale = 1.0 / (double) N;
    const int n = outIndex;
    double* ring = outputRing.get();
    double* freed = ring + (n == 0 ? N - partitionLength : n - partitionLength);
    std::fill (freed, freed + partitionLength, 0.0);
    for (int i = 0; i < N - n; ++i)
        ring[n + i] += block[i] * scale;
    for (int i = N - n; i < N; ++i)
        ring[i - (N - n)] += block[i] * scale;

    std::fill (block, block + N, 0.0);
    ++ringIndex;
    inCount = 0;
}

template class PartitionedConvolver<128>;
template class PartitionedConvolver<256>;
template class PartitionedConvolver<1024>;
template class PartitionedConvolver<2048>;

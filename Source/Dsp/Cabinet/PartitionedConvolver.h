#pragma once

// PartitionedConvolver<N>: uniformly partitioned FFT convolution of a stream
// with a response segment of 7 partitions of B = N/2 samples, run sample by
// sample with a latency of exactly B samples:
//
//   y[t] = sum over j = 0 .. 7B-1 of g[j] x[t - B - j]
//
// Input is gathered into blocks of B samples. When a block is full (on the
// call that follows its last sample) it is transformed once, multiplied by
// the seven partition spectra and each product is stored in its own slot of
// a ring of 32: the product of block m with partition p goes to slot
// m + p + p(p+1)/2, which is exactly where output block m + p reads it
// (slot k + q(q+1)/2 for q = 0..6). Write offsets 0, 2, 5, 9, 14, 20, 27 grow
// faster than blocks pass, so no slot is overwritten before it is read and
// none needs clearing. The seven products due are summed, transformed back
// and overlap-added into an N-sample output ring read one sample per call.
//
// Two spectrum sets: the back set is written by loadImpulse (message thread,
// while the owner's hand-over holds it) and commitSpectra makes it the front
// set the audio thread multiplies with. Commit exchanges the two sets instead
// of copying them, so a take-over costs the audio thread nothing; the next
// load rewrites all seven back spectra. Products already in the ring keep
// the spectra they were made with, so for six blocks after a commit the
// output mixes old and new partitions, as a partition-wise switch does.
//
// reset silences pending output in O(N): instead of zeroing the ring, sums
// leave out the products of blocks from before the reset.
//
// Everything is allocated by the constructor; nothing afterwards allocates.
// N is 128, 256, 1024 or 2048 in the zero-latency arrangement.

#include "Dsp/Blocks/Fft/RealFft.h"

template <int N>
class PartitionedConvolver
{
public:
    static_assert (N >= 4 && (N & (N - 1)) == 0, "the FFT length is a power of two");

    static constexpr int fftLength = N;
    static constexpr int partitionLength = N / 2;
    static constexpr int numPartitions = 7;
    static constexpr int samplesCovered = numPartitions * partitionLength;
    static constexpr int ringSlots = 32;
    static constexpr int latency = partitionLength;

    PartitionedConvolver();

    // Zeroes both spectrum sets, the staging frames, the stream state and the counters.
    void clear() noexcept;

    // Zeroes the staging frames and the back spectra.
    void clearNextSpectra() noexcept;

    // Back spectra from ir[offset] .. ir[offset + 7B - 1].
    void loadImpulse (const double* ir, int offset) noexcept;

    // The back spectra become the front ones (audio thread, under the hand-over).
    void commitSpectra() noexcept;

    // Silences the stream state; the front and back spectra stay.
    void reset() noexcept;

    double processSample (double x) noexcept
    {
        if (outIndex >= N)
            outIndex = 0;
        if (inCount >= partitionLength)
            processBlock();

        inputBlock[inCount++] = x;
        return outputRing[outIndex++];
    }

    // True when the next processSample transforms (for the benchmark's worst block).
    bool isBlockDue() const noexcept { return inCount >= partitionLength; }

    // Read access for tests: partition p of the front or back spectra.
    const double* getActiveSpectrum (int p) const noexcept { return activeSpectra + p * stride; }
    const double* getNextSpectrum (int p) const noexcept { return nextSpectra + p * stride; }

private:
    static constexpr int stride = RealFft::spectrumStride (N);
    static constexpr int bins = N / 2 + 1;

    void processBlock() noexcept;

    RealFft fft;
    RealFft::Buffer inputBlock, blockSpectrum, outputRing, sumSpectrum, stagingFrames;
    RealFft::Buffer spectraA, spectraB, productRing;
    double* nextSpectra;
    double* activeSpectra;

    int inCount = 0;
    int outIndex = 0;
    int ringIndex = 0;
    int blocksSinceReset = 0; // counts to numPartitions and stays there
};

extern template class PartitionedConvolver<128>;
extern template class PartitionedConvolver<256>;
extern template class PartitionedConvolver<1024>;
extern template class PartitionedConvolver<2048>;

using PartitionedConvolver128 = PartitionedConvolver<128>;
using PartitionedConvolver256 = PartitionedConvolver<256>;
using PartitionedConvolver1024 = PartitionedConvolver<1024>;
using PartitionedConvolver2048 = PartitionedConvolver<2048>;

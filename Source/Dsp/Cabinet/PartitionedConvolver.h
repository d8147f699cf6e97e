#pragma once

// PartitionedConvolver<N>: uniformly partitioned FFT convolution of a stream
// with a response segment of 7 partitions of B = N/2 samples, run sample by
// sample with a latency of exactly B samples:
//
//   y[t] = sum over j = 0 .. 7B-1 of g[j] x[t - B - j]
//
// Input is gathered into blocks of B samples. When a block is full (on the
// call that follows its last sample) it is transformed once into a ring of
// the last 7 block spectra; block k's output is the sum over p of block
// k - p's spectrum times partition p's, transformed back and overlap-added
// into an N-sample output ring read one sample per call.
//
// Spectrum sets: the next set is written by loadImpulse (message thread,
// while the owner's hand-over holds it); commitSpectra makes it the active
// set the audio thread multiplies with, at once for every partition (the
// ring keeps the input, not products, so the new set applies to past blocks
// too). commitSpectraWithFade does the same and keeps the old active set as
// the previous one: until endFade, every block is summed with both, into two
// output rings, so the owner can crossfade from the old response's output to
// the new one's. The new output is that of the new response from the second
// block after the commit on (2B samples at most); until then it mixes both.
// Commits exchange pointers among three sets instead of copying, so a
// take-over costs the audio thread nothing; the next load rewrites all seven
// spectra of the free set.
//
// reset silences pending output in O(N): instead of zeroing the ring, sums
// leave out the spectra of blocks from before the reset.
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
    static constexpr int latency = partitionLength;

    PartitionedConvolver();

    // Zeroes both spectrum sets, the staging frames, the stream state and the counters.
    void clear() noexcept;

    // Zeroes the staging frames and the back spectra.
    void clearNextSpectra() noexcept;

    // Back spectra from ir[offset] .. ir[offset + 7B - 1].
    void loadImpulse (const double* ir, int offset) noexcept;

    // The next spectra become the active ones (audio thread, under the hand-over).
    void commitSpectra() noexcept;

    // The same, keeping the old active spectra as the previous ones: blocks
    // run through both until endFade (audio thread, under the hand-over).
    void commitSpectraWithFade() noexcept;
    void endFade() noexcept { fading = false; }
    bool isFading() const noexcept { return fading; }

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

    // While fading: the active response's output, and the previous one's in `previous`.
    double processSample (double x, double& previous) noexcept
    {
        if (outIndex >= N)
            outIndex = 0;
        if (inCount >= partitionLength)
            processBlock();

        inputBlock[inCount++] = x;
        previous = previousRing[outIndex];
        return outputRing[outIndex++];
    }

    // True when the next processSample transforms (for the benchmark's worst block).
    bool isBlockDue() const noexcept { return inCount >= partitionLength; }

    // Read access for tests: partition p of the active or next spectra.
    const double* getActiveSpectrum (int p) const noexcept { return activeSpectra + p * stride; }
    const double* getNextSpectrum (int p) const noexcept { return nextSpectra + p * stride; }

private:
    static constexpr int stride = RealFft::spectrumStride (N);
    static constexpr int bins = N / 2 + 1;

    void processBlock() noexcept;
    // Block k's sum with one spectrum set, transformed back and overlap-added into `ring`.
    void addBlockOutput (const double* spectra, double* ring, int k) noexcept;

    RealFft fft;
    RealFft::Buffer inputBlock, outputRing, previousRing, sumSpectrum, stagingFrames;
    RealFft::Buffer spectraA, spectraB, spectraC, inputSpectra;
    double* nextSpectra;
    double* activeSpectra;
    double* previousSpectra;

    int inCount = 0;
    int outIndex = 0;
    int ringIndex = 0;
    int blocksSinceReset = 0; // counts to numPartitions and stays there
    bool fading = false;
};

extern template class PartitionedConvolver<128>;
extern template class PartitionedConvolver<256>;
extern template class PartitionedConvolver<1024>;
extern template class PartitionedConvolver<2048>;

using PartitionedConvolver128 = PartitionedConvolver<128>;
using PartitionedConvolver256 = PartitionedConvolver<256>;
using PartitionedConvolver1024 = PartitionedConvolver<1024>;
using PartitionedConvolver2048 = PartitionedConvolver<2048>;

// The Cabinet Modeler as the floor runs it: a stereo input through slot A
// with StereoOn, at 44.1, 48 and 96 kHz (range(0)) and blocks of 32, 128 and
// 512 samples (range(1)). Against it, on the same response length (4096
// samples below 68 kHz, 8192 above): a naive direct convolution, and a plain
// uniformly partitioned FFT convolution with partitions of the block size
// (a frequency-domain delay line, latency of one block). The convolution cost
// does not depend on the response's values, so the module runs without
// library files. "ns/sample" is the time per stereo input sample.
//
// BM_CabinetWorstBlock times only the blocks in which both engines of the
// set transform (every 512th sample in the low set, 1024th in the high set),
// in the thread's CPU time (a shared machine stretches wall time): "Time" is
// that block's time, "load" its share of the block's duration.

#include <benchmark/benchmark.h>

#include "Dsp/Blocks/Fft/RealFft.h"
#include "Modules/ModuleCabinetStandardModel.h"

#include <ctime>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    std::vector<float> source (size_t n, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (-0.3f, 0.3f);
        std::vector<float> v (n);
        for (auto& s : v)
            s = unit (random);
        return v;
    }

    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    int responseLength (float rate) { return rate < 68000.0f ? 4096 : 8192; }

    void perSample (benchmark::State& state, int blockSize)
    {
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    std::unique_ptr<ModuleCabinetStandardModel> makeCabinet (float rate, int blockSize)
    {
        auto m = std::make_unique<ModuleCabinetStandardModel>();
        m->reset();
        m->setSampleRate (rate);
        m->setBlockSize (blockSize, true);
        m->setParameter (ModuleCabinetStandardModel::stereoOn, 1.0f);
        m->setParameter (ModuleCabinetStandardModel::cabOnA, 1.0f);
        m->setNumInputsUsed (2);
        m->prepare();
        return m;
    }

    // A plain uniformly partitioned convolution: partitions of B samples,
    // FFT of 2B, input spectra in a delay line, one multiply-accumulate pass
    // per block over all partitions (overlap-save).
    class UniformConvolver
    {
    public:
        UniformConvolver (int partition, int length)
            : b (partition), n (2 * partition), parts ((length + partition - 1) / partition), fft (2 * partition),
              stride (RealFft::spectrumStride (2 * partition)),
              filters (RealFft::allocate ((size_t) parts * (size_t) stride)),
              delayLine (RealFft::allocate ((size_t) parts * (size_t) stride)),
              accumulator (RealFft::allocate ((size_t) stride)),
              window (RealFft::allocate ((size_t) n)),
              result (RealFft::allocate ((size_t) n))
        {
            std::vector<double> h ((size_t) length);
            std::mt19937 random (7u);
            std::uniform_real_distribution<double> unit (-0.01, 0.01);
            for (auto& v : h)
                v = unit (random);
            auto frame = RealFft::allocate ((size_t) n);
            for (int p = 0; p < parts; ++p)
            {
                std::fill (frame.get(), frame.get() + n, 0.0);
                for (int j = 0; j < b && p * b + j < length; ++j)
                    frame[(size_t) j] = h[(size_t) (p * b + j)];
                fft.forward (frame.get(), filters.get() + p * stride);
            }
        }

        // One block of exactly B samples, in place.
        void process (float* x)
        {
            std::copy (window.get() + b, window.get() + n, window.get());
            for (int i = 0; i < b; ++i)
                window[(size_t) (b + i)] = x[i];
            head = (head + parts - 1) % parts;
            fft.forward (window.get(), delayLine.get() + head * stride);
            std::fill (accumulator.get(), accumulator.get() + stride, 0.0);
            for (int p = 0; p < parts; ++p)
            {
                const double* a = delayLine.get() + ((head + p) % parts) * stride;
                const double* f = filters.get() + p * stride;
                double* acc = accumulator.get();
                for (int m = 0; m < n + 2; m += 2)
                {
                    acc[m] += a[m] * f[m] - a[m + 1] * f[m + 1];
                    acc[m + 1] += a[m] * f[m + 1] + a[m + 1] * f[m];
                }
            }
            fft.inverse (accumulator.get(), result.get());
            const double scale = 1.0 / n;
            for (int i = 0; i < b; ++i)
                x[i] = (float) (result[(size_t) (b + i)] * scale);
        }

    private:
        int b, n, parts;
        RealFft fft;
        int stride;
        RealFft::Buffer filters, delayLine, accumulator, window, result;
        int head = 0;
    };
}

static void BM_CabinetModule (benchmark::State& state)
{
    const float rate = (float) state.range (0);
    const int blockSize = (int) state.range (1);
    auto m = makeCabinet (rate, blockSize);
    const auto sourceL = source ((size_t) blockSize * 64, 1u), sourceR = source ((size_t) blockSize * 64, 2u);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    size_t offset = 0;
    for (auto _ : state)
    {
        std::copy_n (sourceL.begin() + (long) offset, blockSize, left.begin());
        std::copy_n (sourceR.begin() + (long) offset, blockSize, right.begin());
        offset = (offset + (size_t) blockSize) % sourceL.size();
        m->process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    perSample (state, blockSize);
}

static void BM_CabinetDirectConvolution (benchmark::State& state)
{
    const float rate = (float) state.range (0);
    const int blockSize = (int) state.range (1);
    const int length = responseLength (rate);
    std::vector<double> h ((size_t) length);
    std::mt19937 random (3u);
    std::uniform_real_distribution<double> unit (-0.01, 0.01);
    for (auto& v : h)
        v = unit (random);
    // Histories twice the length, written twice, so each output is one contiguous dot product.
    std::vector<double> historyL ((size_t) length * 2), historyR ((size_t) length * 2);
    int position = 0;
    const auto sourceL = source ((size_t) blockSize * 64, 1u), sourceR = source ((size_t) blockSize * 64, 2u);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    size_t offset = 0;
    for (auto _ : state)
    {
        std::copy_n (sourceL.begin() + (long) offset, blockSize, left.begin());
        std::copy_n (sourceR.begin() + (long) offset, blockSize, right.begin());
        offset = (offset + (size_t) blockSize) % sourceL.size();
        for (int i = 0; i < blockSize; ++i)
        {
            position = (position + length - 1) % length;
            historyL[(size_t) position] = historyL[(size_t) (position + length)] = left[(size_t) i];
            historyR[(size_t) position] = historyR[(size_t) (position + length)] = right[(size_t) i];
            double yl = 0.0, yr = 0.0;
            const double* wl = historyL.data() + position;
            const double* wr = historyR.data() + position;
            for (int j = 0; j < length; ++j)
            {
                yl += h[(size_t) j] * wl[j];
                yr += h[(size_t) j] * wr[j];
            }
            left[(size_t) i] = (float) yl;
            right[(size_t) i] = (float) yr;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    perSample (state, blockSize);
}

static void BM_CabinetUniformPartitioned (benchmark::State& state)
{
    const float rate = (float) state.range (0);
    const int blockSize = (int) state.range (1);
    UniformConvolver convLeft (blockSize, responseLength (rate)), convRight (blockSize, responseLength (rate));
    const auto sourceL = source ((size_t) blockSize * 64, 1u), sourceR = source ((size_t) blockSize * 64, 2u);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    size_t offset = 0;
    for (auto _ : state)
    {
        std::copy_n (sourceL.begin() + (long) offset, blockSize, left.begin());
        std::copy_n (sourceR.begin() + (long) offset, blockSize, right.begin());
        offset = (offset + (size_t) blockSize) % sourceL.size();
        convLeft.process (left.data());
        convRight.process (right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    perSample (state, blockSize);
}

static void BM_CabinetWorstBlock (benchmark::State& state)
{
    const float rate = (float) state.range (0);
    const int blockSize = (int) state.range (1);
    auto m = makeCabinet (rate, blockSize);
    const int longPartition = rate < 68000.0f ? 512 : 1024;
    const auto sourceL = source ((size_t) longPartition * 8, 1u), sourceR = source ((size_t) longPartition * 8, 2u);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    long long sample = 0;
    for (auto _ : state)
    {
        // Blocks up to the next one that starts where the long engine transforms.
        for (;;)
        {
            const bool worst = sample > 0 && sample % longPartition == 0;
            const size_t offset = (size_t) (sample % (long long) sourceL.size());
            std::copy_n (sourceL.begin() + (long) offset, blockSize, left.begin());
            std::copy_n (sourceR.begin() + (long) offset, blockSize, right.begin());
            const double start = threadSeconds();
            m->process (left.data(), right.data(), blockSize);
            const double end = threadSeconds();
            sample += blockSize;
            benchmark::DoNotOptimize (left.data());
            if (worst)
            {
                state.SetIterationTime (end - start);
                break;
            }
        }
    }
    state.counters["load"] = benchmark::Counter ((double) state.iterations() * (double) blockSize / (double) rate,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_CabinetModule)->ArgsProduct ({ { 44100, 48000, 96000 }, { 32, 128, 512 } });
BENCHMARK (BM_CabinetUniformPartitioned)->ArgsProduct ({ { 44100, 48000, 96000 }, { 32, 128, 512 } });
BENCHMARK (BM_CabinetDirectConvolution)->ArgsProduct ({ { 48000, 96000 }, { 128 } });
BENCHMARK (BM_CabinetWorstBlock)->ArgsProduct ({ { 48000, 96000 }, { 32, 128, 512 } })->UseManualTime();

#pragma once

// The bucket-brigade delay of the choruses, flangers and BBD-style delays: a
// modulated fractional delay line in double precision. The clocked BBD chip's
// delay follows the clock driven by the sweep oscillator; here the read point
// sits (delay + lfo x depth) milliseconds behind the write point and is read
// with linear interpolation. Delay and depth settings glide to new values
// (16384..131072 samples for the delay, 1024..8192 for the depth, by rate
// band), as the clock circuit's RC would, and end exactly on their targets.
//
// The read position is computed in single precision, as the sweep is: its
// rounding is part of the line's sound and is kept.
//
// Owner's order: setSampleRate (then setMaxDelay for a longer line), setDelay
// and setDepth, reset or clearState, jumpToTargets at prepare, then one
// process or processStereo per sample. Only setSampleRate and setMaxDelay
// allocate; the lfo value must lie in -1..1. Stereo shares one write index.

#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

class ModulatingDelayLine : public DspBase
{
public:
    ModulatingDelayLine();

    void setSampleRate (float fs) override;
    void setMaxDelay (float ms);

    void setDelay (float ms) noexcept { targetDelay = ms < maxDelay ? ms : maxDelay; }
    void setDepth (float ms) noexcept { targetDepth = ms < maxDepth ? ms : maxDepth; }
    float getDelay() const noexcept { return targetDelay; }

    void startDelayGlide() noexcept;
    void startDepthGlide() noexcept;

    // Both glides restart; the write index returns to 0, the audio stays.
    void update() override;
    // Settings at once, no glide pending, empty buffers.
    void jumpToTargets() noexcept;
    void clearState() override;
    void initialise() override { writeIndex = 0; }

    // One sample in place; the delayed value is also written to tap.
    void process (double& sample, double& tap, float lfo) noexcept
    {
        if (length <= 0)
        {
            tap = sample;
            return;
        }
        stepGlides();
        const float pos = readPosition (lfo);
        sample = readWrite (left.get(), sample, pos);
        tap = sample;
        advance();
    }

    void processStereo (double& l, double& r, double& tapL, double& tapR, float lfoL, float lfoR) noexcept
    {
        if (length <= 0)
        {
            tapL = l;
            tapR = r;
            return;
        }
        stepGlides();
        l = readWrite (left.get(), l, readPosition (lfoL));
        tapL = l;
        r = readWrite (right.get(), r, readPosition (lfoR));
        tapR = r;
        advance();
    }

    // No delay or depth glide running: the read point is the sweep's alone.
    bool isSteady() const noexcept
    {
        return delayGlideCounter >= delayGlideLength && depthGlideCounter >= depthGlideLength;
    }

    // While steady, a loop that must go one sample at a time (a feedback
    // loop) takes the sweep's offsets of a run first (sweepOffsets: one loop
    // the compiler turns into vector code, the same float operations in the
    // same order as process), then one writeRead per sample: process's
    // delayed value, bit for bit (no tap).
    void sweepOffsets (const float* lfo, float* offsets, int n) const noexcept
    {
        const float depth = currentDepth, delay = currentDelay, fs = sampleRate;
        for (int k = 0; k < n; ++k)
            offsets[k] = (lfo[k] * depth + delay) * 0.001f * fs;
    }

    double writeRead (double input, float offset) noexcept
    {
        if (length <= 0)
            return input;
        const double out = readWrite (left.get(), input, wrapped ((float) writeIndex - offset));
        advance();
        return out;
    }

    // A loop closed through the line can still take a run's reads apart
    // from its writes where no read of the run reaches a sample the run
    // writes: readsBehind gives how many samples from the run's start, at
    // most n, read only what was written before it (offsets[k] at least
    // k + 2 behind, and short of the buffer's length); readRun gives their
    // delayed values before any of them is written, writeRun then writes
    // the run. Together, writeRead's values bit for bit (steady only).
    int readsBehind (const float* offsets, int n) const noexcept
    {
        // Beyond this a position wraps back towards the run's writes (or is
        // pinned to the write point); NaN fails both tests.
        const float far = (float) (length - 2 * maxRunBehind);
        if (n > maxRunBehind)
            n = maxRunBehind;
        int k = 0;
#if defined(__SSE2__)
        // Four offsets a test, the first that fails found from the mask
        // (the sample test's compares, lane by lane).
        __m128 least = _mm_setr_ps (2.0f, 3.0f, 4.0f, 5.0f);
        const __m128 four = _mm_set1_ps (4.0f), farthest = _mm_set1_ps (far);
        for (; k + 4 <= n; k += 4)
        {
            const __m128 o = _mm_loadu_ps (offsets + k);
            const int held = _mm_movemask_ps (_mm_and_ps (_mm_cmpge_ps (o, least), _mm_cmple_ps (o, farthest)));
            if (held != 0xf)
                return k + __builtin_ctz ((unsigned) ~held);
            least = _mm_add_ps (least, four);
        }
#endif
        while (k < n && offsets[k] >= (float) (k + 2) && offsets[k] <= far)
            ++k;
        return k;
    }

    void readRun (const float* offsets, double* out, int n) const noexcept
    {
        const double* buffer = left.get();
        const float size = (float) length;
        int w = writeIndex;
        int k = 0;
#if defined(__SSE2__)
        // Four samples' positions, entries and weights a step, each lane
        // the sample steps below (the branches as masks); the buffer's
        // values are then read entry by entry and interpolated two
        // samples a step.
        {
            const __m128i count = _mm_set1_epi32 (length), last = _mm_set1_epi32 (length - 1);
            const __m128i one = _mm_set1_epi32 (1), four = _mm_set1_epi32 (4);
            const __m128 sizes = _mm_set1_ps (size), zero = _mm_setzero_ps();
            const __m128d ones = _mm_set1_pd (1.0);
            __m128i at = _mm_add_epi32 (_mm_set1_epi32 (w), _mm_setr_epi32 (0, 1, 2, 3));
            for (; k + 4 <= n; k += 4)
            {
                // The write point of each sample (wrapped once at most: a
                // run is shorter than the line), then its read position.
                const __m128i point = _mm_sub_epi32 (at, _mm_and_si128 (_mm_cmpgt_epi32 (at, last), count));
                __m128 pos = _mm_sub_ps (_mm_cvtepi32_ps (point), _mm_loadu_ps (offsets + k));
                pos = _mm_add_ps (pos, _mm_and_ps (_mm_cmplt_ps (pos, zero), sizes));
                pos = _mm_sub_ps (pos, _mm_and_ps (_mm_cmpge_ps (pos, sizes), sizes));
                const __m128i i = _mm_cvttps_epi32 (pos);
                const __m128 f = _mm_sub_ps (pos, _mm_cvtepi32_ps (i));
                const __m128i j = _mm_andnot_si128 (_mm_cmpeq_epi32 (i, last), _mm_add_epi32 (i, one));
                alignas (16) int entry[4], next[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (entry), i);
                _mm_store_si128 (reinterpret_cast<__m128i*> (next), j);
                const __m128d fractions[2] = { _mm_cvtps_pd (f), _mm_cvtps_pd (_mm_movehl_ps (f, f)) };
                for (int h = 0; h < 2; ++h)
                {
                    const __m128d here = _mm_setr_pd (buffer[entry[2 * h]], buffer[entry[2 * h + 1]]);
                    const __m128d there = _mm_setr_pd (buffer[next[2 * h]], buffer[next[2 * h + 1]]);
                    const __m128d v = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (ones, fractions[h]), here),
                                                  _mm_mul_pd (fractions[h], there));
                    _mm_storeu_pd (out + k + 2 * h, v);
                }
                at = _mm_add_epi32 (at, four);
            }
            w += k;
            if (w >= length)
                w -= length;
        }
#endif
        float wf = (float) w;
        for (; k < n; ++k)
        {
            // wrappedAt for the offsets readsBehind grants (finite, k + 2 ..
            // length - 256 behind): the position lies in (-length, w - 2],
            // so one wrap at most, and the remainder and pin never apply.
            float pos = wf - offsets[k];
            if (pos < 0.0f)
            {
                pos += size;
                if (pos >= size)
                    pos -= size;
            }
            out[k] = readWithin (buffer, pos);
            wf += 1.0f;
            if (++w >= length)
            {
                w = 0;
                wf = 0.0f;
            }
        }
    }

    void writeRun (const double* in, int n) noexcept { writeRunPieces (in, n); }

    // The longest run readsBehind grants.
    static constexpr int maxRunBehind = 128;

    // A run of samples in place, one lfo value each: process sample by
    // sample (the delayed values; no tap), bit for bit.
    void processRun (double* samples, const float* lfo, int n) noexcept
    {
        if (length <= 0)
            return;
        if (! isSteady())
        {
            double unusedTap;
            for (int k = 0; k < n; ++k)
                process (samples[k], unusedTap, lfo[k]);
            return;
        }
        constexpr int chunk = 64;
        float offsets[chunk];
        for (int start = 0; start < n; start += chunk)
        {
            const int m = n - start < chunk ? n - start : chunk;
            sweepOffsets (lfo + start, offsets, m);
            double* const s = samples + start;
            for (int k = 0; k < m; ++k)
            {
                s[k] = readWrite (left.get(), s[k], wrapped ((float) writeIndex - offsets[k]));
                advance();
            }
        }
    }

    // A run whose reads all lie behind its writes can be read and written
    // apart, in any order: the read taps of the whole run (two buffer
    // indices and the interpolation weights of each sample) come from one
    // pass four samples at a time (the wraps are selects), each delayed
    // value is then two loads, two products and a sum (readTap), and the
    // run's inputs go in afterwards in at most two contiguous pieces
    // (writeRunPieces). Lines in step (inStepWith) on the same sweep share
    // the taps. tapsBehind grants a run only while steady and when every
    // offset lies k + 2 .. length - n - 2 behind (sample k of n): no read
    // then reaches a sample the run writes, nor one the sample form would
    // pin, and the values are process's bit for bit (the same position,
    // weights and products in the same order). Otherwise the owner takes
    // the sample forms.
    static constexpr int maxTapRun = 128;

    struct RunTaps
    {
        int length = 0;
        int index[maxTapRun], next[maxTapRun];
        double weight[maxTapRun], fraction[maxTapRun];
    };

    bool tapsBehind (const float* lfo, int n, RunTaps& taps) const noexcept
    {
        if (length <= 0 || n > maxTapRun || ! isSteady())
            return false;
        const float depth = currentDepth, delay = currentDelay, fs = sampleRate;
        const float size = (float) length;
        const float far = (float) (length - n - 2);
        const int w = writeIndex, count = length, last = length - 1;
        bool outside = false;
        int k = 0;
#if defined(__GNUC__) || defined(__clang__)
        // Four samples at a time in vector registers, every branch of the
        // sample form a select (the compiler will not turn the branches of
        // float values into selects itself).
        typedef float F4 __attribute__ ((vector_size (16)));
        typedef int I4 __attribute__ ((vector_size (16)));
        typedef double D2 __attribute__ ((vector_size (16)));
        const auto choose = [] (I4 m, auto a, auto b) {
            using V = decltype (a);
            return (V) (((I4) a & m) | ((I4) b & ~m));
        };
        I4 bad = {};
        for (; k + 4 <= n; k += 4)
        {
            F4 x;
            std::memcpy (&x, lfo + k, sizeof x);
            const F4 offset = (x * depth + delay) * 0.001f * fs;
            const I4 ks = I4 { 0, 1, 2, 3 } + k;
            bad |= ~(offset >= __builtin_convertvector(ks + 2, F4)) | ~(offset <= far);
            const I4 ahead = ks + w;
            const I4 at = choose (ahead > last, ahead - count, ahead);
            const F4 raw = __builtin_convertvector(at, F4) - offset;
            const F4 pos0 = choose (raw < 0.0f, raw + size, raw);
            const F4 pos = choose (pos0 >= size, pos0 - size, pos0);
            const I4 truncated = __builtin_convertvector(pos, I4);
            const I4 i = choose (truncated > last, I4 {} + last, truncated);
            const I4 next = (i + 1) & ~(i == last);
            const F4 part = pos - __builtin_convertvector(i, F4);
            const D2 low = __builtin_convertvector(__builtin_shufflevector (part, part, 0, 1), D2);
            const D2 high = __builtin_convertvector(__builtin_shufflevector (part, part, 2, 3), D2);
            const D2 weightLow = 1.0 - low, weightHigh = 1.0 - high;
            std::memcpy (taps.index + k, &i, sizeof i);
            std::memcpy (taps.next + k, &next, sizeof next);
            std::memcpy (taps.fraction + k, &low, sizeof low);
            std::memcpy (taps.fraction + k + 2, &high, sizeof high);
            std::memcpy (taps.weight + k, &weightLow, sizeof weightLow);
            std::memcpy (taps.weight + k + 2, &weightHigh, sizeof weightHigh);
        }
        outside = (bad[0] | bad[1] | bad[2] | bad[3]) != 0;
#endif
        // The rest one at a time, the same steps.
        for (; k < n; ++k)
        {
            const float offset = (lfo[k] * depth + delay) * 0.001f * fs;
            outside = outside || ! (offset >= (float) (k + 2) && offset <= far);
            // wrappedAt's steps for an offset so granted: one wrap at most.
            const int at = w + k > last ? w + k - count : w + k;
            float pos = (float) at - offset;
            if (pos < 0.0f)
                pos += size;
            if (pos >= size)
                pos -= size;
            // read's steps.
            int i = (int) pos;
            if (i > last)
                i = last;
            const double f = (double) (pos - (float) i);
            taps.index[k] = i;
            taps.next[k] = i == last ? 0 : i + 1;
            taps.fraction[k] = f;
            taps.weight[k] = 1.0 - f;
        }
        taps.length = n;
        return ! outside;
    }

    // The same write index, length and steady read point: the same taps for
    // the same sweep.
    bool inStepWith (const ModulatingDelayLine& other) const noexcept
    {
        return writeIndex == other.writeIndex && length == other.length && currentDelay == other.currentDelay
               && currentDepth == other.currentDepth && sampleRate == other.sampleRate && isSteady()
               && other.isSteady();
    }

    // Sample k's delayed value of a run granted by tapsBehind (this line's
    // or one in step with it), before the run is written.
    double readTap (const RunTaps& taps, int k) const noexcept
    {
        const double* const buffer = left.get();
        return taps.weight[k] * buffer[taps.index[k]] + taps.fraction[k] * buffer[taps.next[k]];
    }

    // A granted run in place: every delayed value read, then the run
    // written.
    void tapsRun (double* samples, const RunTaps& taps) noexcept
    {
        const int n = taps.length;
        double delayed[maxTapRun];
        for (int k = 0; k < n; ++k)
            delayed[k] = readTap (taps, k);
        writeRunPieces (samples, n);
        std::copy (delayed, delayed + n, samples);
    }

    // The granted run's inputs, after its reads.
    void writeRunPieces (const double* in, int n) noexcept
    {
        double* const buffer = left.get();
        const int first = n < length - writeIndex ? n : length - writeIndex;
        std::copy (in, in + first, buffer + writeIndex);
        std::copy (in + first, in + n, buffer);
        writeIndex = n > first ? n - first : writeIndex + n;
        if (writeIndex >= length)
            writeIndex = 0;
    }

    float getMaxDelay() const noexcept { return maxDelay; }
    float getMaxDepth() const noexcept { return maxDepth; }
    float getBufferTime() const noexcept { return bufferTime; }
    float getCurrentDelay() const noexcept { return currentDelay; }
    float getCurrentDepth() const noexcept { return currentDepth; }
    float getTargetDepth() const noexcept { return targetDepth; }
    int getBufferLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getDelayGlideLength() const noexcept { return delayGlideLength; }
    int getDepthGlideLength() const noexcept { return depthGlideLength; }

private:
    void allocate();

    void stepGlides() noexcept
    {
        if (delayGlideCounter < delayGlideLength)
        {
            ++delayGlideCounter;
            currentDelay += delayGlideDelta;
            if (delayGlideCounter >= delayGlideLength)
                currentDelay = targetDelay;
        }
        if (depthGlideCounter < depthGlideLength)
        {
            ++depthGlideCounter;
            currentDepth += depthGlideDelta;
            if (depthGlideCounter >= depthGlideLength)
                currentDepth = targetDepth;
        }
    }

    // Single precision, in the order written: the rounding is the line's own.
    float readPosition (float lfo) const noexcept
    {
        return wrapped ((float) writeIndex - (lfo * currentDepth + currentDelay) * 0.001f * sampleRate);
    }

    // A read position brought into [0, length).
    float wrapped (float pos) const noexcept { return wrappedAt (pos, writeIndex); }

    // The same for the write point at index.
    float wrappedAt (float pos, int index) const noexcept
    {
        const float n = (float) length;
        if (pos < 0.0f)
            pos += n;
        // The remainder modulo n: one exact subtraction for the positions a
        // line meets (below 2 n), the library remainder beyond.
        if (pos >= n)
            pos = pos < 2.0f * n ? pos - n : std::fmod (pos, n);
        // An lfo outside -1..1 (or a non-finite one) must not read outside
        // the buffer: such positions are pinned to the write point.
        if (! (pos >= 0.0f && pos < n))
            pos = (float) index;
        return pos;
    }

    double readWrite (double* buffer, double input, float pos) const noexcept
    {
        buffer[writeIndex] = input;
        return read (buffer, pos);
    }

    double read (const double* buffer, float pos) const noexcept
    {
        // pos is in [0, length) (readPosition), so truncation is the floor.
        int i = (int) pos;
        if (i >= length)
            i = length - 1;
        return interpolate (buffer, pos, i);
    }

    // read for a position known to lie in [0, length) as a float, whose
    // truncation can then not reach length (readRun's positions).
    double readWithin (const double* buffer, float pos) const noexcept { return interpolate (buffer, pos, (int) pos); }

    double interpolate (const double* buffer, float pos, int i) const noexcept
    {
        const double f = (double) (pos - (float) i);
        const int j = i + 1 == length ? 0 : i + 1;
        return (1.0 - f) * buffer[i] + f * buffer[j];
    }

    void advance() noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    float maxDelay = 2000.0f;
    float bufferTime = 2110.0f;
    float maxDepth = 100.0f;
    float targetDelay = 0.0f;
    float currentDelay = 0.0f;
    float delayGlideDelta = 0.0f;
    int delayGlideCounter = 0;
    int delayGlideLength = 32768;
    float targetDepth = 0.0f;
    float currentDepth = 0.0f;
    float depthGlideDelta = 0.0f;
    int depthGlideCounter = 0;
    int depthGlideLength = 2048;
    std::unique_ptr<double[]> left, right;
    int length = 0;
    int writeIndex = 0;
};

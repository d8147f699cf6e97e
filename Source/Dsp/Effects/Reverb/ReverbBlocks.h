#pragma once

// The building blocks of the reverb tanks (room, hall, plate, shimmer):
//
//   DelayingAllpassFilterS     Schroeder all-pass of L samples and gain g,
//                              H(z) = (g + z^-L) / (1 + g z^-L)
//   ModDelayingAllpassFilterS  the same all-pass whose delay an LFO value m
//                              (0..1) pulls down to L - m D, read with linear
//                              interpolation: the slow pitch wobble that keeps
//                              a tank from ringing at fixed modes
//   DelayLineS                 a plain delay of L samples whose contents can
//                              be read back at any position (output taps)
//
// Each keeps a left and a right memory sharing one write position, so one
// stereo step advances both channels once (dual mono runs two identical
// tanks side by side). Lengths arrive in samples, already scaled and made
// prime by the owner (nearestPrime, reverbLength); setLength allocates and
// is called only from the owner's setSampleRate.
//
// Every block has a lane form process (Lanes<N>, ...) so a tank step is
// written once for mono and dual mono.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePoleLanes.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <memory>

// n when no i in 2..n/2 divides it (so 0..3 and negatives count as prime),
// else the next such number upward or downward.
int nearestPrime (int n, bool upward);

// A length given at a reference rate, at the rate fs: the single-precision
// factor fs / reference times the length, truncated, made prime.
int reverbLength (int length, float fs, float referenceRate, bool upward);

namespace ReverbDetail
{
    // Two channel memories of one length with a shared write position.
    struct TwinRing
    {
        std::unique_ptr<double[]> memory; // left L values, then right L values
        int length = 0;
        int write = 0;

        void allocate (int samples);
        void clear() noexcept;
        double* channel (int lane) const noexcept { return memory.get() + (lane == 0 ? 0 : length); }
        void advance() noexcept
        {
            if (++write >= length)
                write = 0;
        }

        // Walks `samples` steps from the write position in stretches that
        // end at the ring's end at the latest, so that a stretch's cells lie
        // one after another: `stretch (start, n)` takes steps start .. start
        // + n - 1 at cells write .. write + n - 1; write then moves on by n.
        template <class Stretch>
        void eachStretch (int samples, Stretch&& stretch) noexcept
        {
            for (int start = 0; start < samples;)
            {
                const int n = std::min (samples - start, length - write);
                stretch (start, n);
                write += n;
                if (write >= length)
                    write = 0;
                start += n;
            }
        }
    };
}

class DelayingAllpassFilterS : public ModuleBase
{
public:
    DelayingAllpassFilterS() noexcept { DelayingAllpassFilterS::clearState(); }

    void setLength (int samples) { ring.allocate (samples); }
    int getLength() const noexcept { return ring.length; }
    void setGain (float gain) noexcept { g = gain; }
    float getGain() const noexcept { return g; }

    void clearState() override { ring.clear(); }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        const double gd = (double) g;
        for (int i = 0; i < N; ++i)
        {
            double& b = ring.channel (i)[ring.write];
            const double v = b;
            b = x[i] - gd * v;
            x[i] = gd * b + v;
        }
        ring.advance();
    }

    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

    // x.length steps, as many process calls give. A step reads what the step
    // L before it wrote, so the steps up to the ring's end (at most L) read
    // nothing the stretch writes: each stretch is one loop over independent
    // samples, with no wrap test per step.
    template <int N>
    void processRun (LaneBlock<N> x) noexcept
    {
        const double gd = (double) g;
        ring.eachStretch (x.length, [&] (int start, int n) {
            for (int i = 0; i < N; ++i)
            {
                double* __restrict b = ring.channel (i) + ring.write;
                double* __restrict v = x.v[i] + start;
                for (int k = 0; k < n; ++k)
                {
                    const double old = b[k];
                    b[k] = v[k] - gd * old;
                    v[k] = gd * b[k] + old;
                }
            }
        });
    }

private:
    ReverbDetail::TwinRing ring;
    float g = 0.0f;
};

class ModDelayingAllpassFilterS : public DspBase
{
public:
    ModDelayingAllpassFilterS() noexcept : DspBase ("ModDelayAllpassFilter") { ModDelayingAllpassFilterS::clearState(); }

    // 0 <= depth < samples.
    void setLength (int samples, int depth)
    {
        ring.allocate (samples);
        D = depth;
    }
    int getLength() const noexcept { return ring.length; }
    int getDepth() const noexcept { return D; }
    void setGain (float gain) noexcept { g = gain; }

    void clearState() override { ring.clear(); }

    // m: the LFO value of this sample, clamped to 0..1; every lane uses it.
    template <int N>
    void process (Lanes<N> x, float m) noexcept
    {
        for (int c = 0; c < N; ++c)
            x[c] = step (ring.channel (c), x[c], m);
        ring.advance();
    }

    void process (double& x, float m) noexcept { process (Lanes<1>::of (x), m); }

    // x.length steps with the LFO values m (one a step), as many process
    // calls give: each step's position found once for every lane.
    template <int N>
    void processRun (LaneBlock<N> x, const float* m) noexcept
    {
        const double gd = (double) g;
        for (int k = 0; k < x.length; ++k)
        {
            int i, j;
            double f;
            position (m[k], i, j, f);
            for (int c = 0; c < N; ++c)
            {
                double* b = ring.channel (c);
                const double v = (1.0 - f) * b[i] + f * b[j];
                double& w = b[ring.write];
                w = x.v[c][k] - gd * v;
                x.v[c][k] = gd * w + v;
            }
            ring.advance();
        }
    }

    // processRun with the write position and the ring's pointers held in
    // registers over the run: the stores into the ring cannot alias them, so
    // nothing is reloaded per step. Each step's position is worked out with
    // position's arithmetic, so the run gives what processRun gives.
    template <int N>
    void processRunHeld (LaneBlock<N> x, const float* m) noexcept
    {
        const double gd = (double) g;
        const int L = ring.length;
        const float lengthF = (float) L, depthF = (float) D;
        double* b[N];
        double* v[N];
        for (int c = 0; c < N; ++c)
        {
            b[c] = ring.channel (c);
            v[c] = x.v[c];
        }
        int w = ring.write;
        // Chunks of positions first (a loop with no memory traffic but its
        // own arrays, which vectorises), then the data.
        constexpr int chunk = 64;
        int at[chunk], next[chunk];
        double frac[chunk];
        // Chunks no longer than the ring: one wrap test finds each step's
        // write position.
        const int most = std::min (chunk, L);
        for (int start = 0, n = 0; start < x.length; start += n)
        {
            n = std::min (most, x.length - start);
            for (int k = 0; k < n; ++k)
            {
                int wk = w + k;
                wk = wk >= L ? wk - L : wk;
                const float mk = m[start + k];
                const float mc = mk > 0.0f ? (mk < 1.0f ? mk : 1.0f) : 0.0f; // NaN: 0
                float p = (float) wk + mc * depthF;
                p = p >= lengthF ? p - lengthF : p;
                p = p < lengthF ? p : 0.0f;
                const int i = (int) p;
                at[k] = i;
                frac[k] = (double) (p - (float) i);
                next[k] = i + 1 < L ? i + 1 : 0;
            }
            for (int k = 0; k < n; ++k)
            {
                const double f = frac[k];
                for (int c = 0; c < N; ++c)
                {
                    const double read = (1.0 - f) * b[c][at[k]] + f * b[c][next[k]];
                    const double stored = v[c][start + k] - gd * read;
                    b[c][w] = stored;
                    v[c][start + k] = gd * stored + read;
                }
                if (++w >= L)
                    w = 0;
            }
        }
        ring.write = w;
    }

private:
    // The read of this step for the LFO value m: the two neighbours and the fraction.
    void position (float m, int& i, int& j, double& f) const noexcept
    {
        const int L = ring.length;
        const float mc = m > 0.0f ? (m < 1.0f ? m : 1.0f) : 0.0f; // NaN: 0
        float p = (float) ring.write + mc * (float) D;
        if (p >= (float) L)
            p -= (float) L;
        if (! (p < (float) L))
            p = 0.0f; // a difference rounded up to L is position 0
        i = (int) p;
        f = (double) (p - (float) i);
        j = i + 1 < L ? i + 1 : 0;
    }

    double step (double* b, double x, float m) const noexcept
    {
        int i, j;
        double f;
        position (m, i, j, f);
        const double v = (1.0 - f) * b[i] + f * b[j];
        double& w = b[ring.write];
        w = x - (double) g * v;
        return (double) g * w + v;
    }

    ReverbDetail::TwinRing ring;
    float g = 0.0f;
    int D = 0;
};

class DelayLineS : public ModuleBase
{
public:
    DelayLineS() noexcept { DelayLineS::clearState(); }

    void setLength (int samples) { ring.allocate (samples); }
    int getLength() const noexcept { return ring.length; }

    void clearState() override { ring.clear(); }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            double& b = ring.channel (i)[ring.write];
            const double out = b;
            b = x[i];
            x[i] = out;
        }
        ring.advance();
    }

    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

    // What process returns j steps from now (0 <= j < L): a loop closed
    // through this line knows that many of its returns ahead.
    double readAhead (int j, int lane = 0) const noexcept
    {
        int i = ring.write + j;
        if (i >= ring.length)
            i -= ring.length;
        return ring.channel (lane)[i];
    }

    // The value written k - 1 samples before the last one (k = 1 the newest,
    // k = L the oldest); k = 0 reads the oldest too.
    double readTap (int k, int lane = 0) const noexcept
    {
        int i = ring.write - k;
        if (i < 0)
            i += ring.length;
        return ring.channel (lane)[i];
    }

    // What readTap (k) will read once j + 1 more steps have run, for a run
    // that reads first and stores its inputs after (writeRun): the same as
    // long as the tap reaches back past the run's first input (j + 1 < k,
    // with k = 0 as L).
    double readTapAhead (int j, int k, int lane = 0) const noexcept
    {
        int i = ring.write + j + 1 - (k == 0 ? ring.length : k);
        if (i < 0)
            i += ring.length;
        else if (i >= ring.length)
            i -= ring.length;
        return ring.channel (lane)[i];
    }

    // readAhead (j0 .. j0 + n - 1, lane) into out (n <= L): the ring's one or
    // two stretches copied, no wrap test per value.
    void readAheadRun (int j0, int n, double* out, int lane = 0) const noexcept
    {
        int i = ring.write + j0;
        if (i >= ring.length)
            i -= ring.length;
        copyFrom (i, n, out, lane);
    }

    // readTapAhead (j0 .. j0 + n - 1, k, lane) into out, scaled by gain and
    // added to what out holds (out[j] += gain * tap, as a sum of taps does).
    // The same positions as readTapAhead, so the same values.
    void addTapAheadRun (int j0, int n, int k, double gain, double* out, int lane = 0) const noexcept
    {
        int i = ring.write + j0 + 1 - (k == 0 ? ring.length : k);
        if (i < 0)
            i += ring.length;
        else if (i >= ring.length)
            i -= ring.length;
        const double* b = ring.channel (lane);
        for (int done = 0; done < n;)
        {
            const int stretch = std::min (n - done, ring.length - i);
            const double* __restrict from = b + i;
            double* __restrict to = out + done;
            for (int t = 0; t < stretch; ++t)
                to[t] += gain * from[t];
            done += stretch;
            i = 0;
        }
    }

    // Stores a run's inputs and advances past them: the returns of those
    // steps (readAhead (0 .. x.length - 1), x.length <= L) read before.
    template <int N>
    void writeRun (LaneBlock<N> x) noexcept
    {
        ring.eachStretch (x.length, [&] (int start, int n) {
            for (int i = 0; i < N; ++i)
                std::copy (x.v[i] + start, x.v[i] + start + n, ring.channel (i) + ring.write);
        });
    }

private:
    void copyFrom (int i, int n, double* out, int lane) const noexcept
    {
        const double* b = ring.channel (lane);
        for (int done = 0; done < n;)
        {
            const int stretch = std::min (n - done, ring.length - i);
            std::copy (b + i, b + i + stretch, out + done);
            done += stretch;
            i = 0;
        }
    }

    ReverbDetail::TwinRing ring;
};

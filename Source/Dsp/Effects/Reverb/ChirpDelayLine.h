#pragma once

// ChirpDelayLine: the feedback delay of one spring path. It delays by about
// L samples (the path's loop time) and shapes what it holds with two taps,
// as a real spring's reflections do: the sample `main` samples old is added
// (times rippleGain) into the one `echo` samples older, and that sum (times
// echoGain) into the one `ripple` samples older still, so each pass arrives
// with an early echo and a ripple. The read position wanders by a smoothed
// noise value read from a table shared by the engine's lines (each line from
// its own start, restarted by clearState so every cleared start sounds the
// same) plus an external LFO value.
//
// The rings are a power of two sized by setCapacity (off the audio thread)
// and addressed by masking.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Base/DspBase.h"

#include <cmath>
#include <vector>

class ChirpDelayLine : public ModuleBase
{
public:
    // The size of a ring holding samples: a power of two (reads wrap by
    // mask), never below 16384. The springs' input rings use it too.
    static int ringSizeFor (int samples) noexcept
    {
        int size = 16384;
        while (size < samples)
            size <<= 1;
        return size;
    }

    static constexpr int noiseTableSize = 65536;

    ChirpDelayLine();

    // Rings of at least `samples` (a power of two, 16384 at least); clears.
    void setCapacity (int samples);
    int getCapacity() const noexcept { return ringSize; }

    // L and its taps, each made prime upward: echo from L / 5, ripple from
    // 2 K rippleFactor, main = L - ripple - echo.
    void setLength (int length, float K);
    int getLength() const noexcept { return L; }
    int getEcho() const noexcept { return echo; }
    int getRipple() const noexcept { return ripple; }
    int getMain() const noexcept { return main; }

    void setNoiseDepth (float samples) noexcept { noiseDepth = samples; }
    void setRippleFactor (float q) noexcept { rippleFactor = q; }
    void setEchoGain (float gain) noexcept { echoGain = (double) gain; }
    void setRippleGain (float gain) noexcept { rippleGain = (double) gain; }
    void setModulationDepth (float samples) noexcept { modDepth = samples; }
    float getNoiseDepth() const noexcept { return noiseDepth; }
    float getModulationDepth() const noexcept { return modDepth; }

    // The shared table (not owned) and where this line reads it from.
    void setNoiseTable (const float* table, int start) noexcept
    {
        noiseTable = table;
        noiseStart = start;
        noiseIndex = start;
    }

    void clearState() override;
    void initialise() override;

    template <int N>
    void processModulated (Lanes<N> x, float lfo) noexcept;

    // A run of steps in two passes, for an owner whose input to the line
    // depends on the line's own outputs: readRun does each step's taps and
    // read (out: the outputs, lfo: a value per step), writeRun then stores
    // the run's inputs. Together they equal processModulated step by step
    // for a run of at most runLimit() steps: every position such a run
    // reads was written before it.
    template <int N>
    void readRun (LaneBlock<N> out, const float* lfo) noexcept;
    template <int N>
    void writeRun (LaneBlock<N> in) noexcept;
    int runLimit() const noexcept;

    // std::floor of a read position: above zero (as every position a line
    // reads is) truncation is the floor, and the integer converts back to
    // the float exactly; this build's processors have no rounding
    // instruction of their own, so std::floor takes a dozen instructions.
    static float floorOf (float position) noexcept
    {
        return position > 0.0f && position < 16777216.0f ? (float) (int) position : std::floor (position);
    }
    void processMono (double& sample) override { processModulated (Lanes<1>::of (sample), 0.0f); }
    void processStereo (double& left, double& right) override { processModulated (Lanes<2>::of (left, right), 0.0f); }

private:
    int L = 1, echo = 1, ripple = 1, main = 1;
    float rippleFactor = 0.5f;
    double echoGain = 0.1, rippleGain = 0.1;
    float noiseDepth = 4.0f;
    std::vector<double> rings; // left, then right
    int ringSize = 16384, w = 0;
    double s = 0.0;
    const float* noiseTable = nullptr;
    int noiseStart = 0, noiseIndex = 0;
    float modDepth = 0.0f;
    int runStart = 0;

    // The step after the input is stored at w: the taps, then the modulated read into x.
    template <int N>
    void tapAndRead (Lanes<N> x, float lfo) noexcept;
};

template <int N>
void ChirpDelayLine::processModulated (Lanes<N> x, float lfo) noexcept
{
    w &= ringSize - 1;
    for (int c = 0; c < N; ++c)
        rings[(size_t) (c * ringSize + w)] = x[c];
    tapAndRead (x, lfo);
    ++w;
}

template <int N>
void ChirpDelayLine::readRun (LaneBlock<N> out, const float* lfo) noexcept
{
    const int mask = ringSize - 1;
    runStart = w & mask;
    for (int k = 0; k < out.length; ++k)
    {
        w = (runStart + k) & mask;
        tapAndRead (out.at (k), lfo[k]);
    }
    w = runStart + out.length;
}

template <int N>
void ChirpDelayLine::writeRun (LaneBlock<N> in) noexcept
{
    const int mask = ringSize - 1;
    for (int c = 0; c < N; ++c)
    {
        double* ring = rings.data() + (size_t) (c * ringSize);
        for (int k = 0; k < in.length; ++k)
            ring[(runStart + k) & mask] = in.v[c][k];
    }
}

template <int N>
void ChirpDelayLine::tapAndRead (Lanes<N> x, float lfo) noexcept
{
    const int mask = ringSize - 1;
    const int p1 = (w - main) & mask, p2 = (w - main - echo) & mask, p3 = (w - main - echo - ripple) & mask;
    for (int c = 0; c < N; ++c)
    {
        double* ring = rings.data() + (size_t) (c * ringSize);
        ring[p2] += rippleGain * ring[p1];
        ring[p3] += echoGain * ring[p2];
    }

    noiseIndex = (noiseIndex + 1) & (noiseTableSize - 1);
    const double n = noiseTable != nullptr ? (double) noiseTable[noiseIndex] : 0.0;
    s = (s - n) * 0.93 + n;
    const float D = (float) s * noiseDepth + (float) L + lfo * modDepth;
    const float whole = floorOf (D);
    const int A = (int) whole;
    const double f = (double) (D - whole);
    for (int c = 0; c < N; ++c)
    {
        const double* ring = rings.data() + (size_t) (c * ringSize);
        const double newer = ring[(w - A) & mask], older = ring[(w - A - 1) & mask];
        x[c] = newer + (older - newer) * f;
    }
}

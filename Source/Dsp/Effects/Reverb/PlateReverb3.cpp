#include "Dsp/Effects/Reverb/PlateReverb3.h"

#include <algorithm>

namespace
{
    constexpr double tapGains[2][4] = { { 1.5, 1.2, 0.8, 1.0 }, { 0.8, 1.2, 1.5, 1.0 } };
    constexpr double outputScale = (double) 0.312f;
}

PlateReverb3::PlateReverb3() : ReverbEngine ("PlateReverb3", 46000.0f, true)
{
    PlateReverb3::setSampleRate (sampleRate);
    initialiseEngine();
}

int PlateReverb3::reductionOf (float fs) noexcept
{
    return fs < 34050.0f ? 1 : fs < 68000.0f ? 2
                           : fs < 136200.0f  ? 4
                                             : 8;
}

void PlateReverb3::setTankRate (float fs)
{
    for (ModuleBase* b : std::initializer_list<ModuleBase*> { &bandLowpass1, &bandLowpass2, &bandHighpass1, &bandHighpass2,
                                                              &chirp, &highDelay, &inputHighpass })
        b->setSampleRate (fs);
    reduction = reductionOf (fs);
    for (int k = 0; k < 4; ++k)
    {
        inputAllpasses[k].setLength (length (inputAllpassLengths[k]));
        mods[k].setLength (length (modLengths[k]), depth (modDepth));
        allpassesA[k].setLength (length (allpassALengths[k]));
        allpassesB[k].setLength (length (allpassBLengths[k]));
        delays[k].setLength (length (delayLengths[k]));
        toneLowpasses[k].setSampleRate (fs);
    }
    tapsAtRate (tapPositions, taps);
}

PlateReverb3::Lengths PlateReverb3::getLengths() const noexcept
{
    Lengths l {};
    for (int k = 0; k < 4; ++k)
    {
        l.inputAllpasses[k] = inputAllpasses[k].getLength();
        l.mods[k] = mods[k].getLength();
        l.allpassesA[k] = allpassesA[k].getLength();
        l.allpassesB[k] = allpassesB[k].getLength();
        l.delays[k] = delays[k].getLength();
    }
    copyTaps (taps, l.taps);
    l.depth = mods[0].getDepth();
    l.reduction = reduction;
    return l;
}

void PlateReverb3::clearTank()
{
    for (ModuleBase* b : std::initializer_list<ModuleBase*> { &bandLowpass1, &bandLowpass2, &bandHighpass1, &bandHighpass2,
                                                              &chirp, &highDelay, &inputHighpass })
        b->clearState();
    counter = 0;
    for (int k = 0; k < 4; ++k)
    {
        inputAllpasses[k].clearState();
        mods[k].clearState();
        allpassesA[k].clearState();
        allpassesB[k].clearState();
        toneLowpasses[k].clearState();
        delays[k].clearState();
    }
}

void PlateReverb3::prepareTank()
{
    inputHighpass.setCutoff (50.0f);
    inputHighpass.update();
    for (int k = 0; k < 4; ++k)
    {
        inputAllpasses[k].setGain (0.65f);
        mods[k].setGain (0.6f);
        allpassesA[k].setGain (0.6f);
        allpassesB[k].setGain (0.6f);
        toneLowpasses[k].setCutoff (1000.0f);
        toneLowpasses[k].update();
    }
    setLfoRates (0.4f, 0.5f);
    chirp.setNumStages (100.0f);
    chirp.setCoefficient (chirpCoefficient);
    highDelay.matchChirpDelay (100.0f, (float) reduction, chirpCoefficient, 10000.0f);
}

// A run of the tank's inputs through the dispersion, stage by stage (the
// dispersion is outside the tank's loop): what each sample's own pass gave.
template <int N>
void PlateReverb3::disperseRun (int n) noexcept
{
    LaneBlock<N> x {}, low {};
    for (int c = 0; c < N; ++c)
    {
        x.v[c] = dispersed[c];
        low.v[c] = lows[c];
        std::copy (dispersed[c], dispersed[c] + n, lows[c]);
    }
    x.length = low.length = n;
    // The two bands' filters of one order run as pairs: side by side, each
    // as alone.
    CrossLow10k::Base::processRunPair (bandLowpass1, low, bandHighpass1, x);
    runDecimatedChirpSkewed<N> (chirp, low, counter, reduction);
    CrossLow10k::Base::processRunPair (bandLowpass2, low, bandHighpass2, x);
    x.through (highDelay);
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < n; ++k)
            dispersed[c][k] += lows[c][k];
}

int PlateReverb3::runLength() const noexcept
{
    // The run reads every line's returns and taps before it stores its
    // inputs: no read may reach an input of the same run.
    int n = maxRun;
    for (int s = 0; s < 4; ++s)
    {
        n = std::min (n, delays[s].getLength() - 1);
        for (int side = 0; side < 2; ++side)
            if (taps[side][s] != 0)
                n = std::min (n, taps[side][s] - 1);
    }
    return std::max (n, 1);
}

// Stage by stage over the run. The stages meet only through their delay
// lines, whose returns and output taps for a run shorter than the lines and
// taps were all written before the run: those are read first, which gives
// every stage its inputs, the stages run independently, and their inputs are
// stored last. Per sample each stage does what the sample's own pass through
// the tank did, in the same order, and the taps are summed in the same order.
// The four tone low-passes step side by side: their recursions overlap.
template <int N, int Sides>
void PlateReverb3::tankRun (int n) noexcept
{
    double g[maxRun], toneWeight[maxRun];
    float m[4][maxRun];
    LaneBlock<N> x {};
    for (int c = 0; c < N; ++c)
        x.v[c] = dispersed[c];
    x.length = n;
    // The control values' recursions and the input high-pass's share the
    // loop: none waits on another, so their latencies overlap.
    for (int k = 0; k < n; ++k)
    {
        g[k] = nextDecayGain();
        toneWeight[k] = (double) smoothNext();
        float values[4];
        readLfos (values);
        for (int s = 0; s < 4; ++s)
            m[s][k] = values[s];
        highpassLanes (inputHighpass, x.at (k));
    }
    for (auto& a : inputAllpasses)
        a.processRun (x);

    // Each stage's input: the stage before's return times the gain, plus the
    // diffused input (the first stage's from the last one's return a step back).
    LaneBlock<N> in[4] {};
    for (int s = 0; s < 4; ++s)
    {
        for (int c = 0; c < N; ++c)
            in[s].v[c] = stageIn[s][c];
        in[s].length = n;
    }
    // The returns are copied in as runs (one or two stretches of each ring),
    // then scaled and summed in plain loops.
    for (int c = 0; c < N; ++c)
    {
        in[0].v[c][0] = feedback[c];
        delays[3].readAheadRun (0, n - 1, in[0].v[c] + 1, c);
        for (int s = 0; s < 3; ++s)
            delays[s].readAheadRun (0, n, in[s + 1].v[c], c);
        for (int s = 0; s < 4; ++s)
        {
            double* __restrict v = in[s].v[c];
            const double* __restrict d = dispersed[c];
            for (int k = 0; k < n; ++k)
                v[k] = g[k] * v[k] + d[k];
        }
    }
    for (int side = 0; side < Sides; ++side)
        for (int c = 0; c < N; ++c)
        {
            std::fill (wet[side][c], wet[side][c] + n, 0.0);
            for (int s = 0; s < 4; ++s)
                delays[s].addTapAheadRun (0, n, taps[side][s], tapGains[side][s], wet[side][c], c);
        }
    for (int c = 0; c < N; ++c)
        feedback[c] = delays[3].readAhead (n - 1, c);

    for (int s = 0; s < 4; ++s)
    {
        mods[s].processRunHeld (in[s], m[s]);
        allpassesA[s].processRun (in[s]);
        allpassesB[s].processRun (in[s]);
    }
    toneRun<N> (in, toneWeight);
    for (int s = 0; s < 4; ++s)
        delays[s].writeRun (in[s]);
}

// Each stage's tone: its low-pass mixed with the undamped signal by the
// weight. The 4 N recursions are independent; in four-lane values (stage and
// lane s N + c at lane s N + c of the 4 N), each lane as the filter's own step.
template <int N>
void PlateReverb3::toneRun (const LaneBlock<N>* in, const double* toneWeight) noexcept
{
    const int n = in[0].length;
#if FDEK_REVERB_QUADS
    using Quad = QuadLanes::Vector;
    Quad b0[N], negA1[N], state[N];
    for (int v = 0; v < N; ++v)
        for (int l = 0; l < 4; ++l)
        {
            const int s = (4 * v + l) / N, c = (4 * v + l) % N;
            b0[v][l] = toneLowpasses[s].getB0();
            negA1[v][l] = -toneLowpasses[s].getA1();
            state[v][l] = c == 0 ? toneLowpasses[s].getLeftState() : toneLowpasses[s].getRightState();
        }
    const Quad tiny = { OnePoleDetail::tiny, OnePoleDetail::tiny, OnePoleDetail::tiny, OnePoleDetail::tiny };
    for (int k = 0; k < n; ++k)
    {
        const double w = toneWeight[k];
        for (int v = 0; v < N; ++v)
        {
            Quad x;
            for (int l = 0; l < 4; ++l)
                x[l] = in[(4 * v + l) / N].v[(4 * v + l) % N][k];
            state[v] = ((b0[v] * x + tiny) + negA1[v] * state[v]) - tiny;
            const Quad out = state[v] + (x - state[v]) * w;
            for (int l = 0; l < 4; ++l)
                in[(4 * v + l) / N].v[(4 * v + l) % N][k] = out[l];
        }
    }
    for (int s = 0; s < 4; ++s)
    {
        const int i = s * N;
        toneLowpasses[s].setStates (state[i / 4][i % 4], N == 2 ? state[(i + 1) / 4][(i + 1) % 4] : toneLowpasses[s].getRightState());
    }
#else
    for (int k = 0; k < n; ++k)
        for (int s = 0; s < 4; ++s)
        {
            double h[N];
            for (int c = 0; c < N; ++c)
                h[c] = in[s].v[c][k];
            in[s].at (k).through (toneLowpasses[s]);
            for (int c = 0; c < N; ++c)
                in[s].v[c][k] = in[s].v[c][k] + (h[c] - in[s].v[c][k]) * toneWeight[k];
        }
#endif
}

void PlateReverb3::tankRunMono (int n) noexcept { tankRun<1, 1> (n); }
void PlateReverb3::tankRunDualMono (int n) noexcept { tankRun<2, 1> (n); }
void PlateReverb3::tankRunWide (int n) noexcept { tankRun<1, 2> (n); }

// The tank takes at most runLength() samples at a time: the block runs
// through it in runs of that length.
template <class Run>
void PlateReverb3::eachRun (int numSamples, Run&& run) noexcept
{
    const int length = runLength();
    for (int start = 0; start < numSamples; start += length)
        run (start, std::min (length, numSamples - start));
}

void PlateReverb3::renderMono (float* samples, int numSamples) noexcept
{
    eachRun (numSamples, [&] (int start, int n) {
        float* x = samples + start;
        for (int k = 0; k < n; ++k)
            dispersed[0][k] = (double) x[k];
        disperseRun<1> (n);
        tankRunMono (n);
        for (int k = 0; k < n; ++k)
            mixMono (x[k], wet[0][0][k] * outputScale, (double) x[k]);
    });
}

void PlateReverb3::renderDualMono (float* left, float* right, int numSamples) noexcept
{
    eachRun (numSamples, [&] (int start, int n) {
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < n; ++k)
        {
            dispersed[0][k] = (double) l[k];
            dispersed[1][k] = (double) r[k];
        }
        disperseRun<2> (n);
        tankRunDualMono (n);
        for (int k = 0; k < n; ++k)
            mixStereo (l[k], r[k], wet[0][0][k] * outputScale, wet[0][1][k] * outputScale, (double) l[k], (double) r[k]);
    });
}

void PlateReverb3::renderWide (float* left, float* right, int numSamples) noexcept
{
    eachRun (numSamples, [&] (int start, int n) {
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < n; ++k)
        {
            const double dryL = (double) l[k], dryR = (double) r[k];
            dispersed[0][k] = (dryL + dryR) * 0.5; // the frame's own mid
        }
        disperseRun<1> (n);
        tankRunWide (n);
        for (int k = 0; k < n; ++k)
            mixStereo (l[k], r[k], wet[0][0][k] * outputScale, wet[1][0][k] * outputScale, (double) l[k], (double) r[k]);
    });
}

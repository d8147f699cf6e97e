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
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < 4; ++t)
            taps[side][t] = tapPositions[side][t] == 0 ? 0 : length (tapPositions[side][t]);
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
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < 4; ++t)
            l.taps[side][t] = taps[side][t];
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
    low.through (bandLowpass1);
    ChirpHighDS* one[1] = { &chirp };
    runDecimatedChirps<N, 1> (one, &low, counter, reduction);
    low.through (bandLowpass2);

    x.through (bandHighpass1);
    x.through (bandHighpass2);
    x.through (highDelay);
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < n; ++k)
            dispersed[c][k] += lows[c][k];
}

template <int N>
void PlateReverb3::tank (Lanes<N> x, const float* m, double toneWeight, double g) noexcept
{
    highpassLanes (inputHighpass, x);
    for (auto& a : inputAllpasses)
        x.through (a);

    double d[N];
    for (int c = 0; c < N; ++c)
    {
        d[c] = x[c];
        x[c] = g * feedback[c] + d[c];
    }
    for (int k = 0; k < 4; ++k)
    {
        x.through (mods[k], m[k]);
        x.through (allpassesA[k]);
        x.through (allpassesB[k]);
        double h[N];
        for (int c = 0; c < N; ++c)
            h[c] = x[c];
        x.through (toneLowpasses[k]);
        for (int c = 0; c < N; ++c)
            x[c] = x[c] + (h[c] - x[c]) * toneWeight;
        x.through (delays[k]);
        if (k < 3)
            for (int c = 0; c < N; ++c)
                x[c] = x[c] * g + d[c];
    }
    for (int c = 0; c < N; ++c)
        feedback[c] = x[c];
}

double PlateReverb3::tapSum (int side, int lane) const noexcept
{
    double sum = 0.0;
    for (int t = 0; t < 4; ++t)
        sum += tapGains[side][t] * delays[t].readTap (taps[side][t], lane);
    return sum * outputScale;
}

void PlateReverb3::renderMono (float* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const int n = std::min (maxRun, numSamples - start);
        float* x = samples + start;
        for (int k = 0; k < n; ++k)
            dispersed[0][k] = (double) x[k];
        disperseRun<1> (n);
        int k = 0;
        renderLfoTankMono (
            x, n,
            [this, &k] (auto v, const float* m, double w, double g) {
                v[0] = dispersed[0][k++];
                tank (v, m, w, g);
            },
            [this] (int side, int lane) { return tapSum (side, lane); });
    }
}

void PlateReverb3::renderDualMono (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const int n = std::min (maxRun, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < n; ++k)
        {
            dispersed[0][k] = (double) l[k];
            dispersed[1][k] = (double) r[k];
        }
        disperseRun<2> (n);
        int k = 0;
        renderLfoTankDualMono (
            l, r, n,
            [this, &k] (auto v, const float* m, double w, double g) {
                v[0] = dispersed[0][k];
                v[1] = dispersed[1][k++];
                tank (v, m, w, g);
            },
            [this] (int side, int lane) { return tapSum (side, lane); });
    }
}

void PlateReverb3::renderWide (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maxRun)
    {
        const int n = std::min (maxRun, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < n; ++k)
        {
            const double dryL = (double) l[k], dryR = (double) r[k];
            dispersed[0][k] = (dryL + dryR) * 0.5; // the frame's own mid
        }
        disperseRun<1> (n);
        int k = 0;
        renderLfoTankWide (
            l, r, n,
            [this, &k] (auto v, const float* m, double w, double g) {
                v[0] = dispersed[0][k++];
                tank (v, m, w, g);
            },
            [this] (int side, int lane) { return tapSum (side, lane); });
    }
}

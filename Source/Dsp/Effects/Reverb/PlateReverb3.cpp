#include "Dsp/Effects/Reverb/PlateReverb3.h"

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
    return fs < 34050.0f ? 1 : fs < 68000.0f ? 2 : fs < 136200.0f ? 4 : 8;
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

template <int N>
void PlateReverb3::disperse (Lanes<N> x) noexcept
{
    double low[N];
    for (int c = 0; c < N; ++c)
        low[c] = x[c];
    const auto lowLanes = Lanes<N>::over (low);
    lowLanes.through (bandLowpass1);
    counter = counter % reduction;
    if (counter == 0)
    {
        lowLanes.through (chirp);
        lowLanes *= (double) reduction; // the level the zero samples took away
    }
    else
    {
        for (int c = 0; c < N; ++c)
            low[c] = 0.0;
    }
    ++counter;
    lowLanes.through (bandLowpass2);

    x.through (bandHighpass1);
    x.through (bandHighpass2);
    x.through (highDelay);
    for (int c = 0; c < N; ++c)
        x[c] += low[c];
}

template <int N>
void PlateReverb3::tank (Lanes<N> x, const float* m, double toneWeight, double g) noexcept
{
    disperse (x);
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
    renderLfoTankMono (
        samples, numSamples, [this] (auto x, const float* m, double w, double g) { tank (x, m, w, g); },
        [this] (int side, int lane) { return tapSum (side, lane); });
}

void PlateReverb3::renderDualMono (float* left, float* right, int numSamples) noexcept
{
    renderLfoTankDualMono (
        left, right, numSamples, [this] (auto x, const float* m, double w, double g) { tank (x, m, w, g); },
        [this] (int side, int lane) { return tapSum (side, lane); });
}

void PlateReverb3::renderWide (float* left, float* right, int numSamples) noexcept
{
    renderLfoTankWide (
        left, right, numSamples, [this] (auto x, const float* m, double w, double g) { tank (x, m, w, g); },
        [this] (int side, int lane) { return tapSum (side, lane); });
}

#include "Dsp/Effects/Reverb/SpringReverb.h"
#include "Dsp/Effects/Reverb/ReverbEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float shelfQ = 0.49497f;
    constexpr float chirpCoefficientsLow[2] = { 0.7f, 0.777f };
    constexpr float chirpCoefficientsHigh[2] = { -0.5f, -0.566f };
    // (1 - c) / (1 + c) of the low chirps, as the length rule holds them.
    constexpr float lowChirpDelayFactors[2] = { 0.1764706f, 0.1254924f };
    constexpr float loopTimes[2] = { 0.06f, 0.0677f };
    constexpr float echoGains[2] = { 0.096875f, 0.090625f };
    constexpr float rippleGains[2] = { 0.086249f, 0.095833f };

    // Noise depths of the low lines of A and B, and the modulation depths of
    // the A and B lines, by the eight rate bands (the high lines' noise is
    // half their low line's).
    constexpr float noiseDepths[8][2] = { { 3.0f, 5.0f }, { 3.2653062f, 5.442177f }, { 6.0f, 10.0f }, { 6.5306125f, 10.884354f },
                                          { 12.0f, 20.0f }, { 13.061225f, 21.768707f }, { 24.0f, 40.0f }, { 26.12245f, 43.537415f } };
    constexpr float modDepths[8][2] = { { 6.5f, 4.5f }, { 7.07483f, 4.897959f }, { 13.0f, 9.0f }, { 14.14966f, 9.795918f },
                                        { 26.0f, 18.0f }, { 28.29932f, 19.591837f }, { 52.0f, 36.0f }, { 56.59864f, 39.183674f } };

    struct Decimation
    {
        int M, H;
        bool upsampled;
    };
    constexpr Decimation decimations[7] = { { 3, 1, false }, { 5, 2, false }, { 11, 2, true }, { 10, 4, false },
                                            { 11, 4, false }, { 20, 8, false }, { 22, 8, false } };

    int bandOf8 (float fs) noexcept { return RateBandedDesign::bandOf (fs); }

    int bandOf7 (float fs) noexcept
    {
        return fs < 34050.0f ? 0 : fs < 46000.0f ? 1 : fs < 68000.0f ? 2 : fs < 92000.0f ? 3 : fs < 136200.0f ? 4 : fs < 184200.0f ? 5 : 6;
    }

    uint32_t nextDraw (uint32_t& state) noexcept
    {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7fffu;
    }
}

SpringReverb::SpringReverb()
    : EffectEngine ("SpringReverb", { ReverbEngine::parameters, numSpringParameters, onBypass, -1 },
                    Frame { Dispatch::stereoOption, stereoOnParameter, { -1, -1 } })
{
    // The same noise in every instance and run: a generator seeded 5778.
    uint32_t state = 5778;
    noiseTable.resize (ChirpDelayLine::noiseTableSize);
    for (auto& v : noiseTable)
        v = (float) nextDraw (state) / 32767.0f;
    for (auto& start : noiseStarts)
        start = std::clamp ((int) ((float) nextDraw (state) / 32767.0f * 65535.0f), 0, 65535);
    lowLines[0].setNoiseTable (noiseTable.data(), noiseStarts[0]);
    lowLines[1].setNoiseTable (noiseTable.data(), noiseStarts[1]);
    highLines[0].setNoiseTable (noiseTable.data(), noiseStarts[2]);
    highLines[1].setNoiseTable (noiseTable.data(), noiseStarts[3]);

    SpringReverb::setSampleRate (sampleRate);
    initialiseEngine();
}

float SpringReverb::reverbLaw (float x) noexcept { return std::log (1.0f + 80.0f * x) / std::log (81.0f); }

float SpringReverb::toneLaw (float x) noexcept { return std::log (1.0f + 4.445f * x) / std::log (5.445f); }

void SpringReverb::setSampleRate (float fs)
{
    EffectEngine::setSampleRate (fs);
    for (int s = 0; s < 2; ++s)
    {
        for (ModuleBase* b : std::initializer_list<ModuleBase*> { &lowCuts[s], &highCuts[s], &decimators[s], &interpolators[s],
                                                                  &lowChirps[s], &lowLines[s], &highLines[s], &toneShelves[s],
                                                                  &splitLows1[s], &splitLows2[s], &splitHighs1[s], &splitHighs2[s],
                                                                  &highChirps[s], &alignDelays[s] })
            b->setSampleRate (fs);
        preUps[s].setSampleRate (fs);
        postDowns[s].setSampleRate (fs);
        interpUps[s].setSampleRate (2.0f * fs);
        reconUps[s].setSampleRate (2.0f * fs);
    }
    lfoA.setSampleRate (fs);
    lfoB.setSampleRate (fs);
    inputHighPass.setSampleRate (fs);
    springEq.setSampleRate (fs);
    springLowpass.setSampleRate (fs);
    wetRamp.setSampleRate (fs);
    dryRamp.setSampleRate (fs);

    const auto& d = decimations[bandOf7 (fs)];
    M = d.M;
    lowPhaseMax = M - 1;
    H = d.H;
    highMask = H - 1;
    upsampledBand = d.upsampled;

    // Rings for the longest tap and read position at this rate (16384 up to 192 kHz).
    const int needed = (int) (fs * 0.07f) + 128;
    int size = 16384;
    while (size < needed)
        size <<= 1;
    ringSize = size;
    inputRings.assign ((size_t) ringSize * 2, 0.0);
    writeIndex = 0;
    for (int s = 0; s < 2; ++s)
    {
        lowLines[s].setCapacity (needed);
        highLines[s].setCapacity (needed);
    }
}

SpringReverb::Lengths SpringReverb::getLengths() const noexcept
{
    return { tapLow[0], tapLow[1], tapHigh[0], tapHigh[1], tapWideLow[0], tapWideLow[1], tapWideHigh[0], tapWideHigh[1], M, H, upsampledBand };
}

void SpringReverb::clearState()
{
    EffectEngine::clearState();
    for (int s = 0; s < 2; ++s)
    {
        for (ModuleBase* b : std::initializer_list<ModuleBase*> { &lowCuts[s], &highCuts[s], &decimators[s], &interpolators[s],
                                                                  &lowChirps[s], &lowLines[s], &highLines[s], &toneShelves[s],
                                                                  &splitLows1[s], &splitLows2[s], &splitHighs1[s], &splitHighs2[s],
                                                                  &highChirps[s], &alignDelays[s], &preUps[s], &interpUps[s],
                                                                  &reconUps[s], &postDowns[s] })
            b->clearState();
    }
    lfoA.clearState();
    lfoB.clearState();
    inputHighPass.clearState();
    springEq.clearState();
    springLowpass.clearState();
    std::fill (inputRings.begin(), inputRings.end(), 0.0);
    writeIndex = 0;
    lowPhase = highPhase = 0;
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 2; ++c)
            lowOut[s][c] = highOut[s][c] = highSum[s][c] = 0.0;
}

void SpringReverb::initialise()
{
    EffectEngine::initialise();
    wetRamp.resetRamp();
    dryRamp.resetRamp();
}

void SpringReverb::applyEffectParameter (int index, float value)
{
    if (index == reverb)
        feedbackGain.store (-0.815f * reverbLaw (value), std::memory_order_relaxed);
    else if (index == tone)
        shelfGainDb.store (-6.0f * (1.0f - toneLaw (value)), std::memory_order_relaxed);
}

void SpringReverb::configureShelves() noexcept
{
    for (auto& shelf : toneShelves)
    {
        shelf.configure (BiquadFilter::highShelf, 1000.0f, shelfQ, shelfGainDb.load (std::memory_order_relaxed));
        shelf.update();
    }
}

bool SpringReverb::performRequest (int index)
{
    if (index == tone)
        configureShelves(); // on the audio thread, between blocks
    else if (index == dryLevel)
    {
        dryRamp.setTargetGain (2.0f * getParameter (dryLevel));
        dryRamp.startRamp();
    }
    else if (index == wetLevel)
    {
        wetRamp.setTargetGain (2.0f * getParameter (wetLevel));
        wetRamp.startRamp();
    }
    return true;
}

void SpringReverb::prepareBody()
{
    clearState();
    const float fs = sampleRate;
    springEq.setFrequency (4350.0f);
    const float K = fs * 0.5f / 4350.0f, K2 = fs * 5.0f / 44100.0f;
    const float wide = fs * 7.0f / 44100.0f;
    const int band = bandOf8 (fs);
    for (int s = 0; s < 2; ++s)
    {
        lowChirps[s].setNumStages (100.0f);
        lowChirps[s].setCoefficient (chirpCoefficientsLow[s]);
        highChirps[s].setNumStages (100.0f);
        highChirps[s].setCoefficient (chirpCoefficientsHigh[s]);

        const int L = nearestPrime ((int) std::nearbyint (fs * loopTimes[s] - (float) (int) (K * 100.0f * lowChirpDelayFactors[s])), true);
        const int Lh = nearestPrime ((int) std::nearbyint ((float) L / 2.3f), true);
        for (ChirpDelayLine* line : { &lowLines[s], &highLines[s] })
        {
            line->setRippleFactor (0.5f);
            line->setEchoGain (echoGains[s]);
            line->setRippleGain (rippleGains[s]);
            line->setModulationDepth (modDepths[band][s]);
        }
        lowLines[s].setLength (L, K);
        highLines[s].setLength (Lh, K2);
        lowLines[s].setNoiseDepth (noiseDepths[band][s]);
        highLines[s].setNoiseDepth (noiseDepths[band][s] * 0.5f);
        alignDelays[s].matchChirpDelay (100.0f, (float) H, chirpCoefficientsHigh[s], 10000.0f);

        tapLow[s] = lowLines[s].getLength();
        tapHigh[s] = highLines[s].getLength();
        tapWideLow[s] = nearestPrime ((int) ((float) tapLow[s] + wide), true);
        tapWideHigh[s] = nearestPrime ((int) ((float) tapHigh[s] / 2.3f + wide), true);

        lowCuts[s].setCutoff (40.0f);
        highCuts[s].setCutoff (4200.0f);
        lowCuts[s].update();
        highCuts[s].update();
    }
    lfoA.setRate (2.1f);
    lfoB.setRate (1.7f);
    for (OscBaseClass* lfo : { (OscBaseClass*) &lfoA, (OscBaseClass*) &lfoB })
    {
        lfo->update();
        lfo->snapIncrement();
    }
    springEq.setSecondParameter (135.0f);
    springEq.setThirdParameter (1500.0f);
    springEq.update();
    inputHighPass.setCutoff (135.0f);
    inputHighPass.update();
    configureShelves();

    wetRamp.setTargetGain (2.0f * getParameter (wetLevel));
    dryRamp.setTargetGain (2.0f * getParameter (dryLevel));
    wetRamp.startRamp();
    dryRamp.startRamp();
}

template <int N>
void SpringReverb::decimationStep (std::array<double, 2>* a) noexcept
{
    if (lowPhase == 0)
    {
        ChirpLowDS::processPair (lowChirps[0], Lanes<N>::over (a[0].data()), lowChirps[1], Lanes<N>::over (a[1].data()));
        for (int s = 0; s < 2; ++s)
            Lanes<N>::over (a[s].data()) *= (double) M;
    }
    else
    {
        for (int s = 0; s < 2; ++s)
            a[s] = {};
    }
    lowPhase = lowPhase >= lowPhaseMax ? 0 : lowPhase + 1;
}

template <int N>
void SpringReverb::render (float* left, float* right, int numSamples, bool filtered) noexcept
{
    float* io[2] = { left, right };
    const int mask = ringSize - 1;
    const double g = (double) getFeedbackGain();
    const double scale = filtered ? 0.5 : 0.65;

    // Per channel and spring: the input tap and the sign of the feedback.
    int lowTaps[2][2], highTaps[2][2];
    double signs[2][2];
    const bool wide = N == 2 && isStereoOn();
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s)
        {
            const bool wideTap = wide && c == s; // left A, right B
            lowTaps[c][s] = wideTap ? tapWideLow[s] : tapLow[s];
            highTaps[c][s] = wideTap ? tapWideHigh[s] : tapHigh[s];
            signs[c][s] = wide && c != s ? -1.0 : 1.0;
        }

    for (int i = 0; i < numSamples; ++i)
    {
        const float lfo[2] = { lfoA.getNextValue(), lfoB.getNextValue() };
        writeIndex &= mask;

        double dry[N], u[N];
        for (int c = 0; c < N; ++c)
            dry[c] = u[c] = (double) io[c][i];
        highpassLanes (inputHighPass, Lanes<N>::over (u));
        for (int c = 0; c < N; ++c)
            inputRings[(size_t) (c * ringSize + writeIndex)] = -u[c];

        // Low bands.
        std::array<double, 2> a[2];
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < N; ++c)
                a[s][(size_t) c] = 0.05 * highSum[s][c] + inputRings[(size_t) (c * ringSize + ((writeIndex - lowTaps[c][s]) & mask))]
                                   + signs[c][s] * g * lowOut[s][c];
        for (int s = 0; s < 2; ++s)
            highpassLanes (lowCuts[s], Lanes<N>::over (a[s].data()));

        if (! filtered)
        {
            for (int s = 0; s < 2; ++s)
                Lanes<N>::over (a[s].data()).through (decimators[s]);
            decimationStep<N> (a);
            for (int s = 0; s < 2; ++s)
                Lanes<N>::over (a[s].data()).through (interpolators[s]);
        }
        else
        {
            for (int s = 0; s < 2; ++s)
            {
                const auto x = Lanes<N>::over (a[s].data());
                x.through (preUps[s]);
                x *= 2.0;
                x.through (interpUps[s]);
            }
            decimationStep<N> (a); // the first half-sample: only the states advance
            for (int s = 0; s < 2; ++s)
            {
                Lanes<N>::over (a[s].data()).through (reconUps[s]);
                a[s] = {};
                Lanes<N>::over (a[s].data()).through (interpUps[s]);
            }
            decimationStep<N> (a);
            for (int s = 0; s < 2; ++s)
            {
                const auto x = Lanes<N>::over (a[s].data());
                x.through (reconUps[s]);
                x.through (postDowns[s]);
            }
        }

        for (int s = 0; s < 2; ++s)
        {
            for (int c = 0; c < N; ++c)
                lowOut[s][c] = a[s][(size_t) c];
            const auto out = Lanes<N>::over (lowOut[s]);
            lowLines[s].processModulated (out, lfo[s]);
            out.through (toneShelves[s]);
        }

        double lowSum[N];
        for (int c = 0; c < N; ++c)
            lowSum[c] = a[0][(size_t) c] + a[1][(size_t) c];
        Lanes<N>::over (lowSum).through (springEq);
        Lanes<N>::over (lowSum).through (springLowpass);

        // High bands.
        std::array<double, 2> p[2], q[2];
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < N; ++c)
                p[s][(size_t) c] = inputRings[(size_t) (c * ringSize + ((writeIndex - highTaps[c][s]) & mask))]
                                   + signs[c][s] * g * highOut[s][c];
        for (int s = 0; s < 2; ++s)
        {
            highpassLanes (highCuts[s], Lanes<N>::over (p[s].data()));
            q[s] = p[s];
            Lanes<N>::over (q[s].data()).through (splitLows1[s]);
        }
        highPhase &= highMask;
        if (highPhase == 0)
        {
            ChirpHighDS::processPair (highChirps[0], Lanes<N>::over (q[0].data()), highChirps[1], Lanes<N>::over (q[1].data()));
            for (int s = 0; s < 2; ++s)
                Lanes<N>::over (q[s].data()) *= (double) H;
        }
        else
        {
            q[0] = {};
            q[1] = {};
        }
        for (int s = 0; s < 2; ++s)
            Lanes<N>::over (q[s].data()).through (splitLows2[s]);
        ++highPhase;
        for (int s = 0; s < 2; ++s)
        {
            const auto x = Lanes<N>::over (p[s].data());
            x.through (splitHighs1[s]);
            x.through (splitHighs2[s]);
            x.through (alignDelays[s]);
            for (int c = 0; c < N; ++c)
                highSum[s][c] = highOut[s][c] = q[s][(size_t) c] + p[s][(size_t) c];
            highLines[s].processModulated (Lanes<N>::over (highOut[s]), lfo[s]);
        }

        double wet[N];
        for (int c = 0; c < N; ++c)
            wet[c] = ((highSum[0][c] + highSum[1][c]) * 0.001 + lowSum[c]) * scale;
        if constexpr (N == 1)
        {
            wetRamp.processSample (wet[0]);
            dryRamp.processSample (dry[0]);
        }
        else
        {
            wetRamp.processStereoSample (wet[0], wet[1]);
            dryRamp.processStereoSample (dry[0], dry[1]);
        }
        for (int c = 0; c < N; ++c)
            io[c][i] = (float) (wet[c] + dry[c]);
        ++writeIndex;
    }
}

void SpringReverb::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
        render<1> (left, nullptr, numSamples, upsampledBand);
    else
        render<2> (left, right, numSamples, upsampledBand);
}

/*
 * Renders a spring reverb as two springs in parallel, each split into a low and a high band, where
 * a band is a loop of input tap, high-pass, chirp cascade and modulated delay line. setSampleRate
 * picks the decimation and sizes the rings; prepareBody then derives lengths, taps and filters
 * from that rate, so it has to follow a rate change before audio runs. processBody passes the
 * block to render, which cuts it into runs for renderRun to work through stage by stage. What
 * crosses a run boundary lives in the lines, rings, filters, chirp phases and the last-sample
 * values lowOut, highOut and highSum.
 */
#include "Dsp/Effects/Reverb/SpringReverb.h"
#include "Dsp/Effects/Frame/WetDryLevel.h"
#include "Dsp/Effects/Reverb/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    constexpr float shelfQ = 0.49497f;
    constexpr float chirpCoefficientsLow[2] = { 0.7f, 0.777f };
    constexpr float chirpCoefficientsHigh[2] = { -0.5f, -0.566f };
    // (1 - c) / (1 + c) of the low chirps, as the length rule holds them.
    constexpr float lowChirpDelayFactors[2] = { 0.1764706f, 0.1254924f };
    // Seconds round each low loop, chirp included: 0.06 s is 2646 samples at 44.1 kHz. The two
    // differ so that the springs' echoes do not fall together.
    constexpr float loopTimes[2] = { 0.06f, 0.0677f };
    constexpr float echoGains[2] = { 0.096875f, 0.090625f };
    constexpr float rippleGains[2] = { 0.086249f, 0.095833f };

    // Noise depths of the low lines of A and B, and the modulation depths of
    // the A and B lines, by the eight rate bands (the high lines' noise is
    // half their low line's).
    constexpr float noiseDepths[8][2] = { { 3.0f, 5.0f }, { 3.2653062f, 5.442177f }, { 6.0f, 10.0f }, { 6.5306125f, 10.884354f }, { 12.0f, 20.0f }, { 13.061225f, 21.768707f }, { 24.0f, 40.0f }, { 26.12245f, 43.537415f } };
    // Rows follow bandOf8 and columns are springs A and B. An entry doubles two rows further on
    // (6.5, 13, 26, 52), which keeps the depth steady in time as the rate doubles.
    constexpr float modDepths[8][2] = { { 6.5f, 4.5f }, { 7.07483f, 4.897959f }, { 13.0f, 9.0f }, { 14.14966f, 9.795918f }, { 26.0f, 18.0f }, { 28.29932f, 19.591837f }, { 52.0f, 36.0f }, { 56.59864f, 39.183674f } };

    struct Decimation
    {
        // M is the low chirps' decimation and H the high chirps'. Where upsampled is set the low
        // chirps run on half-samples, so M counts those instead of samples.
        int M, H;
        bool upsampled;
    };
    // Indexed by bandOf7. The low cascade lands near the same rate in the common bands: 44100 / 5
    // = 8820 Hz, 48000 * 2 / 11 = 8727 Hz, 96000 / 11 = 8727 Hz. H has to stay a power of two
    // because highMask is built from it.
    constexpr Decimation decimations[7] = { { 3, 1, false }, { 5, 2, false }, { 11, 2, true }, { 10, 4, false }, { 11, 4, false }, { 20, 8, false }, { 22, 8, false } };

    int bandOf8 (float fs) noexcept { return RateBandedDesign::bandOf (fs); }

    // Picks the row of decimations. A rate exactly on a threshold belongs to the band above, so
    // 46000 gives 2. These bands are separate from bandOf8's, and an index from one must not be
    // used in the other's tables.
    int bandOf7 (float fs) noexcept
    {
        return fs < 34050.0f ? 0 : fs < 46000.0f ? 1
                               : fs < 68000.0f   ? 2
                               : fs < 92000.0f   ? 3
                               : fs < 136200.0f  ? 4
                               : fs < 184200.0f  ? 5
                                                 : 6;
    }

    // A linear congruential step that relies on unsigned wrap-around. It returns bits 16 to 30, so
    // 0..32767, and dividing by 32767 gives 0..1 with both ends included.
    uint32_t nextDraw (uint32_t& state) noexcept
    {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7fffu;
    }
}

SpringReverb::SpringReverb()
    : EffectEngine ("SpringReverb", rows, parameters, Frame { Dispatch::stereoOption, stereoOnParameter, { -1, -1 } })
{
    // The same noise in every instance and run: a generator seeded 5778.
    uint32_t state = 5778;
    noiseTable.resize (ChirpDelayLine::noiseTableSize);
    for (auto& v : noiseTable)
        v = (float) nextDraw (state) / 32767.0f;
    // These draws carry on the sequence that filled the table, so changing the table's size or the
    // order of the two loops changes every start as well.
    for (auto& start : noiseStarts)
        start = std::clamp ((int) ((float) nextDraw (state) / 32767.0f * 65535.0f), 0, 65535);
    // All four lines read the one table, each from its own start, so their noise differs without
    // four copies. The table has to be filled and at its final size before its pointer is handed
    // out.
    lowLines[0].setNoiseTable (noiseTable.data(), noiseStarts[0]);
    lowLines[1].setNoiseTable (noiseTable.data(), noiseStarts[1]);
    highLines[0].setNoiseTable (noiseTable.data(), noiseStarts[2]);
    highLines[1].setNoiseTable (noiseTable.data(), noiseStarts[3]);

    // Named with its class because virtual dispatch does not reach a further derived class during
    // construction. It gives the rings and lines their sizes before the engine is initialised.
    SpringReverb::setSampleRate (sampleRate);
    initialiseEngine();
}

// Maps 0..1 onto 0..1 with a steep start: 0 gives 0, 0.5 gives about 0.845 and 1 gives 1.
float SpringReverb::reverbLaw (float x) noexcept { return std::log (1.0f + 80.0f * x) / std::log (81.0f); }

// The same shape as reverbLaw but gentler: 0.5 gives about 0.69.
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
        // These two filter the zero-stuffed signal, which has two half-samples per sample, so they
        // are tuned for twice the rate. preUps and postDowns sit on either side of that stretch
        // and stay at fs.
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
    // renderRun wraps its indices with ringSize - 1, so this has to be a power of two.
    ringSize = ChirpDelayLine::ringSizeFor (needed);
    // One block holds both channels, left in the first ringSize values and right in the second.
    // This allocates, so it belongs here and not in the audio path.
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
    // The taps date from the last prepareBody, while M, H and the upsampled flag change in
    // setSampleRate. The set is consistent only once prepareBody has followed a rate change.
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
    // The phases say where the next run falls on the decimation grid, so they restart together
    // with the filters and cascades they belong to.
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

void SpringReverb::storeFeedback (float value) noexcept
{
    // Runs from no feedback at 0 to -0.815 at 1, with about -0.689 at 0.5. The magnitude stays
    // below one for values in 0..1, so the gain itself cannot make a loop grow.
    feedbackGain.store (-0.815f * reverbLaw (value), std::memory_order_relaxed);
}

void SpringReverb::storeShelfGain (float value) noexcept
{
    // Gives -6 dB at 0, about -1.86 dB at 0.5 and 0 dB at 1. This only stores the value; the
    // shelves take it up at the next configureShelves.
    shelfGainDb.store (-6.0f * (1.0f - toneLaw (value)), std::memory_order_relaxed);
}

void SpringReverb::configureShelves() noexcept
{
    for (auto& shelf : toneShelves)
    {
        // The shelves sit on the low lines' outputs, inside the loops, so a cut is applied again
        // on every pass and the highs die away faster than the lows.
        shelf.configure (BiquadFilter::highShelf, 1000.0f, shelfQ, shelfGainDb.load (std::memory_order_relaxed));
        shelf.update();
    }
}

void SpringReverb::startDryRamp() noexcept { WetDryLevel::rampTo (dryRamp, getParameter (dryLevel)); }

void SpringReverb::startWetRamp() noexcept { WetDryLevel::rampTo (wetRamp, getParameter (wetLevel)); }

void SpringReverb::prepareBody()
{
    clearState();
    const float fs = sampleRate;
    springEq.setFrequency (4350.0f);
    // Both are sample counts that scale with the rate: at 44.1 kHz K is about 5.07 for the low
    // lines and K2 is 5 for the high ones.
    const float K = fs * 0.5f / 4350.0f, K2 = fs * 5.0f / 44100.0f;
    const float wide = fs * 7.0f / 44100.0f;
    const int band = bandOf8 (fs);
    for (int s = 0; s < 2; ++s)
    {
        lowChirps[s].setNumStages (100.0f);
        lowChirps[s].setCoefficient (chirpCoefficientsLow[s]);
        highChirps[s].setNumStages (100.0f);
        highChirps[s].setCoefficient (chirpCoefficientsHigh[s]);

        // The cascade delays the signal too, so its 100 stages' worth is taken off the loop time.
        // At 44.1 kHz spring A has 2646 - (int) (5.069 * 100 * 0.1765) = 2646 - 89 = 2557 samples
        // going into nearestPrime.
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
        // Delays the high band's undispersed part to meet its chirped part, which renderRun adds
        // to it. The stage count, coefficient and H must match what highChirps uses, or the two
        // parts drift apart.
        alignDelays[s].matchChirpDelay (100.0f, (float) H, chirpCoefficientsHigh[s], 10000.0f);

        // The input reaches a spring through a tap as long as its line. The wide low tap adds 7
        // samples at 44.1 kHz, scaled with the rate, and serves one channel per spring in stereo.
        tapLow[s] = lowLines[s].getLength();
        tapHigh[s] = highLines[s].getLength();
        tapWideLow[s] = nearestPrime ((int) ((float) tapLow[s] + wide), true);
        tapWideHigh[s] = nearestPrime ((int) ((float) tapHigh[s] / 2.3f + wide), true);

        lowCuts[s].setCutoff (40.0f);
        highCuts[s].setCutoff (4200.0f);
        lowCuts[s].update();
        highCuts[s].update();
    }
    // No run may be longer than the shortest line's limit, because renderRun reads a whole run
    // from the lines before it writes any of it. This has to come after setLength, and render
    // steps by it, so it must be at least 1.
    runLength = maxRun;
    for (int s = 0; s < 2; ++s)
        runLength = std::min ({ runLength, lowLines[s].runLimit(), highLines[s].runLimit() });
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

    startWetRamp();
    startDryRamp();
}

namespace
{
    template <int N, size_t Size>
    LaneBlock<N> laneRun (double (&lanes)[2][Size], int length) noexcept
    {
        // A view and not a copy: the stages that take it work in place on the run's buffers. With
        // N = 1 only the first lane is set.
        LaneBlock<N> x {};
        for (int c = 0; c < N; ++c)
            x.v[c] = lanes[c];
        x.length = length;
        return x;
    }

    // The two springs' one-poles over their runs, sample by sample side by
    // side: two independent recursions in flight instead of one.
    template <int N>
    void highpassPair (OnePole* filters, LaneBlock<N> x, LaneBlock<N> y) noexcept
    {
        for (int k = 0; k < x.length; ++k)
        {
            highpassLanes (filters[0], x.at (k));
            highpassLanes (filters[1], y.at (k));
        }
    }

    template <class Filter, class = void>
    struct HasRunPair : std::false_type
    {
    };
    // Chosen when processRunPair<1> can be named on the filter; otherwise the substitution fails
    // quietly and the primary template answers false.
    template <class Filter>
    struct HasRunPair<Filter, std::void_t<decltype (&Filter::template processRunPair<1>)>> : std::true_type
    {
    };

    // The two springs' stages of one kind over their runs (in place): a
    // pair's own run form where it has one, else sample by sample side by side.
    template <int N, class Filter>
    void pairRun (Filter* filters, LaneBlock<N> x, LaneBlock<N> y) noexcept
    {
        // The branch not taken is discarded at compile time, so a filter without processRunPair
        // still builds. Both forms expect x and y to have the same length.
        if constexpr (HasRunPair<Filter>::value)
            Filter::processRunPair (filters[0], x, filters[1], y);
        else
            for (int k = 0; k < x.length; ++k)
            {
                x.at (k).through (filters[0]);
                y.at (k).through (filters[1]);
            }
    }
}

// Both springs' decimated chirps over the run's (half-)samples in halves.
template <int N, class Cascade>
void SpringReverb::chirpRun (Cascade* cascades, int length, int& phase, int factor) noexcept
{
    Cascade* pair[2] = { &cascades[0], &cascades[1] };
    const LaneBlock<N> lanes[2] = { laneRun<N> (run.halves[0], length), laneRun<N> (run.halves[1], length) };
    // phase is taken by reference and carried into the next run, so the decimation grid does not
    // depend on where the block was cut.
    runDecimatedChirps<N, 2> (pair, lanes, phase, factor);
}

// A run of up to maxRun samples (no longer than the lines' runLimit), one
// stage at a time over the run: each filter's recursion then overlaps its
// neighbours' instead of waiting on the whole chain of every sample. The
// loops close through the lines only, whose reads lie before the run, so
// each line's outputs for the run come first and its inputs are stored last;
// every stage does per sample what it did sample by sample.
template <int N>
void SpringReverb::renderRun (float* const* io, int n, bool filtered) noexcept
{
    const int mask = ringSize - 1;
    // Read once, so a knob movement takes effect at a run boundary and every loop in the run uses
    // the same gain.
    const double g = (double) getFeedbackGain();
    const double scale = filtered ? 0.5 : 0.65;

    // Per channel and spring: the input tap and the sign of the feedback.
    int lowTaps[2][2], highTaps[2][2];
    double signs[2][2];
    const bool wide = N == 2 && isStereoOn();
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s)
        {
            // With wide on, the left channel gets the longer tap on A and reversed feedback on B,
            // and the right channel the opposite. Equal inputs then give different sides. With it
            // off both channels use the same taps and signs.
            const bool wideTap = wide && c == s; // left A, right B
            lowTaps[c][s] = wideTap ? tapWideLow[s] : tapLow[s];
            highTaps[c][s] = wideTap ? tapWideHigh[s] : tapHigh[s];
            signs[c][s] = wide && c != s ? -1.0 : 1.0;
        }

    // The LFOs advance once per sample here, and the values are kept because each spring's high
    // and low lines both read them, for both channels.
    for (int k = 0; k < n; ++k)
    {
        run.lfo[0][k] = lfoA.getNextValue();
        run.lfo[1][k] = lfoB.getNextValue();
    }
    const int w0 = writeIndex & mask;
    for (int k = 0; k < n; ++k)
    {
        double u[N];
        for (int c = 0; c < N; ++c)
            u[c] = (double) io[c][k];
        highpassLanes (inputHighPass, Lanes<N>::over (u));
        // The whole run is stored before any tap reads, so the ring has to span the longest tap
        // plus a run, or the oldest samples would be overwritten too early.
        for (int c = 0; c < N; ++c)
            inputRings[(size_t) (c * ringSize + ((w0 + k) & mask))] = -u[c];
    }
    // The index may go negative and the mask wraps it: with w0 + k = 10, a delay of 2557 and a
    // ring of 16384, -2547 becomes 13837.
    auto tap = [&] (int c, int k, int delay) { return inputRings[(size_t) (c * ringSize + ((w0 + k - delay) & mask))]; };

    // High bands.
    for (int s = 0; s < 2; ++s)
    {
        highLines[s].readRun (laneRun<N> (run.lineOut[s], n), run.lfo[s]);
        for (int c = 0; c < N; ++c)
            for (int k = 0; k < n; ++k)
            {
                // Feedback is the line's output one sample earlier. For the first sample that
                // value comes from the previous run, so cutting a block differently does not move
                // the loop.
                const double fed = k == 0 ? highOut[s][c] : run.lineOut[s][c][k - 1];
                run.p[s][c][k] = tap (c, k, highTaps[c][s]) + signs[c][s] * g * fed;
            }
        // Saved now because the low bands reuse lineOut for their own reads further down.
        for (int c = 0; c < N; ++c)
            highOut[s][c] = run.lineOut[s][c][n - 1];
    }
    const LaneBlock<N> p[2] = { laneRun<N> (run.p[0], n), laneRun<N> (run.p[1], n) };
    const LaneBlock<N> halves[2] = { laneRun<N> (run.halves[0], n), laneRun<N> (run.halves[1], n) };
    highpassPair (highCuts, p[0], p[1]);
    // The band splits here: the copy in halves goes low-pass, decimated chirp, low-pass, while p
    // keeps the part above the split and is only delayed.
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < N; ++c)
            std::copy (run.p[s][c], run.p[s][c] + n, run.halves[s][c]);
    pairRun (splitLows1, halves[0], halves[1]);
    chirpRun<N> (highChirps, n, highPhase, H);
    pairRun (splitLows2, halves[0], halves[1]);
    pairRun (splitHighs1, p[0], p[1]);
    pairRun (splitHighs2, p[0], p[1]);
    pairRun (alignDelays, p[0], p[1]);
    for (int s = 0; s < 2; ++s)
    {
        for (int c = 0; c < N; ++c)
        {
            for (int k = 0; k < n; ++k)
                run.p[s][c][k] += run.halves[s][c][k]; // q + p: the band's sum
        }
        // Stored only now that the run's reads are done; p is left as it is for the low bands and
        // the final mix.
        highLines[s].writeRun (p[s]);
    }

    // Low bands.
    const LaneBlock<N> a[2] = { laneRun<N> (run.a[0], n), laneRun<N> (run.a[1], n) };
    const LaneBlock<N> lineOut[2] = { laneRun<N> (run.lineOut[0], n), laneRun<N> (run.lineOut[1], n) };
    for (int s = 0; s < 2; ++s)
        lowLines[s].readRun (lineOut[s], run.lfo[s]);
    // Shelved before the feedback is taken, so both fed below and the saved lowOut are shelved
    // values.
    pairRun (toneShelves, lineOut[0], lineOut[1]);
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < N; ++c)
            for (int k = 0; k < n; ++k)
            {
                const double fed = k == 0 ? lowOut[s][c] : run.lineOut[s][c][k - 1];
                // A little of the same spring's high band leaks into the low one, a sample late.
                // Nothing goes the other way, which is why the high bands can be finished first.
                const double high = k == 0 ? highSum[s][c] : run.p[s][c][k - 1];
                run.a[s][c][k] = 0.05 * high + tap (c, k, lowTaps[c][s]) + signs[c][s] * g * fed;
            }
    highpassPair (lowCuts, a[0], a[1]);
    if (! filtered)
    {
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < N; ++c)
                std::copy (run.a[s][c], run.a[s][c] + n, run.halves[s][c]);
        pairRun (decimators, halves[0], halves[1]);
        chirpRun<N> (lowChirps, n, lowPhase, M);
        pairRun (interpolators, halves[0], halves[1]);
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < N; ++c)
                std::copy (run.halves[s][c], run.halves[s][c] + n, run.a[s][c]);
    }
    else
    {
        // Upsampled by two: each sample and a zero, of which the second
        // half-sample's reconstruction comes down through postDowns.
        pairRun (preUps, a[0], a[1]);
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < N; ++c)
                for (int k = 0; k < n; ++k)
                {
                    // The zero in between halves the average level, and the factor of two restores
                    // it.
                    run.halves[s][c][2 * k] = run.a[s][c][k] * 2.0;
                    run.halves[s][c][2 * k + 1] = 0.0;
                }
        const LaneBlock<N> doubled[2] = { laneRun<N> (run.halves[0], 2 * n), laneRun<N> (run.halves[1], 2 * n) };
        pairRun (interpUps, doubled[0], doubled[1]);
        // There are 2 * n half-samples, so halves needs room for two runs' worth and lowPhase
        // counts half-samples in this band.
        chirpRun<N> (lowChirps, 2 * n, lowPhase, M);
        pairRun (reconUps, doubled[0], doubled[1]);
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < N; ++c)
                for (int k = 0; k < n; ++k)
                    run.a[s][c][k] = run.halves[s][c][2 * k + 1];
        pairRun (postDowns, a[0], a[1]);
    }

    for (int s = 0; s < 2; ++s)
    {
        lowLines[s].writeRun (laneRun<N> (run.a[s], n));
        for (int c = 0; c < N; ++c)
        {
            // lineOut and p still hold this run's last samples, which become the k == 0 feedback
            // and leak of the next run.
            lowOut[s][c] = run.lineOut[s][c][n - 1];
            highSum[s][c] = run.p[s][c][n - 1];
        }
    }
    // The output is taken at the lines' inputs, not their outputs. Only the low bands pass the
    // equaliser and low-pass; the high bands join afterwards at 0.001.
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < n; ++k)
            run.lowSum[c][k] = run.a[0][c][k] + run.a[1][c][k];
    const auto lowSum = laneRun<N> (run.lowSum, n);
    lowSum.through (springEq);
    lowSum.through (springLowpass);

    for (int k = 0; k < n; ++k)
    {
        double wet[N], dry[N];
        for (int c = 0; c < N; ++c)
        {
            // io is both input and output, so the dry sample is read here before the mix
            // overwrites it.
            dry[c] = (double) io[c][k];
            wet[c] = ((run.p[0][c][k] + run.p[1][c][k]) * 0.001 + run.lowSum[c][k]) * scale;
        }
        if constexpr (N == 1)
        {
            wetRamp.processSample (wet[0]);
            dryRamp.processSample (dry[0]);
        }
        else
        {
            // One call handles both channels of a sample, so left and right share the same ramp
            // step.
            wetRamp.processStereoSample (wet[0], wet[1]);
            dryRamp.processStereoSample (dry[0], dry[1]);
        }
        for (int c = 0; c < N; ++c)
            io[c][k] = (float) (wet[c] + dry[c]);
    }
    writeIndex = (w0 + n) & mask;
}

template <int N>
void SpringReverb::render (float* left, float* right, int numSamples, bool filtered) noexcept
{
    // Any block length works: with a runLength of 128, 300 samples go as 128, 128 and 44, and 0
    // does nothing. In mono io[1] is null and never read, since renderRun's audio loops stop at N.
    for (int start = 0; start < numSamples; start += runLength)
    {
        float* io[2] = { left + start, right != nullptr ? right + start : nullptr };
        renderRun<N> (io, std::min (runLength, numSamples - start), filtered);
    }
}

void SpringReverb::processBody (float* left, float* right, int numSamples)
{
    // A null right channel means mono. upsampledBand selects the path that M and the double-rate
    // filters were set up for in setSampleRate.
    if (right == nullptr)
        render<1> (left, nullptr, numSamples, upsampledBand);
    else
        render<2> (left, right, numSamples, upsampledBand);
}

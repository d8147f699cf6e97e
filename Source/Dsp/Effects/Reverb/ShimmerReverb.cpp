/*
 * Builds a rising reverb tail by adding a pitch-shifted copy of the input to itself before a
 * diffuser and a feedback ring. tank does this for one sample of one or more lanes, and tapSum
 * then reads the ring for the output. The three render methods pass both as callbacks to the base
 * class's loops, so the order of tank before tapSum rests with those loops. feedback carries the
 * ring's output from one sample to the next.
 */
#include "Dsp/Effects/Reverb/ShimmerReverb.h"

namespace
{
    constexpr double tapGains[4] = { 0.8, 1.5, 1.1, 1.0 };
    // The float literal is widened, so the value keeps float rounding and is not exactly the
    // double 0.27.
    constexpr double outputScale = (double) 0.27f;
}

ShimmerReverb::ShimmerReverb() : ReverbEngine ("ShimmerReverb", 23000.0f, false)
{
    prepareClears = false;
    ShimmerReverb::setSampleRate (sampleRate);
    initialiseEngine();
}

void ShimmerReverb::setTankRate (float fs)
{
    shifter.setSampleRate (fs);
    shifter.clearState(); // its write position inside the new line
    // Each table goes through the same length conversion, which the ring gets as a callback, so
    // that the diffuser and the ring scale alike.
    for (int k = 0; k < 4; ++k)
        inputAllpasses[k].setLength (length (inputAllpassLengths[k]));
    ring.setLengths (
        fs, [this] (int n) { return length (n); }, modLengths, depth (modDepth), allpassLengths, delayLengths);
    tapsAtRate (tapPositions, taps);
}

ShimmerReverb::Lengths ShimmerReverb::getLengths() const noexcept
{
    Lengths l {};
    for (int k = 0; k < 4; ++k)
        l.inputAllpasses[k] = inputAllpasses[k].getLength();
    ring.getLengths (l.mods, l.allpasses, l.delays, l.depth);
    copyTaps (taps, l.taps);
    return l;
}

void ShimmerReverb::clearTank()
{
    shifter.clearState();
    for (auto& a : inputAllpasses)
        a.clearState();
    ring.clearState();
}

void ShimmerReverb::prepareTank()
{
    for (auto& a : inputAllpasses)
        a.setGain (0.5f);
    ring.setVoicing (0.6f, 0.6f, 70.0f, 4000.0f);
    setLfoRates (0.4f, 0.5f);
    // 12 semitones double the frequency. The settings come first and update follows once for all
    // of them.
    shifter.setSemitones (12.0f);
    shifter.setFine (0.5f);
    shifter.setBaseDelay (0.075f);
    shifter.setFeedback (0.25f);
    shifter.update();
}

// x is a view passed by value, so the writes land in the caller's samples. The shifter works on a
// copy, which leaves the plain input in x for the sum.
template <int N>
void ShimmerReverb::tank (Lanes<N> x, const float* m, double toneWeight, double g) noexcept
{
    double shifted[N];
    for (int c = 0; c < N; ++c)
        shifted[c] = x[c];
    shifter.process (Lanes<N>::over (shifted));
    for (int c = 0; c < N; ++c)
        x[c] += shifted[c];
    for (auto& a : inputAllpasses)
        x.through (a);

    double d[N];
    for (int c = 0; c < N; ++c)
    {
        // The loop gain scales only the returned signal; d enters at full level here and again
        // inside the ring.
        d[c] = x[c];
        x[c] = g * feedback[c] + d[c];
    }
    ring.run (x, m, toneWeight, g, [&d] (int, int c) { return d[c]; });
    for (int c = 0; c < N; ++c)
        feedback[c] = x[c];
}

// With every tap at 1 the gains sum to 4.4, about 1.19 after outputScale.
double ShimmerReverb::tapSum (int side, int lane) const noexcept
{
    double sum = 0.0;
    for (int t = 0; t < 4; ++t)
        sum += tapGains[t] * ring.readTap (t, taps[side][t], lane);
    return sum * outputScale;
}

// The auto parameter lets tank deduce its lane count from the view the loop passes in.
void ShimmerReverb::renderMono (float* samples, int numSamples) noexcept
{
    renderLfoTankMono (
        samples, numSamples, [this] (auto x, const float* m, double w, double g) { tank (x, m, w, g); },
        [this] (int side, int lane) { return tapSum (side, lane); });
}

void ShimmerReverb::renderDualMono (float* left, float* right, int numSamples) noexcept
{
    renderLfoTankDualMono (
        left, right, numSamples, [this] (auto x, const float* m, double w, double g) { tank (x, m, w, g); },
        [this] (int side, int lane) { return tapSum (side, lane); });
}

void ShimmerReverb::renderWide (float* left, float* right, int numSamples) noexcept
{
    renderLfoTankWide (
        left, right, numSamples, [this] (auto x, const float* m, double w, double g) { tank (x, m, w, g); },
        [this] (int side, int lane) { return tapSum (side, lane); });
}

/*
 * Renders the hall one sample at a time: shared control values are drawn, both halves run in turn
 * on the one feedback value, and the output taps are read from the delays afterwards. Mono and
 * dual mono share a template in which each lane has its own path through the tank. The wide path
 * instead uses a single lane, feeds left and right into different halves, and takes its two
 * outputs from the two tap sets.
 */
#include "Dsp/Effects/Reverb/ConcertHallReverb.h"

namespace
{
    // Each weight is a single-precision value widened to double; a plain double literal would
    // differ in the last bits and so change the rounding.
    constexpr double undamped = (double) 0.322f;
    constexpr double damped = (double) 0.688f;
    constexpr double outputScale = (double) 0.575f;
}

// The left set's last gain is the double 0.225, the right set's its single-
// precision neighbour (the values the hall was voiced with).
const ConcertHallReverb::Tap ConcertHallReverb::taps[2][4] = {
    { { 1, 1, 468, (double) 0.438f }, { 1, 0, 625, (double) 0.938f }, { 0, 1, 312, -(double) 0.438f }, { 1, 2, 8, -0.225 } },
    { { 0, 1, 40, (double) 0.438f }, { 0, 0, 0, (double) 0.938f }, { 1, 1, 192, -(double) 0.438f }, { 1, 2, 1572, -(double) 0.225f } },
};

ConcertHallReverb::ConcertHallReverb() : ReverbEngine ("ConcertHallReverb", 34125.0f, true)
{
    ConcertHallReverb::setSampleRate (sampleRate);
    initialiseEngine();
}

void ConcertHallReverb::setTankRate (float fs)
{
    for (int h = 0; h < 2; ++h)
    {
        inputHighpasses[h].setSampleRate (fs);
        dampingLowpasses[h].setSampleRate (fs);
        toneLowpasses[h].setSampleRate (fs);
        for (int k = 0; k < 5; ++k)
            allpasses[h][k].setLength (length (allpassLengths[h][k]));
        for (int k = 0; k < 2; ++k)
            mods[h][k].setLength (length (modLengths[h][k]), depth (modDepth));
        for (int k = 0; k < 3; ++k)
            delays[h][k].setLength (length (delayLengths[h][k]));
    }
    // A position of 0 stays 0 without conversion, as in the right set's second tap. In the tables
    // no position exceeds its delay's length: the left set's second tap, 625, sits exactly at the
    // end of a 625-sample delay. Keep to that when changing either table.
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < 4; ++t)
            tapPositions[side][t] = taps[side][t].position == 0 ? 0 : length (taps[side][t].position);
}

ConcertHallReverb::Lengths ConcertHallReverb::getLengths() const noexcept
{
    Lengths l {};
    for (int h = 0; h < 2; ++h)
    {
        // The row follows the order in which half() runs the stages, not the order of the member
        // arrays, so a stage moved there has to move here too.
        const int order[10] = { allpasses[h][0].getLength(), allpasses[h][1].getLength(), delays[h][0].getLength(),
                                mods[h][0].getLength(), allpasses[h][2].getLength(), delays[h][1].getLength(),
                                mods[h][1].getLength(), allpasses[h][3].getLength(), allpasses[h][4].getLength(),
                                delays[h][2].getLength() };
        for (int k = 0; k < 10; ++k)
            l.halves[h][k] = order[k];
    }
    copyTaps (tapPositions, l.taps);
    // All four modulated all-passes are given the same depth, so the first speaks for them all.
    l.depth = mods[0][0].getDepth();
    return l;
}

void ConcertHallReverb::clearTank()
{
    for (int h = 0; h < 2; ++h)
    {
        inputHighpasses[h].clearState();
        dampingLowpasses[h].clearState();
        toneLowpasses[h].clearState();
        for (auto& a : allpasses[h])
            a.clearState();
        for (auto& a : mods[h])
            a.clearState();
        for (auto& d : delays[h])
            d.clearState();
    }
}

void ConcertHallReverb::toneChanged()
{
    // A tone value of 0.5 gives 4250 Hz. Both halves get the same cut-off, which is why
    // getToneCutoff() can read just the first.
    const float cutoff = getToneValue() * 6500.0f + 1000.0f;
    for (auto& f : toneLowpasses)
    {
        f.setCutoff (cutoff);
        f.update();
    }
}

void ConcertHallReverb::prepareTank()
{
    for (int h = 0; h < 2; ++h)
    {
        for (auto& a : allpasses[h])
            a.setGain (0.75f);
        for (auto& a : mods[h])
            a.setGain (0.75f);
        dampingLowpasses[h].setCutoff (7500.0f);
        inputHighpasses[h].setCutoff (40.0f);
        dampingLowpasses[h].update();
        inputHighpasses[h].update();
    }
    setLfoRates (0.3f, 0.3f);
    // The tone low-passes are the one filter pair not set up in the loop above, so their cut-off
    // is applied here.
    toneChanged();
}

template <int N>
void ConcertHallReverb::half (int h, Lanes<N> x, const double* entry, const float* m, double g) noexcept
{
    // The low-pass works in place, so it gets a copy: x must still hold the undamped signal for
    // the mix below.
    double l[N];
    for (int c = 0; c < N; ++c)
        l[c] = x[c];
    Lanes<N>::over (l).through (dampingLowpasses[h]);
    // The input joins after the mix, so it skips this half's damping but not its tone low-pass.
    // With x = 1, l = 0.5 and an entry of 0.1 the result is 0.322 + 0.344 + 0.1 = 0.766.
    for (int c = 0; c < N; ++c)
        x[c] = undamped * x[c] + damped * l[c] + entry[c];
    x.through (toneLowpasses[h]);

    x.through (allpasses[h][0]);
    x.through (allpasses[h][1]);
    x.through (delays[h][0]);
    // The gain scales just the circulating signal; the input enters again at its full level
    // whatever the decay.
    for (int c = 0; c < N; ++c)
        x[c] = x[c] * g + entry[c];
    x.through (mods[h][0], m[0]);
    x.through (allpasses[h][2]);
    x.through (delays[h][1]);
    for (int c = 0; c < N; ++c)
        x[c] = x[c] * g + entry[c];
    x.through (mods[h][1], m[1]);
    x.through (allpasses[h][3]);
    x.through (allpasses[h][4]);
    x.through (delays[h][2]);
    // No input is added here, as the next half adds its own at its start. A full round meets this
    // gain six times: g = 0.9 leaves about 0.53, filters aside.
    x *= g;
}

double ConcertHallReverb::tapSum (int side, int lane) const noexcept
{
    double sum = 0.0;
    for (int t = 0; t < 4; ++t)
    {
        const Tap& tap = taps[side][t];
        sum += tap.gain * delays[tap.half][tap.delay].readTap (tapPositions[side][t], lane);
    }
    return sum * outputScale;
}

template <int N>
void ConcertHallReverb::render (float* left, float* right, int numSamples) noexcept
{
    float* io[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        // Control values are drawn once per sample, outside the lane loops, so both lanes share
        // them and the smoothing keeps its speed in dual mono.
        const double g = (double) smoothNext();
        float m[4];
        readLfos (m);

        const double entryGain = nextInputGain();
        double dry[N], x1[N], x2[N];
        for (int c = 0; c < N; ++c)
        {
            // In mono the right pointer is null, but with N = 1 the loop reaches just io[0].
            dry[c] = (double) io[c][i];
            x1[c] = x2[c] = dry[c] * entryGain;
        }
        highpassLanes (inputHighpasses[0], Lanes<N>::over (x1));
        highpassLanes (inputHighpasses[1], Lanes<N>::over (x2));

        double* v = feedback; // the value arriving at the first half
        const auto x = Lanes<N>::over (v);
        // x is a view of feedback, so the first half's output is the second's input, and what the
        // second leaves there reaches the first on the next sample. The order of the two calls is
        // therefore part of the loop.
        half (0, x, x1, m, g);
        half (1, x, x2, m + 2, g);

        mixLanes<N> (left, right, i, dry, [this] (int side, int lane) { return tapSum (side, lane); });
    }
}

void ConcertHallReverb::renderMono (float* samples, int numSamples) noexcept { render<1> (samples, nullptr, numSamples); }

void ConcertHallReverb::renderDualMono (float* left, float* right, int numSamples) noexcept
{
    render<2> (left, right, numSamples);
}

void ConcertHallReverb::renderWide (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double g = (double) smoothNext();
        float m[4];
        readLfos (m);

        // The left input feeds the first half, the right input the second.
        const double entryGain = nextInputGain();
        const double dryL = (double) left[i], dryR = (double) right[i];
        double x1 = dryL * entryGain, x2 = dryR * entryGain;
        inputHighpasses[0].highpassMono (x1);
        inputHighpasses[1].highpassMono (x2);

        // One lane is enough here, since both inputs share a single tank; the outputs below differ
        // by tap set, not by lane.
        const auto x = Lanes<1>::of (feedback[0]);
        half (0, x, &x1, m, g);
        half (1, x, &x2, m + 2, g);

        mixStereo (left[i], right[i], tapSum (0, 0), tapSum (1, 0), dryL, dryR);
    }
}

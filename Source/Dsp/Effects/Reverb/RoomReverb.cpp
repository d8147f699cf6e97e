/*
 * Turns the input into room sound one sample at a time: filter, diffuse, run the result round a
 * feedback ring, then hand weighted taps and the dry signal to the mix. setTankRate converts the
 * length tables and prepareTank sets gains and cutoffs; the render methods work with what those
 * two left. In render each channel has its own lane of the filters, lines, ring and feedback,
 * while renderWide drives one ring lane from two diffusers.
 */
#include "Dsp/Effects/Reverb/RoomReverb.h"

namespace
{
    // Indexed like taps[side]: the first four weigh the early line, the last four the ring's stage
    // delays.
    constexpr double tapGains[8] = { 0.8, 0.7, 0.6, 0.5, 0.8, 0.7, 0.6, 0.5 };
    constexpr double outputScale = (double) 0.475f;
}

RoomReverb::RoomReverb() : ReverbEngine ("RoomReverb", 44100.0f, true)
{
    RoomReverb::setSampleRate (sampleRate);
    initialiseEngine();
}

void RoomReverb::setTankRate (float fs)
{
    for (auto* f : { &inputHighpass, &inputLowpass })
        f->setSampleRate (fs);
    // render uses diffusers 0 to 3 for both lanes; renderWide uses the same four for the left side
    // and 4 to 7 for the right.
    for (int k = 0; k < 8; ++k)
        diffusers[k].setLength (length (diffuserLengths[k]));
    for (auto& line : tapLines)
        line.setLength (length (tapLineLength));
    ring.setLengths (
        fs, [this] (int n) { return length (n); }, modLengths, depth (modDepth), stageAllpassLengths, stageDelayLengths);
    tapsAtRate (tapPositions, taps); // none of the room's taps is at 0
}

RoomReverb::Lengths RoomReverb::getLengths() const noexcept
{
    Lengths l {};
    for (int k = 0; k < 8; ++k)
        l.diffusers[k] = diffusers[k].getLength();
    ring.getLengths (l.mods, l.stageAllpasses, l.stageDelays, l.depth);
    l.tapLine = tapLines[0].getLength();
    copyTaps (taps, l.taps);
    return l;
}

void RoomReverb::clearTank()
{
    inputHighpass.clearState();
    inputLowpass.clearState();
    for (auto& a : diffusers)
        a.clearState();
    for (auto& line : tapLines)
        line.clearState();
    ring.clearState();
}

void RoomReverb::prepareTank()
{
    inputHighpass.setCutoff (100.0f);
    inputLowpass.setCutoff (6000.0f);
    inputHighpass.update();
    inputLowpass.update();
    for (auto& a : diffusers)
        a.setGain (0.6f);
    ring.setVoicing (0.6f, 0.5f, 40.0f, 1000.0f);
    setLfoRates (0.4f, 0.5f);
}

// Taps 4 to 7 map to ring stages 0 to 3, so t = 5 reads stage 1 with gain 0.7. With every tap at 1
// the sum is 5.2, about 2.47 after outputScale.
double RoomReverb::tapSum (int side, int lane) const noexcept
{
    const DelayLineS& early = tapLines[side];
    double sum = 0.0;
    for (int t = 0; t < 4; ++t)
        sum += tapGains[t] * early.readTap (taps[side][t], lane);
    for (int t = 4; t < 8; ++t)
        sum += tapGains[t] * ring.readTap (t - 4, taps[side][t], lane);
    return sum * outputScale;
}

template <int N>
void RoomReverb::render (float* left, float* right, int numSamples) noexcept
{
    float* io[2] = { left, right };
    eachLfoSample (numSamples, [&] (int i, const float* m, double toneWeight, double g) {
        double dry[N], d[N], v[N], t[N];
        for (int c = 0; c < N; ++c)
            dry[c] = v[c] = (double) io[c][i];
        const auto x = Lanes<N>::over (v);
        highpassLanes (inputHighpass, x);
        x.through (inputLowpass);
        x.through (diffusers[0]);
        x.through (diffusers[1]);
        // The early line gets a copy because through overwrites its lanes; tapSum reads the line's
        // contents later, and t itself is dropped.
        for (int c = 0; c < N; ++c)
            t[c] = v[c];
        Lanes<N>::over (t).through (tapLines[0]);
        x.through (diffusers[2]);
        x.through (diffusers[3]);
        // d stays free of feedback because the ring adds it again along the loop. feedback still
        // holds the loop output of the sample before.
        for (int c = 0; c < N; ++c)
        {
            d[c] = v[c];
            v[c] = g * feedback[c] + d[c];
        }
        ring.run (x, m, toneWeight, g, [&d] (int, int c) { return d[c]; });
        for (int c = 0; c < N; ++c)
            feedback[c] = v[c];

        mixLanes<N> (left, right, i, dry, [this] (int side, int lane) { return tapSum (side, lane); });
    });
}

void RoomReverb::renderMono (float* samples, int numSamples) noexcept { render<1> (samples, nullptr, numSamples); }

void RoomReverb::renderDualMono (float* left, float* right, int numSamples) noexcept
{
    render<2> (left, right, numSamples);
}

void RoomReverb::renderWide (float* left, float* right, int numSamples) noexcept
{
    eachLfoSample (numSamples, [&] (int i, const float* m, double toneWeight, double g) {
        const double dryL = (double) left[i], dryR = (double) right[i];
        // Both sides start from the mean, so left 1 and right 0 give 0.5 each; they part at the
        // diffusers.
        double dl = (dryL + dryR) * 0.5, dr = dl;
        inputHighpass.highpassStereo (dl, dr);
        inputLowpass.lowpassStereo (dl, dr);
        double* d[2] = { &dl, &dr };
        for (int side = 0; side < 2; ++side)
        {
            double& s = *d[side];
            diffusers[4 * side].processMono (s);
            diffusers[4 * side + 1].processMono (s);
            double t = s;
            tapLines[side].processMono (t);
            diffusers[4 * side + 2].processMono (s);
            diffusers[4 * side + 3].processMono (s);
        }

        // The left diffused signal enters stages 1 and 3, the right one 2 and 4.
        double v = g * feedback[0] + dl;
        // There is one loop, in lane 0. The two outputs differ through their tap positions and
        // early lines.
        ring.run (Lanes<1>::of (v), m, toneWeight, g, [dl, dr] (int k, int) { return k % 2 == 0 ? dr : dl; });
        feedback[0] = v;

        mixStereo (left[i], right[i], tapSum (0, 0), tapSum (1, 0), dryL, dryR);
    });
}

/*
 * Plays the input back from a ring at a gliding rate, jumping the read position to a matching
 * waveform when it comes too close to the write position or falls too far behind it. setSampleRate
 * sizes and allots the buffers, prepareBody starts from silence with the current parameters, and
 * processBody filters each input sample, steps the ratio, locates, reads and advances a head, and
 * only then stores the sample. When locate splices, it fills the fade buffers and zeroes the
 * head's counter; readLane blends the old stream out of those buffers until the counter reaches
 * the fade length.
 */
#include "Dsp/Effects/Pitch/TimeVaryingPitchShifter.h"
#include "Dsp/Effects/Frame/WetDryLevel.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Nearest integer, halves away from zero.
    int roundHalfAway (double v) noexcept { return (int) std::round (v); }
    int roundHalfAway (float v) noexcept { return (int) std::round (v); }

    // Sums of |b[o + k] - a[k]| over k = 0, kStep, 2 kStep .. below len, for
    // the offsets o = first + l oStep of the lanes: each summed in the order
    // of one offset alone (k ascending), so the floats are those of one
    // offset at a time, but several at once, so that the additions do not
    // wait for each other (and vectorise where the offsets lie side by side).
    template <int lanes>
    inline void absoluteDifferences (const float* a, const float* b, int first, int oStep, int len, int kStep,
                                     float* sums) noexcept
    {
        float s[lanes] = {};
        for (int k = 0; k < len; k += kStep)
        {
            const float x = a[k];
            const float* row = b + first + k;
            for (int l = 0; l < lanes; ++l)
                s[l] += std::abs (row[l * oStep] - x);
        }
        for (int l = 0; l < lanes; ++l)
            sums[l] = s[l];
    }

    // The least sum over offsets from, from + oStep, ... below to (the first
    // of equal ones), eight offsets at a time.
    inline int leastDifference (const float* a, const float* b, int from, int to, int oStep, int len, int kStep) noexcept
    {
        constexpr int lanes = 8;
        int best = from;
        float bestSum = 0.0f;
        float sums[lanes];
        for (int o = from; o < to;)
        {
            int count = 1;
            // A batch runs only if its last offset is still below to; the leftovers go singly. For
            // 0 .. 19 in steps of 1, batches start at 0 and 8, then 16 to 19 follow one by one.
            if (o + (lanes - 1) * oStep < to)
            {
                absoluteDifferences<lanes> (a, b, o, oStep, len, kStep, sums);
                count = lanes;
            }
            else
                absoluteDifferences<1> (a, b, o, oStep, len, kStep, sums);
            for (int l = 0; l < count; ++l, o += oStep)
            {
                // The first offset has to seed bestSum, since no sum of absolute values could beat
                // its initial 0.
                if (o == from || sums[l] < bestSum)
                {
                    bestSum = sums[l];
                    best = o;
                }
            }
        }
        return best;
    }
} // namespace

TimeVaryingPitchShifter::TimeVaryingPitchShifter()
    : EffectEngine ("TimeVaryingPitchShifter", rows, parameters, Frame {})
{
    initialiseEngine();
}

int TimeVaryingPitchShifter::semitonesForIndex (float x) noexcept
{
    const float v = x * 49.0f;
    // Written as a negated range test so that a NaN, which fails both comparisons, also gives 0
    // semitones.
    if (! (v > -0.5f && v < 49.5f))
        return 0;
    const int k = roundHalfAway (v);
    if (k == 0)
        return -36;
    // Steps from 1 up are contiguous: the default 25/49 gives k = 25 and so 0 semitones, k = 1
    // gives -24 and k = 49 gives +24.
    return k - 25;
}

float TimeVaryingPitchShifter::targetRatio (float pedal, int start, int end) noexcept
{
    // Interpolates in semitones, not in ratio: halfway between 0 and +12 is 6 semitones, a ratio
    // of 1.414 rather than 1.5.
    return std::pow (2.0f, ((float) start * (1.0f - pedal) + (float) end * pedal) / 12.0f);
}

TimeVaryingPitchShifter::Sizes TimeVaryingPitchShifter::sizesFor (float fs) noexcept
{
    // At 48 kHz: ring 3200, lag 1600, both match lengths 320 (160 for -36), fadeBase 48, segment
    // 330, step 3, closeness 54.
    Sizes z;
    z.ring = std::max (8, roundHalfAway (fs / 15.0f));
    z.lag = std::max (4, roundHalfAway (fs / 30.0f));
    z.upMatch = roundHalfAway ((double) z.ring * 0.1);
    z.downMatch = roundHalfAway ((double) z.lag * 0.2);
    z.downMatch36 = roundHalfAway ((double) z.lag * 0.1);
    z.fadeBase = roundHalfAway ((double) z.downMatch * 0.15);
    // One buffer size serves both splice directions; the 10 spare samples leave room for
    // readLane's second interpolation point.
    z.segment = std::max (z.upMatch, z.downMatch) + 10;
    const int rounded = roundHalfAway ((double) fs);
    const bool of48 = rounded % 24000 == 0;
    int w = 1;
    // From 68.1 kHz on, step and closeness grow with the rate, so they span about the same time:
    // at 96 kHz w = 2, giving 6 and 108.
    if (fs >= 68100.0f)
        w = roundHalfAway ((double) fs / (of48 ? 48000.0 : 44100.0));
    z.step = 3 * w;
    z.closeness = (of48 ? 54 : 50) * w;
    z.smoothing = std::exp (-6.2831855f / (fs * 0.01f));
    return z;
}

void TimeVaryingPitchShifter::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    wetVolume.setSampleRate (rate);
    dryVolume.setSampleRate (rate);
    inputHighpass.setSampleRate (rate);
    inputHighpass.configure (BiquadFilter::highpass, 10.0f, 0.707f, 0.0f);
    inputLowpass.setSampleRate (rate);
    inputLowpass.configure (BiquadFilter::lowpass, 17000.0f, 0.707f, 0.0f);
    outputLowpass.setSampleRate (rate, 10.0f);
    outputLowpass.setType (BiquadFilter::lowpass);
    outputLowpass.setQ (0.707f);

    // The sizes must be set before the buffers they measure, and clearState must follow both, as
    // it fills by those sizes and places the heads from them.
    sizes = sizesFor (rate);
    heads[0].k = heads[1].k = 8 * sizes.fadeBase;
    for (auto* b : { &ringLeft, &ringRight, &ringMid, &searchB })
        *b = std::make_unique<float[]> ((size_t) sizes.ring);
    for (auto* b : { &searchA, &fadeLeft, &fadeRight })
        *b = std::make_unique<float[]> ((size_t) sizes.segment);
    clearState();
    inputHighpass.update();
    inputLowpass.update();
    updatePitchRatio();
}

void TimeVaryingPitchShifter::clearShifter() noexcept
{
    // The buffers are null until setSampleRate has run; all seven are allotted together, so one
    // test stands for them.
    if (ringLeft != nullptr)
    {
        for (auto* b : { &ringLeft, &ringRight, &ringMid, &searchB })
            std::fill_n (b->get(), sizes.ring, 0.0f);
        for (auto* b : { &searchA, &fadeLeft, &fadeRight })
            std::fill_n (b->get(), sizes.segment, 0.0f);
    }
    writeIndex = 0;
    for (auto& h : heads)
    {
        h.p = 0.0f;
        // For r >= 1 this counter is already past the fade. For r < 1 the fade is longer, so the
        // head starts partway through one from the zeroed fade buffers: at 48 kHz and r = 0.5 it
        // is at 48 of 96.
        h.k = sizes.fadeBase;
        // One sample behind writeIndex 0, going around the end of the ring.
        h.q = (float) (sizes.ring - 1);
    }
    r = R;
    s = R + 1e-20f;
}

void TimeVaryingPitchShifter::clearState()
{
    clearShifter();
    inputHighpass.clearState();
    inputLowpass.clearState();
    outputLowpass.clearState();
}

void TimeVaryingPitchShifter::initialise()
{
    inputHighpass.initialise();
    inputLowpass.initialise();
    outputLowpass.initialise();
    wetVolume.resetRamp();
    dryVolume.resetRamp();
}

void TimeVaryingPitchShifter::updatePitchRatio() noexcept
{
    const int start = semitonesForIndex (getParameter (pitchStart));
    const int end = semitonesForIndex (getParameter (pitchEnd));
    R = targetRatio (getParameter (pedalPosition), start, end);
    // The settings jump from -36 to -24, so -30 separates them. Either end at -36 selects the
    // shorter match, wherever the pedal stands.
    minus36 = start < -30 || end < -30;
    // Shifting down moves the input's top frequency to R times half the sample rate, so the cutoff
    // follows it with a tenth to spare: at 48 kHz, R = 0.5 gives 13200 Hz, while R = 1 would give
    // 26400 and is held at 17000.
    const float cutoff = (float) std::min (17000.0, (double) sampleRate * 0.5 * (double) (R * 1.1f));
    outputLowpass.setFrequency (cutoff);
    outputLowpass.update();
}

void TimeVaryingPitchShifter::updateDryLevel() noexcept { WetDryLevel::rampTo (dryVolume, getParameter (dryLevel)); }

void TimeVaryingPitchShifter::updateWetLevel() noexcept { WetDryLevel::rampTo (wetVolume, getParameter (wetLevel)); }

void TimeVaryingPitchShifter::prepareBody()
{
    clearState();
    dryVolume.setTargetGain (WetDryLevel::gainOf (getParameter (dryLevel)));
    wetVolume.setTargetGain (WetDryLevel::gainOf (getParameter (wetLevel)));
    // Jumping after setting the targets lets the first block start at its levels instead of
    // ramping to them.
    dryVolume.jumpToTarget();
    wetVolume.jumpToTarget();
    inputHighpass.update();
    inputLowpass.update();
    updatePitchRatio();
    // Taken here so that the first block does not see a link change and clear the state again.
    linkSnapshot = getParameter (linkOn) > 0.5f;
    // clearState above copied the R from before updatePitchRatio; without setting both again,
    // playback would begin with a glide from the old ratio.
    r = R;
    s = R + 1e-20f;
}

int TimeVaryingPitchShifter::findBestSplice (const float* a, const float* b, int span, int len, int step) noexcept
{
    // Offsets stay below limit, so a candidate's last sample, o + len - 1, lies inside span.
    const int limit = span - len;
    if (limit <= 0)
        return 0;
    step = std::max (1, step);
    const int best = leastDifference (a, b, 0, limit, step, len, step);
    if (step < 2)
        return best;
    // The fine pass covers the offsets strictly between the winner's coarse neighbours: with step
    // 3 and a winner at 30 it tries 28 to 32, now over every sample.
    const int from = std::max (0, best - step + 1);
    const int to = std::min (best + step, limit);
    return leastDifference (a, b, from, to, 1, len, 1);
}

void TimeVaryingPitchShifter::stepRatio() noexcept
{
    const float target = R + 1e-20f;
    const float before = s;
    s = (s - target) * sizes.smoothing + target;
    // r holds its value until s has moved more than 0.001 away, then takes s whole.
    if (r != s && std::abs (r - s) > 0.001f)
        r = s;
    // locate and its splices depend on r being exactly 1 here, so s is snapped along with it.
    if (s > 0.9999f && s < 1.0001f)
    {
        r = 1.0f;
        s = 1.0f + 1e-20f;
    }
    // Settled: a float one-pole stops short of its target (by up to
    // ulp / (2 (1 - c)), some 80 ulps at 96 kHz) and then stands still. From
    // there r plays the target itself, in tune.
    else if (s == before)
        r = R;
}

void TimeVaryingPitchShifter::locate (Head& h, const float* search, const float* const* rings, float* const* fades,
                                      int lanes, int matchLength, int& i, float& f) noexcept
{
    const int n = sizes.ring;
    // fmod leaves a position already within the ring as it is: the call is
    // for the rare one that ran past the end (or a NaN).
    if (! (h.q >= 0.0f && h.q < (float) n))
        h.q = std::fmod (h.q, (float) n);
    i = (int) std::floor (h.q);
    f = h.q - (float) i;
    if (i >= n) // fmod may round up to n
        i -= n;
    // At unison the read and write positions move together, so their distance stays put and no
    // splice can fall due.
    if (r == 1.0f)
        return;

    // index mod n; the division only where index lies beyond one ring
    // either side.
    auto wrap = [n] (int index) {
        if (index >= n)
            index -= n;
        else if (index < 0)
            index += n;
        return index >= 0 && index < n ? index : ((index % n) + n) % n;
    };
    // How far the read position trails the slot about to be written; 1 means it stands on the
    // newest sample.
    const int d = wrap (writeIndex - i);
    float* A = searchA.get();
    float* B = searchB.get();
    // count ring values from index on, around the end, into out.
    auto copyRing = [n] (float* out, const float* ring, int index, int count) {
        for (int k = 0; k < count; ++k)
        {
            out[k] = ring[index];
            if (++index == n)
                index = 0;
        }
    };

    if (r > 1.0f && d <= sizes.closeness)
    {
        const int S = sizes.upMatch;
        std::fill_n (A, sizes.segment, 0.0f);
        // Going up, too little lies ahead of the read position to compare, so the match uses the S
        // samples just played.
        copyRing (A, search, wrap (i - S), S);
        std::fill_n (B, n, 0.0f);
        // The candidates run from the oldest sample, at writeIndex, up to where A begins. At 48
        // kHz with d = 54 that is 3200 - 54 - 320 = 2826 samples.
        const int span = n - d - S;
        copyRing (B, search, writeIndex, span);
        const int o = findBestSplice (A, B, span, S, sizes.step);
        // Since A ends just before i, the new position is the sample right after the matched
        // stretch.
        const int next = wrap (writeIndex + o + S);
        // The old stream exists only up to the newest sample written, d
        // samples on from the read position: right after a rest at unison
        // (read one sample behind the write) that is one sample, and what
        // lies beyond it in the ring is the oldest input, a period or so off
        // in phase. Where the old stream ends the fade carries the new one,
        // which continues the old waveform by the match.
        const int old = std::min (d, S);
        for (int lane = 0; lane < lanes; ++lane)
        {
            copyRing (fades[lane], rings[lane], i, old);
            copyRing (fades[lane] + old, rings[lane], wrap (next + old), S - old);
        }
        i = next;
    }
    else if (r < 1.0f && d == sizes.lag)
    {
        const int X = matchLength;
        std::fill_n (A, sizes.segment, 0.0f);
        copyRing (A, search, i, X);
        std::fill_n (B, n, 0.0f);
        const int span = sizes.lag - X;
        // Going down, A is the stretch about to be played, and the candidates run from its end to
        // the newest sample.
        copyRing (B, search, wrap (i + X), span);
        for (int lane = 0; lane < lanes; ++lane)
            copyRing (fades[lane], rings[lane], i, X);
        const int o = findBestSplice (A, B, span, X, sizes.step);
        // A starts at i itself, so playback resumes at the start of the matched stretch, not after
        // it. At 48 kHz with X = 320 this skips 320 to 1279 samples.
        i = wrap (i + X + o);
    }
    else
        return;

    // Keeping the fraction f in both positions holds the old and new streams in step; fade buffer
    // index 0 is the old i.
    h.q = (float) i + f;
    h.p = f;
    h.k = 0;
    ++splices;
}

float TimeVaryingPitchShifter::readLane (const Head& h, const float* ring, const float* fade, int i, float f,
                                         float fadeLength) const noexcept
{
    const int next = i + 1 < sizes.ring ? i + 1 : 0;
    float y = (1.0f - f) * ring[i] + f * ring[next];
    // At k = 0 the weight w is 0, so the first sample after a splice is purely the old stream. A
    // fade length of 0 skips the blend and with it the division.
    if ((float) h.k < fadeLength)
    {
        const int j = (int) h.p;
        const float g = h.p - (float) j;
        const float old = (1.0f - g) * fade[j] + g * fade[j + 1];
        const float w = (float) h.k / fadeLength;
        y = old * (1.0f - w) + w * y;
    }
    return y;
}

void TimeVaryingPitchShifter::advance (Head& h, float fadeLength) noexcept
{
    if ((float) h.k < fadeLength)
    {
        ++h.k;
        h.p += r;
    }
    // q may run past the ring's end here; the next locate folds it back.
    h.q += r;
}

void TimeVaryingPitchShifter::processBody (float* left, float* right, int numSamples)
{
    if (ringLeft == nullptr)
        return;
    const int matchLength = minus36 ? sizes.downMatch36 : sizes.downMatch;
    outputLowpass.startCoefficientRamp();

    const bool stereo = right != nullptr;
    const bool linked = getParameter (linkOn) > 0.5f;
    if (stereo && linked != linkSnapshot)
    {
        linkSnapshot = linked;
        // While linked, heads[1] is neither spliced nor advanced, so its position is stale;
        // clearing puts both heads back at the same start.
        clearState();
    }

    const int n = sizes.ring;
    float* ringL = ringLeft.get();
    float* ringR = ringRight.get();
    float* mid = ringMid.get();
    float* fadeL = fadeLeft.get();
    float* fadeR = fadeRight.get();

    for (int t = 0; t < numSamples; ++t)
    {
        double dryL = (double) left[t];
        double dryR = stereo ? (double) right[t] : 0.0;
        double uL = dryL, uR = dryR;
        if (stereo)
        {
            inputHighpass.processStereo (uL, uR);
            inputLowpass.processStereo (uL, uR);
        }
        else
        {
            inputHighpass.processMono (uL);
            inputLowpass.processMono (uL);
        }

        stepRatio();
        // At rate r, fadeBase / r output samples use up about fadeBase samples of the old stream:
        // at 48 kHz, 24 at r = 2 and 96 at r = 0.5. At r = 0.125 the 384 is cut to 159 by the -36
        // match length.
        const float F = std::min (std::floor ((float) sizes.fadeBase / r), (float) (matchLength - 1));
        lastFadeLength = (int) F;
        // writeIndex may stand at n after the last increment; it must be folded before locate
        // copies from it and the sample is stored there.
        if (writeIndex >= n)
            writeIndex -= n;

        double yL = 0.0, yR = 0.0;
        int i = 0;
        float f = 0.0f;
        if (! stereo)
        {
            float* const rings[] = { ringL };
            float* const fades[] = { fadeL };
            locate (heads[0], ringL, rings, fades, 1, matchLength, i, f);
            yL = (double) readLane (heads[0], ringL, fadeL, i, f, F);
            advance (heads[0], F);
        }
        else if (linked)
        {
            float* const rings[] = { ringL, ringR };
            float* const fades[] = { fadeL, fadeR };
            locate (heads[0], mid, rings, fades, 2, matchLength, i, f);
            yL = (double) readLane (heads[0], ringL, fadeL, i, f, F);
            yR = (double) readLane (heads[0], ringR, fadeR, i, f, F);
            // One advance after both lanes are read, so left and right use the same position and
            // fade weight.
            advance (heads[0], F);
        }
        else
        {
            float* const ringsL[] = { ringL };
            float* const fadesL[] = { fadeL };
            locate (heads[0], ringL, ringsL, fadesL, 1, matchLength, i, f);
            yL = (double) readLane (heads[0], ringL, fadeL, i, f, F);
            advance (heads[0], F);
            float* const ringsR[] = { ringR };
            float* const fadesR[] = { fadeR };
            locate (heads[1], ringR, ringsR, fadesR, 1, matchLength, i, f);
            yR = (double) readLane (heads[1], ringR, fadeR, i, f, F);
            advance (heads[1], F);
        }

        // Stored after reading, because until now this slot holds the oldest sample, the first of
        // an upward splice's candidates.
        ringL[writeIndex] = (float) uL;
        if (stereo)
        {
            ringR[writeIndex] = (float) uR;
            // Only the linked splice search reads the mid ring; the output comes from the left and
            // right rings.
            mid[writeIndex] = (float) (uL + uR) * 0.5f;
        }
        ++writeIndex;

        if (stereo)
        {
            outputLowpass.processStereo (yL, yR);
            wetVolume.processStereoSample (yL, yR);
            dryVolume.processStereoSample (dryL, dryR);
            left[t] = (float) (yL + dryL);
            right[t] = (float) (yR + dryR);
        }
        else
        {
            outputLowpass.processMono (yL);
            wetVolume.processSample (yL);
            dryVolume.processSample (dryL);
            left[t] = (float) (yL + dryL);
        }
    }
}

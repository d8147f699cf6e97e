#include "Dsp/Effects/Pitch/PhaseVocoder.h"
#include "Dsp/Effects/Pitch/PhaseArithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The frame's work is mostly the vectorised loop over its bins: on x86-64
// Linux a second copy of the frame step is compiled for AVX2 (eight floats a
// register instead of four, no FMA, so every lane computes the same floats)
// and chosen at load time where the processor has it. Not in sanitizer
// builds: the choice runs while the program is being loaded, before the
// sanitizer's run-time is ready for the checks compiled into it (GCC says so
// with __SANITIZE_*__, clang with __has_feature). Not with clang either: it
// takes the attribute only on a function's first declaration, which is the
// class's in the header, shared with every other compiler.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FDEK_SANITIZER_RUNTIME 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FDEK_SANITIZER_RUNTIME 1
#endif
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(FDEK_SANITIZER_RUNTIME) && ! defined(FDEK_SANITIZED_BUILD)
#define FDEK_FRAME_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define FDEK_FRAME_CLONES
#endif

namespace
{
    // std::fmod (x, y) for 0 <= x < 2^24 and 4 <= y < 8 (the phase period),
    // bit for bit, at a fraction of the library's cost (it runs twice per
    // bin and frame). The quotient's integer part n has at most 22 bits, so
    // n y and x - n y are exact in double (all are multiples of y's last
    // place, 2^-21, and far below 2^53 of them); a quotient rounded across
    // an integer is put right by one exact step. The remainder is exact and
    // representable, so the float it rounds to is fmod's own result. Other
    // arguments (NaN, infinity, huge) take the library's path.
    inline float phaseRemainder (float x, float y) noexcept
    {
        if (! (x >= 0.0f && x < 16777216.0f))
            return std::fmod (x, y);
        const double xd = (double) x, yd = (double) y;
        double r = xd - std::trunc (xd / yd) * yd;
        if (r < 0.0)
            r += yd;
        else if (r >= yd)
            r -= yd;
        return (float) r;
    }
}

float PhaseVocoderBase::wrapPhase (float d) noexcept
{
    // fmod (d - pi, 2 pi) is -fmod (pi - d, 2 pi): the sum rounds the same
    // either way, and negation is exact.
    if (d >= 0.0f)
        return phaseRemainder (d + pi, twoPi) - pi;
    if (d < 0.0f)
        return -phaseRemainder (pi - d, twoPi) + pi;
    return std::fmod (d - pi, twoPi) + pi; // NaN
}

float PhaseVocoderBase::buildWindow (float* w, int length) noexcept
{
    float sum = 0.0f;
    const float denominator = (float) (length - 1);
    for (int i = 0; i < length; ++i)
    {
        w[i] = (1.0f - std::cos ((float) i * twoPi / denominator)) * 0.5f;
        sum += w[i];
    }
    return sum;
}

float PhaseVocoderBase::outputGain (int length, float windowSum, float ratio, float overlap) noexcept
{
    // A frame carries the product of the two Hann windows, whose sum is 3/4
    // of one window's (3 (N - 1) / 8 against (N - 1) / 2), squeezed to N / r
    // samples; one hop apart, the frames add up to that sum / (r hop), flat
    // at the output overlaps in use (4 and more). The gain undoes it, so a
    // steady partial leaves a voice at the level it came in with.
    const float hop = std::floor ((float) length / overlap);
    return ratio * hop / (0.75f * windowSum);
}

void PhaseVocoderBase::allocate (int streamLength, int bins, int maxFrame)
{
    for (auto& c : channels)
    {
        c.input = RealFftFloat::allocate ((size_t) streamLength);
        c.output = RealFftFloat::allocate ((size_t) streamLength);
        c.accumulator = RealFftFloat::allocate ((size_t) streamLength);
        c.analysisPhase = RealFftFloat::allocate ((size_t) bins);
        c.synthesisPhase = RealFftFloat::allocate ((size_t) bins);
    }
    spectrum = RealFftFloat::allocate ((size_t) RealFftFloat::spectrumSize (maxFrame));
    frame = RealFftFloat::allocate ((size_t) maxFrame);
    resynthesis = RealFftFloat::allocate ((size_t) maxFrame + 1);
    peakScratch = std::make_unique<int[]> ((size_t) bins);
    streamCapacity = streamLength;
    binCapacity = bins;
    frameCapacity = maxFrame;
    streamInUse = 0; // allocated zeroed
}

void PhaseVocoderBase::setFrame (int length, float overlap, bool rotated, const RealFftFloat* transform,
                                 const float* w, float windowSum, float gainRatio) noexcept
{
    fft = transform;
    window = w;
    rotate = rotated;
    frameLength = length;
    half = length / 2;
    hop = (int) std::floor ((float) length / overlap);
    phaseAdvance = (float) ((double) hop * 6.283185307179586 / (double) length);
    fillStart = length - hop;
    counter = fillStart;
    streamInUse = std::max (streamInUse, std::min (length, streamCapacity));
    inverseOverlap = 1.0f / overlap;
    gain = outputGain (length, windowSum, gainRatio, overlap);
}

void PhaseVocoderBase::clearState()
{
    if (streamCapacity == 0)
        return;
    // Beyond streamInUse the streams are zero already; the phases of a frame
    // of N points fill N / 2 bins.
    const int used = std::min (streamInUse, streamCapacity);
    const int bins = std::min (binCapacity, used / 2 + 1);
    for (auto& c : channels)
    {
        std::fill_n (c.input.get(), used, 0.0f);
        std::fill_n (c.output.get(), used, 0.0f);
        std::fill_n (c.accumulator.get(), used, 0.0f);
        std::fill_n (c.analysisPhase.get(), bins, 0.0f);
        std::fill_n (c.synthesisPhase.get(), bins, 0.0f);
    }
    std::fill_n (spectrum.get(), RealFftFloat::spectrumSize (frameCapacity), 0.0f);
    std::fill_n (frame.get(), frameCapacity, 0.0f);
    std::fill_n (resynthesis.get(), frameCapacity + 1, 0.0f);
    counter = fillStart;
    // The input fills the current frame before its first transform.
    streamInUse = std::min (frameLength, streamCapacity);
}

void PhaseVocoderBase::advanceInput (Channel& c) noexcept
{
    std::memmove (c.input.get(), c.input.get() + hop, sizeof (float) * (size_t) (frameLength - hop));
}

FDEK_FRAME_CLONES void PhaseVocoderBase::processFrame (Channel& c) noexcept
{
    const int n = frameLength;
    const int h = half;
    const float r = frameRatio();
    const float* w = window;
    float* in = c.input.get();
    float* fr = frame.get();
    float* sp = spectrum.get();
    float* res = resynthesis.get();

    // 1. Analysis window; a rotated frame has the window's centre at index 0.
    if (rotate)
    {
        for (int i = 0; i < h; ++i)
            fr[i] = w[i + h] * in[i + h];
        for (int i = h; i < n; ++i)
            fr[i] = w[i - h] * in[i - h];
    }
    else
    {
        for (int i = 0; i < n; ++i)
            fr[i] = w[i] * in[i];
    }

    // 2. Forward transform: bins (re, im) interleaved, X[k] = sum x e^(-2 pi i k n / N).
    fft->forward (fr, sp);

    // 3. Phase advance of bins 1 .. h - 1; DC and Nyquist pass unchanged.
    // Magnitudes and phases, the locked phases and at the end the bins from
    // them are plain arithmetic without calls or branches and vectorise; the
    // peaks' advance between them keeps the library wrap's exact floats.
    float* analysis = c.analysisPhase.get();
    float* synthesis = c.synthesisPhase.get();
    const float a = phaseAdvance;
    for (int k = 1; k < h; ++k)
    {
        const float re = sp[2 * k];
        const float im = sp[2 * k + 1];
        sp[2 * k] = PhaseArithmetic::magnitude (re, im);
        sp[2 * k + 1] = PhaseArithmetic::atan2 (im, re);
    }
    // Only the spectral peaks advance by their own measured frequency; every
    // other bin keeps its phase relation to the peak whose region it lies in
    // (a region ends at the weakest bin between two peaks). Advanced on
    // their own, the bins of one partial's main lobe would drift apart by
    // the ratio times their analysis offsets, and the lobe would add up to
    // a level that depends on where the partial falls between bins and on
    // the interval (down to 30 dB low); locked, the frame holds each partial
    // at its analysed level and shape.
    // A peak is a bin above its lower neighbour and not below its upper one
    // (the DC and Nyquist bins count as 0), so two peaks are never
    // neighbours. Found without branches: a spectrum of many small peaks
    // would otherwise cost a misprediction at nearly every bin.
    int* peaks = peakScratch.get();
    int numPeaks = 0;
    for (int k = 1; k < h; ++k)
    {
        const float m = sp[2 * k];
        const float lower = k > 1 ? sp[2 * k - 2] : 0.0f;
        const float upper = k + 1 < h ? sp[2 * k + 2] : 0.0f;
        peaks[numPeaks] = k;
        numPeaks += (int) (m > lower) & (int) (m >= upper);
    }
    // Each bin's own advance first, into the resynthesis buffer (free until
    // step 5), in a pass that vectorises. Every phase here lies within pi of
    // [-pi, pi] (a measured or wrapped phase) before the expected advance,
    // at most h a, is added and the sum scaled by the ratio: a frame whose
    // reach stays within the float wrap's range (all of them at the ratios
    // in use, about 6500 rad at most) takes it; the double form remains for
    // any other.
    float* advanced = res;
    const auto advance = [&] (auto wrap) {
        for (int k = 1; k < h; ++k)
        {
            const float expected = (float) k * a;
            const float d = wrap (sp[2 * k + 1] - analysis[k] - expected);
            advanced[k] = wrap ((d + expected) * r + synthesis[k]);
        }
    };
    const float reach = ((float) h * a + 2.0f * pi) * std::max (r, 1.0f) + pi;
    if (reach < PhaseArithmetic::wrapNearLimit)
        advance ([] (float x) { return PhaseArithmetic::wrapNear (x); });
    else
        advance ([] (float x) { return PhaseArithmetic::wrap (x); });
    // Then each bin's offset, its peak's new phase less its measured one,
    // into the frame buffer (free until the inverse transform), and, in one
    // more pass that vectorises, the bins' own phases added to it (both lie
    // in [-pi, pi], so the sums within 3 pi). A frame without peaks
    // (silence) leaves the synthesis phases as they were.
    int regionStart = 1;
    for (int j = 0; j < numPeaks; ++j)
    {
        const int peak = peaks[j];
        int regionEnd = h; // one past the region's last bin
        if (j + 1 < numPeaks)
        {
            int weakest = peak + 1;
            for (int k = peak + 2; k < peaks[j + 1]; ++k)
                weakest = sp[2 * k] < sp[2 * weakest] ? k : weakest;
            regionEnd = weakest + 1;
        }
        std::fill (fr + regionStart, fr + regionEnd, advanced[peak] - sp[2 * peak + 1]);
        regionStart = regionEnd;
    }
    if (numPeaks > 0)
        for (int k = 1; k < h; ++k)
            synthesis[k] = PhaseArithmetic::wrapNear (fr[k] + sp[2 * k + 1]);
    for (int k = 1; k < h; ++k)
        analysis[k] = sp[2 * k + 1];
    for (int k = 1; k < h; ++k)
    {
        const float m = sp[2 * k];
        float sine, cosine;
        PhaseArithmetic::sinCos (synthesis[k], sine, cosine);
        sp[2 * k] = cosine * m;
        sp[2 * k + 1] = sine * m;
    }

    // 4, 5. Inverse transform, scaled by 1 / N, and the synthesis window
    // (the rotation undone, the window not rotated) in one pass.
    fft->inverse (sp, fr);
    const float inverseN = 1.0f / (float) n;
    const float g = gain;
    if (rotate)
    {
        for (int i = 0; i < h; ++i)
            res[i] = fr[i + h] * inverseN * w[i] * g;
        for (int i = h; i < n; ++i)
            res[i] = fr[i - h] * inverseN * w[i] * g;
    }
    else
    {
        for (int i = 0; i < n; ++i)
            res[i] = fr[i] * inverseN * w[i] * g;
    }
    res[n] = 0.0f;

    // 6. Resampled to M = N / r values and overlap-added.
    const int count = (int) std::floor ((float) n / r);
    const int M = std::min (count, streamCapacity - hop);
    streamInUse = std::max (streamInUse, std::max (n, hop + M));
    // In runs of a chunk: the positions and the two neighbours' weights for
    // the run, then the neighbours picked out (a plain copy: gathering
    // loads are slow or absent), then the weighted sums, so that the
    // arithmetic runs vectorised. The same floats as one pass per value.
    float* acc = c.accumulator.get();
    const float inverseM = 1.0f / (float) count;
    constexpr int chunk = 256;
    alignas (32) int index[chunk];
    alignas (32) float weight[chunk], below[chunk], above[chunk];
    for (int start = 0; start < M; start += chunk)
    {
        const int end = std::min (chunk, M - start);
        for (int i = 0; i < end; ++i)
        {
            const float pos = (float) ((start + i) * n) * inverseM;
            const int j = (int) pos;
            index[i] = j;
            weight[i] = pos - (float) j;
        }
        for (int i = 0; i < end; ++i)
        {
            below[i] = res[index[i]];
            above[i] = res[index[i] + 1];
        }
        float* out = acc + start;
        for (int i = 0; i < end; ++i)
        {
            const float f = weight[i];
            out[i] += (1.0f - f) * below[i] + f * above[i];
        }
    }

    // 7, 8. The first hop is the output; the rest moves down by one hop.
    std::memcpy (c.output.get(), acc, sizeof (float) * (size_t) hop);
    std::memmove (acc, acc + hop, sizeof (float) * (size_t) M);
}

//==============================================================================
PVPitchShifterFixLen::PVPitchShifterFixLen()
{
    allocate (streamLength, phaseLength, scratchLength);
    for (int s = 0; s < 3; ++s)
    {
        transforms[s] = std::make_unique<RealFftFloat> (lengths[s]);
        windows[s] = std::make_unique<float[]> ((size_t) lengths[s]);
        windowSums[s] = buildWindow (windows[s].get(), lengths[s]);
    }
    update(); // a usable frame (unison) until the owner sets its ratio
    clearState();
}

void PVPitchShifterFixLen::update()
{
    const float r = pitchRatio;
    int s = 1;
    float overlap = 4.0f;
    bool rotated = false;
    if (r >= 1.001f)
    {
        s = 2;
        overlap = 4.0f * r;
        rotated = true;
    }
    else if (r >= 0.999f)
        s = 0;
    ratioInUse = r;
    setFrame (lengths[s], overlap, rotated, transforms[s].get(), windows[s].get(), windowSums[s], r);
}

void PVPitchShifterFixLen::copyLeftStateToRight() noexcept
{
    // Both channels are zero beyond streamInUse.
    auto& l = channels[0];
    auto& r = channels[1];
    const auto used = (size_t) std::min (streamInUse, (int) streamLength);
    const auto bins = std::min ((size_t) phaseLength, used / 2 + 1);
    std::memcpy (r.input.get(), l.input.get(), sizeof (float) * used);
    std::memcpy (r.output.get(), l.output.get(), sizeof (float) * used);
    std::memcpy (r.accumulator.get(), l.accumulator.get(), sizeof (float) * used);
    std::memcpy (r.analysisPhase.get(), l.analysisPhase.get(), sizeof (float) * bins);
    std::memcpy (r.synthesisPhase.get(), l.synthesisPhase.get(), sizeof (float) * bins);
}

//==============================================================================
PVPitchShifter2::PVPitchShifter2 (int base, float frameOverlap, bool rotate)
    : baseLength (base), overlap (frameOverlap), rotated (rotate)
{
    clearState();
}

void PVPitchShifter2::setSampleRate (float rate)
{
    ModuleBase::setSampleRate (rate);
    int n = baseLength;
    if (rate > 136200.0f)
        n = 4 * baseLength;
    else if (rate > 68100.0f)
        n = 2 * baseLength;
    if (transform == nullptr || transform->getLength() != n)
    {
        transform = std::make_unique<RealFftFloat> (n);
        windowValues = std::make_unique<float[]> ((size_t) n);
        allocate (5 * n, n / 2 + 1, n);
    }
    windowSum = buildWindow (windowValues.get(), n);
    setFrame (n, overlap, rotated, transform.get(), windowValues.get(), windowSum, pitchRatio);
}

void PVPitchShifter2::update()
{
    if (transform != nullptr)
        setFrame (transform->getLength(), overlap, rotated, transform.get(), windowValues.get(), windowSum, pitchRatio);
}

/*
 * Turns up to four impulse responses into one and hands it to a convolver. Data moves in a fixed
 * order: a load fills a slot's record with samples at the processing rate, buildSlotImpulse shapes
 * that record into the slot's outputs, buildCombined sums and convolves the outputs, and install
 * copies the result out. Each stage keeps its result in a member buffer, so a change of shape or
 * routing can start from the stored samples without reading a file again. The FFT work buffers are
 * shared by all slots and both channels, so two builds must not overlap.
 */
#include "Dsp/IrLoader/IRQuadImpulseBuilder.h"

#include "Dsp/Blocks/BandLimitedResampler.h"
#include "Platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace IRQuad;

namespace
{
    // The empty parentheses after new zero the array; without them the samples would start out
    // indeterminate.
    std::unique_ptr<double[]> zeroed (int count)
    {
        return std::unique_ptr<double[]> (new double[(size_t) count]());
    }

    void zero (double* p, int count) noexcept
    {
        std::fill (p, p + count, 0.0);
    }
} // namespace

// Allocates every response and FFT buffer once at its largest size, so the noexcept build methods
// only write into memory that already exists.
IRQuadImpulseBuilder::IRQuadImpulseBuilder()
{
    for (int s = 0; s < numSlots; ++s)
    {
        slots[s].left = zeroed (capacity);
        slots[s].right = zeroed (capacity);
        slotOutputs[s][0] = zeroed (capacity);
        slotOutputs[s][1] = zeroed (capacity);
    }
    combinedLeft = zeroed (capacity);
    combinedRight = zeroed (capacity);
    // Twice the response capacity: the upper half is the zero padding that a linear convolution
    // needs.
    accumulator = RealFft::allocate ((size_t) fftLength);
    operand = RealFft::allocate ((size_t) fftLength);
    spectrumA = RealFft::allocate ((size_t) RealFft::spectrumSize (fftLength));
    spectrumB = RealFft::allocate ((size_t) RealFft::spectrumSize (fftLength));
}

// The two spectra are left alone, because convolveInPlace fills both before it reads them.
void IRQuadImpulseBuilder::clearAll() noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        clearSlot (s);
        zero (slotOutputs[s][0].get(), capacity);
        zero (slotOutputs[s][1].get(), capacity);
    }
    zero (combinedLeft.get(), capacity);
    zero (combinedRight.get(), capacity);
    zero (accumulator.get(), fftLength);
    zero (operand.get(), fftLength);
}

void IRQuadImpulseBuilder::clearSlot (int slot) noexcept
{
    // The mask keeps the index within the four slots, so 5 would select slot 1; it depends on
    // numSlots being a power of two.
    auto& r = slots[slot & 3];
    zero (r.left.get(), capacity);
    zero (r.right.get(), capacity);
    r.frames = 0;
    r.channels = 0;
    r.sampleRate = 0;
    refusals[slot & 3].store ((int) WavFileReader::Refusal::none);
}

//==============================================================================
void IRQuadImpulseBuilder::loadSlotFile (int slot, const juce::String& text, double processingRate)
{
    // Cleared before anything can fail, so each early return below leaves an empty slot with no
    // samples or refusal of the previous file.
    clearSlot (slot);
    if (text == emptyText || text == drySignalText)
        return;

    // Texts come from presets: only an absolute path names a file (a relative
    // one would depend on the working folder, and JUCE asserts on it).
    const auto file = Platform::fileFromStoredPath (text);
    WavFileReader reader;
    if (file == juce::File() || ! reader.open (file))
    {
        // An empty file object short-circuits the test above, so the reader never ran and has no
        // reason to give; cannotOpen stands in for it.
        refusals[slot & 3].store ((int) (file == juce::File() ? WavFileReader::Refusal::cannotOpen : reader.getRefusal()));
        return;
    }
    takeFromReader (slot, reader, processingRate);
}

void IRQuadImpulseBuilder::loadSlotFromMemory (int slot, const void* data, std::size_t size, double processingRate)
{
    clearSlot (slot);
    WavFileReader reader;
    if (! reader.openFromMemory (data, size))
    {
        refusals[slot & 3].store ((int) reader.getRefusal());
        return;
    }
    takeFromReader (slot, reader, processingRate);
}

void IRQuadImpulseBuilder::takeFromReader (int slot, const WavFileReader& reader, double processingRate)
{
    auto& r = slots[slot & 3];
    const int channels = reader.getNumChannels();
    // The reader counts samples across all channels: 1000 samples of a stereo file are 500 frames.
    const int fileFrames = reader.getNumSamples() / channels;
    const int fileRate = reader.getSampleRate();
    // Files of more than two channels give the first two of each frame.
    auto sampleOf = [&reader, channels] (int frame, int channel) { return reader.getSample (frame * channels + (channels > 1 ? channel : 0)); };

    // The reader refuses files outside the rates converted here; a processing
    // rate outside them takes the file's samples as they are.
    const bool convert = fileRate != (int) processingRate && processingRate >= WavFileReader::minSampleRate
                         && processingRate <= WavFileReader::maxSampleRate;
    if (! convert)
    {
        // Frames beyond capacity are dropped; the samples after a shorter file are still zero from
        // clearSlot.
        const int frames = std::min (capacity, fileFrames);
        for (int i = 0; i < frames; ++i)
        {
            r.left[(size_t) i] = sampleOf (i, 0);
            r.right[(size_t) i] = sampleOf (i, 1);
        }
        r.frames = frames;
    }
    else
    {
        // Only the file's frames that the slot's capacity reads are converted.
        const int used = std::min (fileFrames, BandLimitedResampler::inputSpan (capacity, fileRate, processingRate));
        // The length follows from the whole file, not from the frames used, and is then capped to
        // what the slot can hold.
        const int frames = std::min (capacity, BandLimitedResampler::convertedLength (fileFrames, fileRate, processingRate));
        std::vector<double> in ((size_t) used);
        double* outs[2] = { r.left.get(), r.right.get() };
        for (int c = 0; c < 2; ++c)
        {
            // One input buffer serves both channels in turn. For a mono file sampleOf ignores the
            // channel, so the right side becomes a copy of the left.
            for (int i = 0; i < used; ++i)
                in[(size_t) i] = sampleOf (i, c);
            BandLimitedResampler::convert (in.data(), used, fileRate, outs[c], frames, processingRate);
        }
        r.frames = frames;
    }
    // The file's own count, even above two: buildSlotImpulse only asks whether it is 1, and treats
    // any other file as a pair.
    r.channels = channels;
    r.sampleRate = fileRate;
}

//==============================================================================
void IRQuadImpulseBuilder::buildSlotImpulse (int slot, bool stereo, const Shape& shape, const juce::String& text,
                                             int maxLength) noexcept
{
    slot &= 3;
    double* outLeft = slotOutputs[slot][0].get();
    double* outRight = slotOutputs[slot][1].get();
    // Both outputs are wiped over the full capacity before any return, so a slot that is off or
    // empty adds silence to a sum, and the right output stays zero in mono.
    zero (outLeft, capacity);
    zero (outRight, capacity);
    maxLength = juce::jlimit (1, capacity, maxLength);

    if (! shape.on || text == emptyText)
        return;

    const double g = shape.polarity * shape.level;
    const int d = shape.delay;

    if (text == drySignalText)
    {
        // A unit impulse at the delay; none when it falls outside 0 .. M - 1.
        if (d < 0 || d >= maxLength)
            return;
        // With g = 1 and pan = 0.25 the impulse is 0.75 on the left and 0.25 on the right. It
        // returns before the fade, which a single sample doesn't need.
        if (stereo)
        {
            outLeft[d] = (1.0 - shape.pan) * g;
            outRight[d] = shape.pan * g;
        }
        else
        {
            outLeft[d] = g;
        }
        return;
    }

    const auto& r = slots[slot];
    const bool oneChannel = r.channels == 1;
    // M samples of the file: M frames of a mono file, M / 2 of a pair.
    const int frames = std::min (r.frames, oneChannel ? maxLength : maxLength / 2);
    // A negative delay cuts the start: d = -200 with 1000 frames gives end = 800, and output 0
    // reads frame 200. A positive one cuts the tail at maxLength. If d = -200 meets only 150
    // frames, end is -50 and nothing remains.
    const int end = (int) std::min<long long> ((long long) d + frames, maxLength);
    if (end <= 0 || frames <= 0)
        return;

    const double panLeft = 1.0 - shape.pan, panRight = shape.pan;
    for (int p = std::max (d, 0); p < end; ++p)
    {
        // Stays within 0 .. frames - 1, since p starts no lower than d and stops before d +
        // frames.
        const int s = p - d;
        const double l = r.left[(size_t) s];
        const double rr = r.right[(size_t) s];
        if (! stereo)
            outLeft[p] = oneChannel ? g * l : 0.5 * g * (l + rr);
        else
        {
            outLeft[p] = panLeft * g * l;
            outRight[p] = panRight * g * (oneChannel ? l : rr);
        }
    }

    // The peak: the first of equal maxima.
    double peak = 0.0;
    // In stereo the louder channel decides, so both get the same window and the fade doesn't shift
    // the balance between them.
    int k = 0;
    for (int p = 0; p < end; ++p)
    {
        const double m = stereo ? std::max (std::abs (outLeft[p]), std::abs (outRight[p])) : std::abs (outLeft[p]);
        if (m > peak)
        {
            peak = m;
            k = p;
        }
    }

    // Hamming fade of 2 (end - k) - 1 points centred on the peak: 1 at the
    // peak, 0.08 at the last sample. A peak on the last sample leaves no fade
    // to make (D = 0): the response is kept as it is.
    const int D = 2 * (end - k) - 2;
    if (D <= 0)
        return;
    // With end = 5 and k = 2, D is 4. At p = 2 the angle is pi and w = 0.54 + 0.46 = 1; at p = 4
    // it is 2 pi and w = 0.08.
    const double twoPiOverD = 2.0 * juce::MathConstants<double>::pi / (double) D;
    for (int p = 0; p < end; ++p)
    {
        const double w = 0.54 - 0.46 * std::cos (twoPiOverD * (double) (end - 2 * k - 1 + p));
        outLeft[p] *= w;
        if (stereo)
            outRight[p] *= w;
    }
}

//==============================================================================
void IRQuadImpulseBuilder::multiplySpectra (double* a, const double* b, int length) noexcept
{
    const int bins = length / 2 + 1;
    for (int m = 0; m < bins; ++m)
    {
        // All four parts are read before a is written, because the product replaces a in place.
        const double ar = a[2 * m], ai = a[2 * m + 1];
        const double br = b[2 * m], bi = b[2 * m + 1];
        a[2 * m] = ar * br - ai * bi;
        a[2 * m + 1] = ar * bi + ai * br;
    }
    // Bins 0 and N/2 are real: their imaginary parts stay exactly zero.
    a[1] = 0.0;
    a[2 * (bins - 1) + 1] = 0.0;
}

void IRQuadImpulseBuilder::convolveInPlace (double* acc, const double* b, int maxLength) noexcept
{
    // b is a slot's output, which must survive for later use, so the padded copy goes into the
    // operand buffer.
    double* bPadded = operand.get();
    zero (bPadded, fftLength);
    std::copy (b, b + (maxLength - 1), bPadded);
    zero (acc + maxLength, fftLength - maxLength);

    fft.forward (acc, spectrumA.get());
    fft.forward (bPadded, spectrumB.get());
    multiplySpectra (spectrumA.get(), spectrumB.get(), fftLength);
    fft.inverse (spectrumA.get(), acc);

    // Undoes the factor of fftLength that the forward and inverse pair leaves; without it each
    // further stage would grow the response 16384 times.
    constexpr double scale = 1.0 / (double) fftLength;
    for (int i = 0; i < maxLength; ++i)
        acc[i] *= scale;
    // Cuts the product back to maxLength, so a following stage starts from a padded input again.
    zero (acc + maxLength, fftLength - maxLength);
}

// Needs no on/off test, since a switched-off slot's output is all zero and adds nothing.
void IRQuadImpulseBuilder::fromSlotOutputs (double* acc, std::initializer_list<int> list, int channel, int maxLength) noexcept
{
    zero (acc, fftLength);
    for (int s : list)
    {
        const double* src = slotOutputs[s][channel].get();
        for (int i = 0; i < maxLength; ++i)
            acc[i] += src[i];
    }
}

void IRQuadImpulseBuilder::combineChannel (int routing, int channel, const bool on[numSlots], int M, double* out) noexcept
{
    double* acc = accumulator.get();
    // A slot that is off must be skipped here, not convolved: its zero output would silence the
    // whole chain. A slot that opens a chain has no such bypass, so in routing 4 switching off
    // slot 0 gives silence.
    auto stage = [&] (int slot) {
        if (on[slot])
            convolveInPlace (acc, slotOutputs[slot][channel].get(), M);
    };

    switch (routing)
    {
        case 0:
            fromSlotOutputs (acc, { 0, 1, 2, 3 }, channel, M);
            break;
        case 1:
            fromSlotOutputs (acc, { 0, 1, 2 }, channel, M);
            stage (3);
            break;
        case 2:
            fromSlotOutputs (acc, { 0, 1 }, channel, M);
            stage (2);
            stage (3);
            break;
        // Both chains need the same accumulator, so the first is parked in out before the second
        // overwrites it. The sum is then complete in out, hence the early return.
        case 3:
            fromSlotOutputs (acc, { 0 }, channel, M);
            stage (1);
            std::copy (acc, acc + M, out);
            fromSlotOutputs (acc, { 2 }, channel, M);
            stage (3);
            for (int i = 0; i < M; ++i)
                out[i] += acc[i];
            return;
        default:
            fromSlotOutputs (acc, { 0 }, channel, M);
            stage (1);
            stage (2);
            stage (3);
            break;
    }
    std::copy (acc, acc + M, out);
}

// Expects buildSlotImpulse to have run for every slot with the same stereo flag and length; it
// reads those outputs as they stand.
void IRQuadImpulseBuilder::buildCombined (int routing, bool stereo, const bool slotOn[numSlots], int maxLength) noexcept
{
    const int M = juce::jlimit (2, capacity, maxLength);
    routing = juce::jlimit (0, numRoutings - 1, routing);
    double* left = combinedLeft.get();
    double* right = combinedRight.get();
    zero (left, capacity);
    zero (right, capacity);

    combineChannel (routing, 0, slotOn, M, left);
    if (stereo)
        combineChannel (routing, 1, slotOn, M, right);

    double peak = 0.0;
    for (int i = 0; i < M; ++i)
        peak = std::max ({ peak, std::abs (left[i]), stereo ? std::abs (right[i]) : 0.0 });
    // Silence stays silence; a sum that overflowed is no response at all.
    if (! std::isfinite (peak))
    {
        zero (left, capacity);
        zero (right, capacity);
    }
    else if (peak > 0.0)
    {
        // A peak of 4 gives 0.25, one of 0.5 gives 2. Levels therefore set only the balance
        // between summed slots: with a single slot on, any level above zero ends at the same peak.
        const double factor = 1.0 / peak;
        for (int i = 0; i < M; ++i)
        {
            left[i] *= factor;
            right[i] *= factor;
        }
    }
    // A mono build fills the right side too, so a two-channel convolver plays the same response on
    // both.
    if (! stereo)
        std::copy (left, left + capacity, right);
}

// Copies the full capacity, zeros after the response included, so a 4096-sample response leaves no
// tail of a longer one behind. The writes must stay between beginInstall and finishInstall.
void IRQuadImpulseBuilder::install (ZeroLatencyConvolver& convolver, bool highSet) const noexcept
{
    convolver.beginInstall (highSet);
    std::copy (combinedLeft.get(), combinedLeft.get() + capacity, convolver.getNextImpulse (0));
    if (convolver.getNumChannels() > 1)
        std::copy (combinedRight.get(), combinedRight.get() + capacity, convolver.getNextImpulse (1));
    convolver.finishInstall();
}

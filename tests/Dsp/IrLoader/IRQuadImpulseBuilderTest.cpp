// The IRQuad builder: the five routings on unit impulses whose delays say
// where every path must land, the FFT convolution against a direct one, the
// peak-centred fade against the Hamming window's closed form, and how files
// of one, two and four channels fill a slot.

#include "Dsp/Blocks/BandLimitedResampler.h"
#include "Dsp/IrLoader/IRQuadImpulseBuilder.h"
#include "support/WavBytes.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Shape = IRQuadImpulseBuilder::Shape;
    constexpr int M = 4096; // the low-rate length
    // The text chooses what a slot holds: dry gives a unit impulse, none leaves the slot empty,
    // and other text, such as "/x.wav" below, stands for a file whose record was loaded
    // beforehand.
    const juce::String dry = IRQuad::drySignalText, none = IRQuad::emptyText;

    // The aggregate takes polarity and pan before level, while the parameters here put level
    // before pan, so on (3, 1.0, false, 0.25) becomes { true, 3, 1.0, 0.25, 1.0 }. Pan 0.5 is the
    // centre.
    Shape on (int delay, double level = 1.0, bool invert = false, double pan = 0.5)
    {
        return { true, delay, invert ? -1.0 : 1.0, pan, level };
    }
    // A value-initialised Shape counts as switched off; build() hands its on flag to
    // buildCombined.
    Shape off() { return {}; }

    // Text and shape are kept apart so that a case can hold a filled slot that is switched off, or
    // an empty one that is switched on. The routings treat the two differently: the first may be
    // skipped, the second silences a series.
    struct Slot
    {
        juce::String text;
        Shape shape;
    };

    // Values in expected are those after division by the peak. Dry slots of 0.25 and 0.25 at 5 and
    // 0.25 at 9 sum to 0.5 and 0.25, which the table gives as 1.0 and 0.5.
    struct RoutingCase
    {
        const char* name;
        int routing;
        Slot slots[4];
        std::map<int, double> expected; // the normalised response: position -> value, zero elsewhere
    };

    // Renders the four slots first and combines them afterwards, because buildCombined receives
    // only the routing and the on flags and works from the slot outputs held in the builder. Both
    // steps must get the same stereo flag and length.
    void build (IRQuadImpulseBuilder& b, int routing, const Slot (&slots)[4], bool stereo = false, int length = M)
    {
        bool isOn[4];
        for (int s = 0; s < 4; ++s)
        {
            b.buildSlotImpulse (s, stereo, slots[s].shape, slots[s].text, length);
            isOn[s] = slots[s].shape.on;
        }
        b.buildCombined (routing, stereo, isOn, length);
    }

    // y[n] = sum a[j] b[n - j] for n < M, with b cut to its first M - 1.
    std::vector<double> directConvolution (const std::vector<double>& a, const std::vector<double>& b, int length)
    {
        std::vector<double> y ((size_t) length, 0.0);
        for (int n = 0; n < length; ++n)
        {
            double sum = 0.0;
            // The lower bound keeps n - j at or below length - 2, so b[length - 1] is never read.
            // For length 4096 it matters only at n = 4095, where j starts at 1 and the product
            // a[0] * b[4095] is left out.
            for (int j = std::max (0, n - (length - 2)); j <= n; ++j)
                sum += a[(size_t) j] * b[(size_t) (n - j)];
            y[(size_t) n] = sum;
        }
        return y;
    }

    // Builds a 32-bit float WAV image in memory (format tag 3). The default rate equals the 48000
    // processing rate used by loadFile, so those samples reach the slot without conversion and can
    // be compared one for one.
    std::vector<uint8_t> floatFile (int channels, const std::vector<float>& interleaved, uint32_t rate = 48000)
    {
        WavBytes::Spec s;
        s.format = 3;
        s.bits = 32;
        s.channels = (int16_t) channels;
        s.sampleRate = rate;
        // The spec's format and width are set before this call, since floats() is given the spec
        // it has to encode for.
        s.sampleBytes = WavBytes::floats (s, interleaved);
        return WavBytes::image (s);
    }

    // A failed ASSERT returns from this helper only; the calling test records the failure and
    // carries on.
    void loadFile (IRQuadImpulseBuilder& b, int slot, int channels, const std::vector<float>& interleaved)
    {
        const auto bytes = floatFile (channels, interleaved);
        b.loadSlotFromMemory (slot, bytes.data(), bytes.size(), 48000.0);
        ASSERT_EQ (b.getSlot (slot).channels, channels);
    }

    // The Hamming window of 2 (end - k) - 1 points centred on the peak k,
    // written from its centre: 1 at the peak, 0.08 at end - 1.
    double centredHamming (int p, int k, int end)
    {
        // Half the window's span, from the peak to the last kept sample. With k = 20 and end = 100
        // it is 79: p = 20 gives 0.54 + 0.46 = 1, and p = 99 gives 0.54 - 0.46 = 0.08. A peak on
        // the last sample makes it 0 and the division below undefined, so that case has its own
        // test with plain unit weights.
        const int half = end - k - 1;
        return 0.54 + 0.46 * std::cos (juce::MathConstants<double>::pi * (double) (p - k) / (double) half);
    }

    TEST (IRQuadImpulseBuilder, RoutingsPlaceEveryPathWhereItsDelaysSay)
    {
        // Impulses make the routings readable from positions: delays add along a series and levels
        // multiply, while parallel paths stay separate. Routing 2 with delays 1, 2, 4, 8 gives 1 +
        // 4 + 8 = 13 and 2 + 4 + 8 = 14. Routing 3 gives 1 + 2 = 3 and 5 + 10 = 15, the latter at
        // 0.5. In routing 4, levels 0.2 and 0.5 with one inversion give -0.1, which normalises to
        // -1. A later stage that is off is passed over, but with the first stage of a chain off
        // that chain is silent.
        const RoutingCase cases[] = {
            { "0: one dry slot is a unit impulse", 0, { { dry, on (0) }, { none, off() }, { none, off() }, { none, off() } }, { { 0, 1.0 } } },
            { "0: sums keep levels' balance", 0, { { dry, on (3) }, { dry, on (7, 0.5) }, { none, off() }, { none, off() } }, { { 3, 1.0 }, { 7, 0.5 } } },
            { "0: peaks of sums", 0, { { dry, on (5, 0.25) }, { dry, on (5, 0.25) }, { dry, on (9, 0.25) }, { none, off() } }, { { 5, 1.0 }, { 9, 0.5 } } },
            { "0: level alone normalises away", 0, { { dry, on (2, 0.3) }, { none, off() }, { none, off() }, { none, off() } }, { { 2, 1.0 } } },
            { "0: inverted polarity", 0, { { dry, on (4, 0.7, true) }, { none, off() }, { none, off() }, { none, off() } }, { { 4, -1.0 } } },
            { "0: negative dry delay gives nothing", 0, { { dry, on (-5) }, { none, off() }, { none, off() }, { none, off() } }, {} },
            { "0: slot switched off", 0, { { dry, off() }, { dry, on (6) }, { none, off() }, { none, off() } }, { { 6, 1.0 } } },
            { "1: sum then series", 1, { { dry, on (2) }, { dry, on (3) }, { none, off() }, { dry, on (10) } }, { { 12, 1.0 }, { 13, 1.0 } } },
            { "1: bracketed stage off passes", 1, { { dry, on (2) }, { dry, on (3) }, { none, off() }, { dry, off() } }, { { 2, 1.0 }, { 3, 1.0 } } },
            { "2: two series stages", 2, { { dry, on (1) }, { dry, on (2) }, { dry, on (4) }, { dry, on (8) } }, { { 13, 1.0 }, { 14, 1.0 } } },
            { "2: third stage off", 2, { { dry, on (1) }, { dry, on (2) }, { dry, off() }, { dry, on (8) } }, { { 9, 1.0 }, { 10, 1.0 } } },
            { "3: two chains summed", 3, { { dry, on (1) }, { dry, on (2) }, { dry, on (5, 0.5) }, { dry, on (10) } }, { { 3, 1.0 }, { 15, 0.5 } } },
            { "3: IR3 off keeps the first chain", 3, { { dry, on (1) }, { dry, on (2) }, { dry, off() }, { dry, on (10) } }, { { 3, 1.0 } } },
            { "3: IR2 off passes chain one", 3, { { dry, on (1) }, { dry, off() }, { dry, on (5) }, { dry, on (10) } }, { { 1, 1.0 }, { 15, 1.0 } } },
            { "4: series delays add", 4, { { dry, on (1) }, { dry, on (2) }, { dry, on (3) }, { dry, on (4) } }, { { 10, 1.0 } } },
            { "4: series level and polarity", 4, { { dry, on (1, 0.2) }, { dry, on (2, 0.5, true) }, { dry, on (3) }, { dry, off() } }, { { 6, -1.0 } } },
            { "4: stage off skipped", 4, { { dry, on (1) }, { dry, on (2) }, { dry, off() }, { dry, on (4) } }, { { 7, 1.0 } } },
            { "4: without IR1 silent", 4, { { dry, off() }, { dry, on (2) }, { dry, on (3) }, { dry, on (4) } }, {} },
            { "4: an empty slot switched on silences", 4, { { dry, on (1) }, { none, on (2) }, { dry, on (3) }, { none, off() } }, {} },
            { "4: series beyond M is cut", 4, { { dry, on (200) }, { dry, on (200) }, { dry, on (200) }, { dry, on (200) } }, { { 800, 1.0 } } },
            { "out-of-range routing clamps to 4", 7, { { dry, on (1) }, { dry, on (2) }, { none, off() }, { none, off() } }, { { 3, 1.0 } } },
        };

        // One builder serves the whole table, mono and stereo in turn, so a value left behind by
        // an earlier build would show up where a later case expects zero.
        IRQuadImpulseBuilder b;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Mono: both channels carry the response. Stereo with every slot
            // panned hard right: the right channel carries it, the left nothing.
            for (bool stereo : { false, true })
            {
                // The table is const, so the pan is changed on a copy. In mono the pan has no
                // effect on the expected values, which is why the same copy serves both passes.
                Slot slots[4] = { c.slots[0], c.slots[1], c.slots[2], c.slots[3] };
                for (auto& s : slots)
                    s.shape.pan = 1.0;
                build (b, c.routing, slots, stereo);
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double* r = b.getCombined (ch);
                    // The scan covers the full capacity and not just M, so stale or misplaced
                    // samples past the working length fail too.
                    for (int i = 0; i < IRQuad::capacity; ++i)
                    {
                        auto it = c.expected.find (i);
                        // Hard right gives the left channel a gain of 1 - pan = 0, so it must be
                        // silent throughout in stereo. The iterator is dereferenced only when the
                        // position was found in the map.
                        const double want = it == c.expected.end() || (stereo && ch == 0) ? 0.0 : it->second;
                        ASSERT_NEAR (r[i], want, 1e-9) << "position " << i << " channel " << ch << " stereo " << stereo;
                    }
                }
            }
        }
    }

    TEST (IRQuadImpulseBuilder, StereoPansDrySlotsAndNormalisesBothChannelsTogether)
    {
        IRQuadImpulseBuilder b;
        const Slot slots[4] = { { dry, on (0, 1.0, false, 0.25) }, { none, off() }, { none, off() }, { none, off() } };
        build (b, 0, slots, true);
        // Slot outputs are read before normalisation: a dry slot's left gain is 1 - pan and its
        // right gain is pan, so pan 0.25 gives 0.75 and 0.25.
        EXPECT_NEAR (b.getSlotOutput (0, 0)[0], 0.75, 1e-12);
        EXPECT_NEAR (b.getSlotOutput (0, 1)[0], 0.25, 1e-12);
        // Both channels are divided by the louder one's peak, 0.75. Normalising each by its own
        // peak would bring both to 1.0 and lose the pan.
        EXPECT_NEAR (b.getCombined (0)[0], 1.0, 1e-12);
        EXPECT_NEAR (b.getCombined (1)[0], 0.25 / 0.75, 1e-12);
    }

    TEST (IRQuadImpulseBuilder, FftConvolutionMatchesDirectConvolution)
    {
        // The fixed seed repeats the same data on each run, so a failure can be reproduced.
        std::mt19937 random (7);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        IRQuadImpulseBuilder b;
        auto acc = RealFft::allocate (IRQuad::fftLength);
        for (int length : { 4096, 8192 })
        {
            SCOPED_TRACE (length);
            // The second operand is allocated at full capacity and zero past length, the same
            // shape as a slot output.
            std::vector<double> a ((size_t) length), x ((size_t) IRQuad::capacity, 0.0);
            for (auto& v : a)
                v = unit (random);
            for (int i = 0; i < length; ++i)
                x[(size_t) i] = unit (random);
            // The value is far larger than the rest, so that using it by mistake cannot hide in
            // the tolerance: it would add a[0] * 1000 to the last output sample, a term
            // directConvolution also leaves out.
            x[(size_t) length - 1] = 1000.0; // B's last sample takes no part

            std::copy (a.begin(), a.end(), acc.get());
            // The accumulator holds the first operand up to length and zeros from there to
            // fftLength. The call overwrites it with the result, so it is refilled for each
            // length.
            std::fill (acc.get() + length, acc.get() + IRQuad::fftLength, 0.0);
            b.convolveInPlace (acc.get(), x.data(), length);

            const auto want = directConvolution (a, x, length);
            double worst = 0.0;
            for (int n = 0; n < length; ++n)
                worst = std::max (worst, std::abs (acc[(size_t) n] - want[(size_t) n]));
            // The largest error is gathered first and checked once, which gives one message
            // instead of thousands when the transform is off.
            EXPECT_LT (worst, 1e-9);
            // The convolution's tail past length must be exactly zero, not merely small: rounding
            // residue from the transform would fail here.
            for (int n = length; n < IRQuad::fftLength; ++n)
                ASSERT_EQ (acc[(size_t) n], 0.0);
        }
    }

    TEST (IRQuadImpulseBuilder, SeriesOfFilesEqualsDirectConvolutionNormalised)
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        IRQuadImpulseBuilder b;
        // Each file fits into M = 4096 on its own, but their convolution does not: with the delays
        // below it would reach position 3009 + 2479 = 5488, so the cut at M is exercised as well.
        std::vector<float> f1 (3000), f2 (2500);
        for (auto& v : f1)
            v = unit (random);
        for (auto& v : f2)
            v = unit (random);
        loadFile (b, 0, 1, f1);
        loadFile (b, 1, 1, f2);
        const juce::String path = "/file.wav"; // a file text: the record loaded above is used
        // The delay of -20 drops the first 20 samples of the second file, and its level of 0.5
        // cancels in the normalised result.
        const Slot slots[4] = { { path, on (10) }, { path, on (-20, 0.5) }, { none, off() }, { none, off() } };
        build (b, 4, slots);

        // The reference starts from the slot outputs, which already contain delay, level and fade.
        // The test therefore judges only the series step and the normalisation.
        std::vector<double> s1 (b.getSlotOutput (0, 0), b.getSlotOutput (0, 0) + M);
        std::vector<double> s2 (b.getSlotOutput (1, 0), b.getSlotOutput (1, 0) + M);
        auto want = directConvolution (s1, s2, M);
        double peak = 0.0;
        for (auto v : want)
            peak = std::max (peak, std::abs (v));
        for (int i = 0; i < M; ++i)
            ASSERT_NEAR (b.getCombined (0)[i], want[(size_t) i] / peak, 1e-9) << i;
        // The first position after the working length must be untouched by the tail that was cut
        // off.
        EXPECT_EQ (b.getCombined (0)[M], 0.0);
    }

    TEST (IRQuadImpulseBuilder, FadeIsAHammingWindowCentredOnThePeak)
    {
        IRQuadImpulseBuilder b;
        // Here peakAt is an index into the file and delay shifts it in the slot, so the window's
        // centre is expected at their sum.
        struct Case
        {
            const char* name;
            int length, peakAt, delay, maxLength;
        };
        const Case cases[] = {
            { "peak inside", 100, 20, 0, M },
            { "peak at the start", 64, 0, 0, M },
            { "delayed", 100, 30, 17, M },
            { "negative delay drops the head", 100, 40, -25, M },
            { "cut at M", 5000, 1000, 0, M },
            { "delayed past the room before M", 300, 50, 4000, M },
            { "high-rate length", 9000, 3000, 100, 8192 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // A flat 0.5 makes each output sample show the window's weight directly. The peak is
            // negative, so the builder has to find it by magnitude; a search for the largest
            // signed value would centre the window elsewhere.
            std::vector<float> samples ((size_t) c.length, 0.5f);
            samples[(size_t) c.peakAt] = -0.9f;
            loadFile (b, 0, 1, samples);
            b.buildSlotImpulse (0, false, on (c.delay, 0.5), "/x.wav", c.maxLength);

            const int frames = std::min (c.length, c.maxLength);
            // The kept part ends at the shifted file end or at the maximum length, whichever comes
            // first. Delay 4000 with 300 frames gives min (4300, 4096) = 4096 with the peak at
            // 4050; delay -25 with 100 frames gives 75 with the peak at 15. The window must close
            // on this end and not on the file's own.
            const int end = std::min (c.delay + frames, c.maxLength);
            const int k = c.peakAt + c.delay;
            const double* out = b.getSlotOutput (0, 0);
            for (int p = 0; p < IRQuad::capacity; ++p)
            {
                const int s = p - c.delay;
                // Guards the index into samples as well: s is negative before a positive delay,
                // and p < end keeps it below the number of frames.
                const bool inside = p < end && s >= 0;
                const double want = inside ? 0.5 * samples[(size_t) s] * centredHamming (p, k, end) : 0.0;
                ASSERT_NEAR (out[p], want, 1e-12) << "p " << p;
            }
            EXPECT_NEAR (out[k], 0.5 * -0.9f, 1e-12) << "weight 1 at the peak";
            // Sample 0.5, level 0.5 and the window's end weight 0.08 multiply to 0.02.
            EXPECT_NEAR (out[end - 1], 0.5 * 0.5 * 0.08, 1e-12) << "weight 0.08 at the end";
        }
    }

    TEST (IRQuadImpulseBuilder, PeakOnTheLastSampleKeepsFiniteUnitWeights)
    {
        IRQuadImpulseBuilder b;
        // In both files the peak is the last sample, so the window has no span after its centre.
        // The samples before the peak must then keep weight 1 as well, and nothing may become NaN
        // through a division by zero.
        for (auto samples : { std::vector<float> { 0.75f }, std::vector<float> { 0.1f, 0.2f, 0.9f } })
        {
            loadFile (b, 2, 1, samples);
            b.buildSlotImpulse (2, true, on (3, 1.0, false, 0.5), "/x.wav", M);
            for (size_t i = 0; i < samples.size(); ++i)
            {
                // The factor 0.5 is the centre pan, and the offset 3 is the slot's delay. A mono
                // file feeds both channels in stereo.
                EXPECT_DOUBLE_EQ (b.getSlotOutput (2, 0)[3 + i], 0.5 * samples[i]);
                EXPECT_DOUBLE_EQ (b.getSlotOutput (2, 1)[3 + i], 0.5 * samples[i]);
            }
        }
    }

    TEST (IRQuadImpulseBuilder, ChannelLayoutsAndLengthCaps)
    {
        // Samples far from the peak are compared through the fade's closed form.
        struct Case
        {
            const char* name;
            int channels, frames;
            bool stereo;
            double pan;
            int maxLength;
            // A mono file may fill the whole maxLength, while a file of two or four channels is
            // cut at half of it: 3000 frames become 2048 at 4096, and 5000 become 4096 at 8192.
            int expectedFrames;
        };
        const Case cases[] = {
            { "mono file, mono", 1, 5000, false, 0.5, 4096, 4096 },
            { "mono file, high rate", 1, 9000, false, 0.5, 8192, 8192 },
            { "mono file, stereo centre", 1, 300, true, 0.5, 4096, 300 },
            { "mono file, stereo pan 0", 1, 300, true, 0.0, 4096, 300 },
            { "pair, mono downmix", 2, 300, false, 0.5, 4096, 300 },
            { "pair, stereo", 2, 300, true, 0.3, 4096, 300 },
            { "pair capped at M / 2", 2, 3000, true, 0.5, 4096, 2048 },
            { "pair capped at M / 2, high rate", 2, 5000, false, 0.5, 8192, 4096 },
            { "four channels use the first two", 4, 300, true, 0.5, 4096, 300 },
            { "four channels capped", 4, 3000, false, 0.5, 4096, 2048 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            IRQuadImpulseBuilder b;
            std::vector<float> data ((size_t) (c.channels * c.frames));
            for (int f = 0; f < c.frames; ++f)
                for (int ch = 0; ch < c.channels; ++ch)
                    data[(size_t) (f * c.channels + ch)] = (float) ((ch + 1) * 0.1 + (f == 0 ? 0.5 : 0.0));
            loadFile (b, 1, c.channels, data);
            b.buildSlotImpulse (1, c.stereo, on (0, 1.0, false, c.pan), "/x.wav", c.maxLength);

            const int end = c.expectedFrames;
            for (int p = 0; p < IRQuad::capacity; ++p)
            {
                // Past the file's end the index falls back to 0 to stay inside data; the weight is
                // 0 there, so the value read does not matter.
                const double l = data[(size_t) (p < c.frames ? p * c.channels : 0)];
                // For a mono file the right sample is the left one again.
                const double r = data[(size_t) (p < c.frames ? p * c.channels + (c.channels > 1 ? 1 : 0) : 0)];
                const double w = p < end ? centredHamming (p, 0, end) : 0.0;
                // In stereo a pair keeps its sides and is only weighted: pan 0.3 gives 0.7 of the
                // left and 0.3 of the right. A mono build averages the pair instead, but takes a
                // mono file at full level.
                const double wantLeft = c.stereo ? (1.0 - c.pan) * l * w : (c.channels == 1 ? l : 0.5 * (l + r)) * w;
                // A mono build leaves the slot's second channel at zero; it is buildCombined that
                // puts the response into both outputs.
                const double wantRight = c.stereo ? c.pan * r * w : 0.0;
                ASSERT_NEAR (b.getSlotOutput (1, 0)[p], wantLeft, 1e-7) << p;
                ASSERT_NEAR (b.getSlotOutput (1, 1)[p], wantRight, 1e-7) << p;
            }
        }
    }

    // A response recorded at another rate plays at its own pitch and length: a
    // decaying 1 kHz tone in a 44.1, 96 or 192 kHz file still rings at 1 kHz for
    // as long at 48 kHz, at its level (it was taken sample for sample, 8.8 %
    // high or an octave low); the slot keeps the file's rate for the panel. The
    // converted response starts the converter's lead-in late.
    TEST (IRQuadImpulseBuilder, FilesAtOtherRatesAreConvertedToTheProcessingRate)
    {
        for (uint32_t fileRate : { 44100u, 48000u, 96000u, 192000u })
        {
            SCOPED_TRACE (fileRate);
            // The frame count follows the file's rate, 2205 at 44100 and 9600 at 192000, so each
            // file lasts equally long and should convert to the same length.
            const int frames = (int) (0.05 * fileRate); // 50 ms
            std::vector<float> tone ((size_t) frames);
            // The decay has a time constant of 10 ms, so the tone is down to about 0.7 % of its
            // level when the file ends after 50 ms.
            for (int i = 0; i < frames; ++i)
                tone[(size_t) i] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / fileRate)
                                            * std::exp (-i / (0.01 * fileRate)));
            IRQuadImpulseBuilder b;
            const auto bytes = floatFile (1, tone, fileRate);
            b.loadSlotFromMemory (0, bytes.data(), bytes.size(), 48000.0);
            const auto& slot = b.getSlot (0);
            EXPECT_EQ (slot.sampleRate, (int) fileRate);
            const int lead = BandLimitedResampler::leadIn (fileRate, 48000.0);
            EXPECT_LE (lead, 20);
            EXPECT_NEAR (slot.frames, 2400 + 2 * lead, 1); // 50 ms at 48 kHz and the kernel's reach

            // The tone's phase at 48 kHz, sample by sample, against 1 kHz (away
            // from the start, where the kernel meets the file's first sample).
            for (int i = 200; i < 2000; i += 37)
            {
                // Output sample i stands for the time i - lead samples after the file's start;
                // leaving the lead-in out would shift the phase.
                const double t = (i - lead) / 48000.0;
                const double expected = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t) * std::exp (-t / 0.01);
                // The stored samples are fileRate / 48000 times the tone, twice for a 96 kHz file.
                // That makes up for the smaller number of terms in a convolution sum after
                // conversion, and the factor is taken out again before comparing.
                ASSERT_NEAR (slot.left[(size_t) i] * 48000.0 / fileRate, expected, 2e-4) << i;
            }
        }
    }

    TEST (IRQuadImpulseBuilder, RefusedFileLeavesAnEmptySlotWithItsReason)
    {
        IRQuadImpulseBuilder b;
        // The slot is filled first, so the zero frames checked after the failed load prove that a
        // refusal clears the earlier response and does not keep it.
        loadFile (b, 3, 1, { 0.5f, 0.25f });
        EXPECT_EQ (b.getSlot (3).frames, 2);
        b.loadSlotFile (3, "/no/such/file.wav", 48000.0);
        EXPECT_EQ (b.getSlot (3).frames, 0);
        EXPECT_EQ (b.getSlotRefusal (3), WavFileReader::Refusal::cannotOpen);
        // A relative path is refused like a missing file.
        b.loadSlotFile (3, "relative/file.wav", 48000.0);
        EXPECT_EQ (b.getSlotRefusal (3), WavFileReader::Refusal::cannotOpen);
        // The remaining twelve bytes are zero, so the RIFF tag matches but the WAVE tag does not.
        const uint8_t junk[16] = { 'R', 'I', 'F', 'F' };
        b.loadSlotFromMemory (3, junk, sizeof (junk), 48000.0);
        EXPECT_EQ (b.getSlotRefusal (3), WavFileReader::Refusal::notRiffWave);
        // A slot that is switched on and names a file, but has no samples, must render silence.
        b.buildSlotImpulse (3, true, on (0), "/no/such/file.wav", M);
        for (int p = 0; p < IRQuad::capacity; ++p)
            ASSERT_EQ (b.getSlotOutput (3, 0)[p], 0.0);
        // The dry text is not treated as a path: loading it succeeds without a file and clears the
        // previous refusal.
        b.loadSlotFile (3, dry, 48000.0);
        EXPECT_EQ (b.getSlotRefusal (3), WavFileReader::Refusal::none);
    }

    TEST (IRQuadImpulseBuilder, DryDelayAtOrBeyondMWritesNothing)
    {
        IRQuadImpulseBuilder b;
        // With a length of 64, position 63 is the last that can hold the impulse and 64 the first
        // that cannot. The limit is the length passed in, not the buffer's capacity, which is
        // scanned in full.
        for (int d : { 64, 63 })
        {
            b.buildSlotImpulse (0, false, on (d), dry, 64);
            double sum = 0.0;
            for (int p = 0; p < IRQuad::capacity; ++p)
                sum += std::abs (b.getSlotOutput (0, 0)[p]);
            EXPECT_EQ (sum, d < 64 ? 1.0 : 0.0) << d;
        }
    }
}

// The WAV response reader against images written byte by byte: scaling of
// each width, interleaving, the chunk walk, big-endian files, and every
// refusal with its reason.

#include "Dsp/IrLoader/WavFileReader.h"
#include "Platform/PlatformPaths.h"
#include "support/WavBytes.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    using Refusal = WavFileReader::Refusal;

    // Format 1 is integer PCM and 3 is IEEE float. The channel count is signed so that cases can
    // store values such as -1, which the file holds as 0xFFFF. The sample bytes are left empty for
    // the caller, and fields such as blockAlign keep the Spec's defaults unless a case overrides
    // them.
    WavBytes::Spec spec (uint16_t format, int16_t channels, uint16_t bits, bool bigEndian = false)
    {
        WavBytes::Spec s;
        s.format = format;
        s.channels = channels;
        s.bits = bits;
        s.bigEndian = bigEndian;
        return s;
    }

    std::vector<uint8_t> text (const char* t) { return std::vector<uint8_t> (t, t + std::strlen (t)); }

    // The expected values are listed in file order, with the channels interleaved, as getSample
    // indexes them.
    struct ReadCase
    {
        const char* name;
        WavBytes::Spec spec;
        int channels;
        std::vector<double> expected;
    };

    std::vector<ReadCase> readCases()
    {
        std::vector<ReadCase> cases;
        // The layouts in this loop are built once per byte order and must give identical values,
        // so a swap that is missing or applied twice shows up in one of the two passes.
        for (bool be : { false, true })
        {
            auto s16 = spec (1, 1, 16, be);
            s16.sampleBytes = WavBytes::codes (s16, { -32768, 32767, 0, -1, 1 });
            // Negative codes are divided by 32768 and positive ones by 32767, so both extremes
            // reach exactly full scale. That is why -1 and 1 do not give mirrored values.
            cases.push_back ({ "16-bit extremes", s16, 1, { -1.0, 1.0, 0.0, -1.0 / 32768, 1.0 / 32767 } });

            auto s24 = spec (1, 1, 24, be);
            s24.sampleBytes = WavBytes::codes (s24, { -8388608, 8388607, -1, 1, 0 });
            // Code -1 is stored as three 0xFF bytes and must be sign-extended: it reads as -1 /
            // 8388608, where an unsigned reading would give 16777215.
            cases.push_back ({ "24-bit extremes", s24, 1, { -1.0, 1.0, -std::ldexp (1.0, -23), 1.0 / 8388607, 0.0 } });

            auto s32 = spec (1, 1, 32, be);
            // The LL suffixes keep the constants in 64 bits, as 2147483648 does not fit a 32-bit
            // int.
            s32.sampleBytes = WavBytes::codes (s32, { -2147483648LL, 2147483647LL, -1 });
            cases.push_back ({ "32-bit extremes", s32, 1, { -1.0, 1.0, -std::ldexp (1.0, -31) } });

            auto sf = spec (3, 1, 32, be);
            // Float samples pass through unscaled, and -1.5 shows that values beyond full scale
            // are not clipped.
            sf.sampleBytes = WavBytes::floats (sf, { 0.5f, -0.25f, 1.0f, -1.5f });
            cases.push_back ({ "float", sf, 1, { 0.5, -0.25, 1.0, -1.5 } });

            auto st = spec (1, 2, 16, be);
            st.sampleBytes = WavBytes::codes (st, { 32767, -32768, 0, 16384 });
            cases.push_back ({ "stereo interleaved", st, 2, { 1.0, -1.0, 0.0, 16384.0 / 32767 } });
        }

        auto partial = spec (1, 2, 16);
        // Ten bytes in frames of four make two whole frames; the fifth code is left out, so a
        // stereo reader never ends on a lone left sample.
        partial.sampleBytes = WavBytes::codes (partial, { 1, 2, 3, 4, 5 }); // two frames and half of one
        cases.push_back ({ "partial last frame dropped", partial, 2, { 1.0 / 32767, 2.0 / 32767, 3.0 / 32767, 4.0 / 32767 } });

        auto padded = spec (1, 1, 16);
        // The chunk's size field says 3, but the next chunk starts 4 bytes on. A walk that ignored
        // the pad byte would look for the next tag one byte too early.
        padded.before.push_back ({ "junk", { 1, 2, 3 } }); // odd: a pad byte follows
        padded.sampleBytes = WavBytes::codes (padded, { -32768, 32767 });
        cases.push_back ({ "odd chunk and its pad byte", padded, 1, { -1.0, 1.0 } });

        auto list = spec (1, 1, 16);
        // A comment that holds the tags' bytes: taken as text, not as chunks.
        list.before.push_back ({ "LIST", text ("INFOICMT\x10\0\0\0metadata fmt  x") });
        list.sampleBytes = WavBytes::codes (list, { 32767, -32768 });
        cases.push_back ({ "LIST chunk holding the tags", list, 1, { 1.0, -1.0 } });

        auto huge = spec (1, 1, 16);
        // The sample count has to come from the bytes really present, 6 / 2 = 3; trusting the
        // header would read far past the image.
        huge.claimedDataSize = 0xFFFFFFF0LL; // 4 GB claimed, 3 samples held
        huge.sampleBytes = WavBytes::codes (huge, { 32767, 0, -32768 });
        cases.push_back ({ "claimed size capped by the file", huge, 1, { 1.0, 0.0, -1.0 } });

        // The float path needs 32 bits as well as the tag, so these codes get the 16-bit integer
        // scaling.
        auto floatTag16 = spec (3, 1, 16);
        floatTag16.sampleBytes = WavBytes::codes (floatTag16, { -32768, 32767 });
        cases.push_back ({ "float tag at 16 bits reads as integers", floatTag16, 1, { -1.0, 1.0 } });

        auto padFrames = spec (1, 1, 24);
        padFrames.blockAlign = 4; // 24-bit samples in 4-byte frames: the align counts frames only
        // Four 3-byte codes are 12 bytes, and 12 / 4 gives three frames. The samples are still
        // read 3 bytes apart, hence 1, 2, 3 with the fourth dropped; stepping by 4 bytes would
        // start the second sample in the middle of a code.
        padFrames.sampleBytes = WavBytes::codes (padFrames, { 1, 2, 3, 4 });
        cases.push_back ({ "wide block align counts frames", padFrames, 1, { 1.0 / 8388607, 2.0 / 8388607, 3.0 / 8388607 } });
        return cases;
    }

    TEST (WavFileReader, ReadsEachWidthLayoutAndChunkList)
    {
        int index = 0;
        for (const auto& c : readCases())
        {
            // The names repeat for the two byte orders, so the index and the order are needed to
            // tell which case failed.
            SCOPED_TRACE (std::string (c.name) + " (case " + std::to_string (index++) + ", big-endian " + (c.spec.bigEndian ? "yes" : "no") + ")");
            const auto bytes = WavBytes::image (c.spec);
            WavFileReader r;
            ASSERT_TRUE (r.openFromMemory (bytes.data(), bytes.size())) << WavFileReader::describe (r.getRefusal());
            EXPECT_EQ (r.getNumChannels(), c.channels);
            EXPECT_EQ (r.getSampleRate(), 48000);
            // The count covers samples over the channels together, not frames: two stereo frames
            // count as 4.
            ASSERT_EQ (r.getNumSamples(), (int) c.expected.size());
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ (r.getSample ((int) i), c.expected[i]) << "sample " << i;
            // Indices just outside either end read as silence instead of touching memory.
            EXPECT_EQ (r.getSample (-1), 0.0);
            EXPECT_EQ (r.getSample (r.getNumSamples()), 0.0);
        }
    }

    // A stored rate the loader can convert from is kept as it is; any other
    // is refused with the range in its reason, as the other header faults are.
    TEST (WavFileReader, KeepsARateInTheConvertibleRangeAndRefusesAnyOther)
    {
        // Both limits are included: 1000 and 768000 are kept, 999 and 768001 refused. The last two
        // rates exceed the range of a signed 32-bit int, where 2147483648 would turn negative and
        // 4294967295 would become -1, so they also check that the range test is not misled by the
        // conversion.
        const struct
        {
            uint32_t rate;
            bool kept;
        } cases[] = {
            { 8000u, true },
            { 22050u, true },
            { 44100u, true },
            { 192000u, true },
            { 384000u, true },
            { 1000u, true },
            { 768000u, true },
            { 999u, false },
            { 768001u, false },
            { 0u, false },
            { 1u, false },
            { 2147483648u, false },
            { 4294967295u, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.rate);
            auto s = spec (1, 1, 16);
            s.sampleRate = c.rate;
            s.sampleBytes = WavBytes::codes (s, { 1 });
            const auto bytes = WavBytes::image (s);
            WavFileReader r;
            EXPECT_EQ (r.openFromMemory (bytes.data(), bytes.size()), c.kept);
            // A refused file leaves rate and sample count at 0, so no part of the rejected header
            // stays visible.
            EXPECT_EQ (r.getSampleRate(), c.kept ? (int) c.rate : 0);
            EXPECT_EQ (r.getNumSamples(), c.kept ? 1 : 0);
            EXPECT_EQ (r.getRefusal(), c.kept ? Refusal::none : Refusal::badSampleRate);
        }
        // The message has to name the file in quotes and give both limits, so that the user can
        // tell which rates are accepted.
        const auto text = WavFileReader::describe (Refusal::badSampleRate, "room.wav");
        EXPECT_TRUE (text.contains ("\"room.wav\"")) << text;
        EXPECT_TRUE (text.contains ("1000") && text.contains ("768000")) << text;
    }

    // The chunks are found where they are: a data chunk before the format chunk
    // reads as the same samples.
    TEST (WavFileReader, DataBeforeTheFormatChunkReadsTheSame)
    {
        auto s = spec (1, 1, 16);
        s.sampleBytes = WavBytes::codes (s, { 1, -2, 3 });
        const auto plain = WavBytes::image (s);
        // The plain image is 12 bytes of RIFF header, a 24-byte format chunk (8 of header, 16 of
        // content) and the data chunk from offset 36. The two chunks trade places while the total
        // length, and with it the RIFF size, stays the same.
        std::vector<uint8_t> swapped (plain.begin(), plain.begin() + 12);
        swapped.insert (swapped.end(), plain.begin() + 36, plain.end());
        swapped.insert (swapped.end(), plain.begin() + 12, plain.begin() + 36);
        WavFileReader a, b;
        ASSERT_TRUE (a.openFromMemory (plain.data(), plain.size()));
        ASSERT_TRUE (b.openFromMemory (swapped.data(), swapped.size())) << WavFileReader::describe (b.getRefusal());
        ASSERT_EQ (b.getNumSamples(), 3);
        // Comparing with the plain reader ties this test to chunk order alone; the scaling is
        // covered by the width cases.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (b.getSample (i), a.getSample (i));
    }

    TEST (WavFileReader, RefusesWithAReasonAndStaysEmpty)
    {
        struct Case
        {
            const char* name;
            std::vector<uint8_t> bytes;
            Refusal reason;
        };
        std::vector<Case> cases;
        // The spec is taken by value, so filling in samples here does not alter the caller's copy.
        // Bytes already set are kept, which lets a case supply a short or non-finite payload;
        // otherwise the given codes are encoded at the spec's width, so that the header fault is
        // the only thing wrong with the image.
        auto add = [&] (const char* name, WavBytes::Spec s, Refusal reason, std::vector<int64_t> values = { 1, 2, 3, 4 }) {
            if (s.sampleBytes.empty() && s.bits >= 8 && s.bits <= 64)
                s.sampleBytes = WavBytes::codes (s, values);
            cases.push_back ({ name, WavBytes::image (s), reason });
        };
        add ("8-bit", spec (1, 1, 8), Refusal::unsupportedBits);
        add ("64-bit float", spec (3, 1, 64), Refusal::unsupportedBits);
        // These tags are refused even at 16 bits, a width that is accepted with tag 1, so the
        // reason must be the format and not the width.
        add ("extensible", spec (0xFFFE, 2, 16), Refusal::unsupportedFormat);
        add ("A-law", spec (6, 1, 16), Refusal::unsupportedFormat);
        add ("zero channels", spec (1, 0, 16), Refusal::badChannelCount);
        add ("negative channels", spec (1, -2, 16), Refusal::badChannelCount);
        add ("65535 channels", spec (1, -1, 16), Refusal::badChannelCount); // stored as 0xFFFF
        add ("65 channels", spec (1, 65, 16), Refusal::badChannelCount);
        auto align0 = spec (1, 1, 16);
        // The frame count comes from dividing the data size by the block align, so zero has to be
        // refused before that division.
        align0.blockAlign = 0;
        add ("zero block align", align0, Refusal::badBlockAlign);
        auto alignShort = spec (1, 4, 16);
        alignShort.blockAlign = 2; // one sample per frame of four would read past the data
        add ("block align below a frame", alignShort, Refusal::badBlockAlign);
        auto noData = spec (1, 1, 16);
        // The data chunk exists but holds half a 16-bit sample, so the reason is noSamples and not
        // noDataChunk.
        noData.sampleBytes = { 0x01 }; // less than one frame
        add ("less than a frame", noData, Refusal::noSamples);
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
        {
            auto s = spec (3, 1, 32);
            // A valid 0.5 comes first, so the check has to look past the first sample; a single
            // bad value refuses the whole file.
            s.sampleBytes = WavBytes::floats (s, { 0.5f, bad });
            add ("non-finite float", s, Refusal::nonFiniteSamples);
            s.bigEndian = true;
            // The bytes are encoded again after the order changes, because add() keeps a payload
            // that is already there. Here the value is recognisable as non-finite only after
            // swapping.
            s.sampleBytes = WavBytes::floats (s, { 0.5f, bad });
            add ("non-finite float, big-endian", s, Refusal::nonFiniteSamples);
        }
        // These values are finite, since 3.0e38 is still below the largest float, so only a
        // separate bound on magnitude catches them. The negative one shows that the bound applies
        // to both signs.
        for (float loud : { 3.0e38f, -16.0001f, 1.0e5f })
        {
            auto s = spec (3, 1, 32);
            s.sampleBytes = WavBytes::floats (s, { 0.5f, loud });
            add ("float beyond the samples a response may hold", s, Refusal::samplesOutOfRange);
        }

        // A valid image of 48 bytes from which the damaged ones are cut or patched: RIFF tag at 0,
        // WAVE tag at 8, format chunk from 12 to 36, then the data chunk.
        auto good = WavBytes::image ([] {
            auto s = spec (1, 1, 16);
            s.sampleBytes = WavBytes::codes (s, { 1, 2 });
            return s;
        }());
        auto notRiff = good;
        std::memcpy (notRiff.data(), "RIFS", 4);
        cases.push_back ({ "not RIFF", notRiff, Refusal::notRiffWave });
        auto notWave = good;
        std::memcpy (notWave.data() + 8, "AVI ", 4);
        cases.push_back ({ "not WAVE", notWave, Refusal::notRiffWave });
        // Ten bytes end inside the WAVE tag, so the header check must test the length before it
        // compares tags.
        cases.push_back ({ "header cut short", std::vector<uint8_t> (good.begin(), good.begin() + 10), Refusal::notRiffWave });
        // Thirty bytes leave 18 of the format chunk's 24, so its tag is found but its fields are
        // incomplete; that counts as no format chunk.
        cases.push_back ({ "format chunk cut short", std::vector<uint8_t> (good.begin(), good.begin() + 30), Refusal::noFormatChunk });
        cases.push_back ({ "no data chunk", std::vector<uint8_t> (good.begin(), good.begin() + 36), Refusal::noDataChunk });
        auto dataTagOnly = good;
        // An unknown tag is stepped over like other foreign chunks, so the walk reaches the end
        // without finding any data.
        std::memcpy (dataTagOnly.data() + 36, "dat ", 4);
        cases.push_back ({ "data tag misspelt", dataTagOnly, Refusal::noDataChunk });

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            WavFileReader r;
            EXPECT_FALSE (r.openFromMemory (c.bytes.data(), c.bytes.size()));
            EXPECT_EQ (r.getRefusal(), c.reason) << WavFileReader::describe (r.getRefusal());
            EXPECT_STRNE (WavFileReader::describe (r.getRefusal()), "");
            EXPECT_FALSE (r.isLoaded());
            EXPECT_EQ (r.getNumSamples(), 0);
            // An empty reader reports one channel and not zero, while rate and sample count are 0
            // and the sample pointer is null.
            EXPECT_EQ (r.getNumChannels(), 1);
            EXPECT_EQ (r.getSampleRate(), 0);
            EXPECT_EQ (r.getSamples(), nullptr);
            EXPECT_EQ (r.getSample (0), 0.0);
        }
    }

    TEST (WavFileReader, RefusedOpenAfterALoadEmptiesTheReader)
    {
        auto s = spec (1, 1, 16);
        s.sampleBytes = WavBytes::codes (s, { 1, 2 });
        const auto good = WavBytes::image (s);
        WavFileReader r;
        ASSERT_TRUE (r.openFromMemory (good.data(), good.size()));
        // Release empties the reader but leaves it usable: the same object opens the image again,
        // so that the refused open below meets a loaded reader.
        r.release();
        EXPECT_EQ (r.getNumSamples(), 0);
        ASSERT_TRUE (r.openFromMemory (good.data(), good.size()));
        // Eight bytes are shorter than the 12-byte RIFF and WAVE header. The failed open must not
        // leave the earlier samples readable.
        const uint8_t junk[] = { 'R', 'I', 'F', 'F', 0, 0, 0, 0 };
        EXPECT_FALSE (r.openFromMemory (junk, sizeof (junk)));
        EXPECT_EQ (r.getNumSamples(), 0);
        EXPECT_EQ (r.getSample (0), 0.0);
    }

    TEST (WavFileReader, OpensRegularFilesOnlyAndNeverBlocks)
    {
        const auto folder = Platform::commonApplicationDataDirectory().getChildFile ("wav-reader");
        folder.createDirectory();

        auto s = spec (1, 2, 24);
        s.sampleBytes = WavBytes::codes (s, { -8388608, 8388607 });
        const auto wav = folder.getChildFile ("ok.wav");
        WavBytes::write (wav, s);
        {
            WavFileReader r;
            ASSERT_TRUE (r.open (wav));
            EXPECT_EQ (r.getSample (0), -1.0);
            EXPECT_EQ (r.getSample (1), 1.0);
        }

        const auto fifo = folder.getChildFile ("pipe.wav");
        // A pipe left by an interrupted run would make mkfifo fail because the name exists.
        // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the
        // test.
        fifo.deleteFile();
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

        const auto big = folder.getChildFile ("big.wav");
        {
            // Sparse: 65 MB claimed by the file system, nothing written.
            big.deleteFile();
            // The stream only creates the file; the inner scope closes it before truncate, which
            // needs an existing path, stretches it.
            juce::FileOutputStream out (big);
            ASSERT_TRUE (out.openedOk());
        }
        // One byte above the cap is the smallest size that must be refused.
        ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), WavFileReader::maxFileBytes + 1), 0);

        struct Case
        {
            const char* name;
            juce::File file;
            Refusal reason;
        };
        // A folder can be opened read-only on POSIX and /dev/zero never reaches an end, so a
        // successful open alone is not enough: the reader has to check that it holds a regular
        // file. Only the oversized file gets tooLarge.
        const Case cases[] = {
            { "missing", folder.getChildFile ("missing.wav"), Refusal::cannotOpen },
            { "folder", folder, Refusal::cannotOpen },
            { "FIFO", fifo, Refusal::cannotOpen },
            { "device", juce::File ("/dev/zero"), Refusal::cannotOpen },
            { "no path", juce::File(), Refusal::cannotOpen },
            { "above the size cap", big, Refusal::tooLarge },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            WavFileReader r;
            EXPECT_FALSE (r.open (c.file));
            EXPECT_EQ (r.getRefusal(), c.reason);
        }
        fifo.deleteFile();
        big.deleteFile();
    }

    TEST (WavFileReader, ByteSwaps)
    {
        EXPECT_EQ (WavFileReader::swapBytes16 (0x1234), 0x3412);
        EXPECT_EQ (WavFileReader::swapBytes16 (WavFileReader::swapBytes16 (0x1234)), 0x1234);
        EXPECT_EQ (WavFileReader::swapBytes16 (0x0100), 1);
        // The swapped pattern 0xFEFF has its top bit set, so as a signed 16-bit value it is 65279
        // - 65536 = -257.
        EXPECT_EQ (WavFileReader::swapBytes16 ((int16_t) 0xFFFE), -257);
        EXPECT_EQ (WavFileReader::swapBytes32 (0x01020304), 0x04030201);
        EXPECT_EQ (WavFileReader::swapBytes32 (-1), -1);
        // These are the bytes of 1.0f in little-endian order. The result is compared byte by byte
        // through memcpy, because the swapped pattern is no longer a meaningful number and what
        // counts is that no bit changes on the way.
        const uint8_t one[4] = { 0x00, 0x00, 0x80, 0x3F };
        float f;
        std::memcpy (&f, one, 4);
        const float swapped = WavFileReader::swapBytesFloat (f);
        uint8_t out[4];
        std::memcpy (out, &swapped, 4);
        EXPECT_EQ (out[0], 0x3F);
        EXPECT_EQ (out[1], 0x80);
        EXPECT_EQ (out[2], 0x00);
        EXPECT_EQ (out[3], 0x00);
    }
}

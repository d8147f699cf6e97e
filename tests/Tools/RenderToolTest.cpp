// The render tool driven as its command line would be: malformed arguments
// are refused with a message, hostile WAV headers (over-claimed data, a
// metadata chunk claiming gigabytes, a truncated file, an 8-bit count past
// the int range) read at most what the file holds or are refused, NaN input
// is scrubbed as on the processor's audio road, and the stored hostile patch
// documents render without fault.

#include <gtest/gtest.h>
#include "support/Fixtures.h"
#include "Gui/Panels/ContainerPresets.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/FloorController.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "RenderTool.h"
#include "support/FileNamespace.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    //==========================================================================
    // WAV bytes written by hand, so headers can lie.

    struct WavSpec
    {
        // The specs below fill these fields by position, so their order matters: { 1, 16, 1,
        // 48000, -1, 0xfffffff0u } is one channel, 16 bits, PCM, 48000 Hz, the true data size and
        // a bext claim of 4294967280 bytes. A new field goes at the end, with a default.
        int channels = 1;
        int bits = 16;
        int format = 1; // 1 PCM, 3 float
        std::uint32_t rate = 48000;
        // 64 bits wide and signed, so that -1 can mark "no claim" beside claims such as
        // 0xfffffff0, which an int could not hold.
        std::int64_t dataClaim = -1;     // -1: the bytes present
        // Unsigned with 0 as the mark for no chunk, so a bext chunk claiming zero bytes cannot be
        // written with this field.
        std::uint32_t metadataClaim = 0; // >0: a 'bext' chunk before the data claiming this much
    };

    // The cast keeps the bit pattern, so 0xffffffff goes out as four 0xff bytes. writeInt is
    // little-endian, as RIFF wants.
    void put32 (juce::MemoryOutputStream& out, std::uint32_t v) { out.writeInt ((int) v); }

    // Without a bext chunk the layout is fixed: 12 bytes of RIFF header, a fmt chunk of 8 + 16
    // bytes, and an 8-byte data header, so the data chunk starts at byte 36 and the samples at
    // byte 44. The tests that cut or reorder a file count on these offsets. A bext chunk moves the
    // data on by 24 bytes.
    juce::MemoryBlock wavBytes (const WavSpec& spec, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("RIFF", 4);
        put32 (out, 0xffffffffu); // a lying RIFF size too; the chunks decide
        out.write ("WAVEfmt ", 8);
        // The plain 16-byte form of the fmt chunk, used for float as well: the six fields that
        // follow take 2 + 2 + 4 + 4 + 2 + 2 bytes and must add up to this number.
        put32 (out, 16);
        out.writeShort ((short) spec.format);
        // The cast to short keeps the low 16 bits, so 65535 channels are stored as 0xffff.
        out.writeShort ((short) spec.channels);
        put32 (out, spec.rate);
        // Bytes per second, such as 48000 * (2 * 32 / 8) = 384000 for stereo float. The product is
        // unsigned, so for 65535 channels it wraps instead of overflowing an int.
        put32 (out, spec.rate * (std::uint32_t) (spec.channels * spec.bits / 8));
        // Bytes per frame. The integer division rounds down, so 12-bit mono is written as 1 byte,
        // and the value for 65535 channels is cut to 16 bits.
        out.writeShort ((short) (spec.channels * spec.bits / 8));
        out.writeShort ((short) spec.bits);
        // Placed before the data chunk, so a reader going through the file in order meets the
        // claim before it finds any samples.
        if (spec.metadataClaim > 0)
        {
            out.write ("bext", 4);
            put32 (out, spec.metadataClaim);
            // Sixteen bytes follow whatever the claim says, so a claim near 4 GB reaches far past
            // the end of the file.
            out.writeRepeatedByte (0, 16);
        }
        out.write ("data", 4);
        // The test is for 0 or more, so a claim of 0 is written as 0 and not replaced by the real
        // size. The claim changes the header alone: the bytes after it are those passed in.
        put32 (out, spec.dataClaim >= 0 ? (std::uint32_t) spec.dataClaim : (std::uint32_t) data.getSize());
        out.write (data.getData(), data.getSize());
        return block;
    }

    // The floats are copied in the byte order of the host, which matches the WAV layout on a
    // little-endian machine.
    juce::MemoryBlock floats (const std::vector<float>& v)
    {
        return juce::MemoryBlock (v.data(), v.size() * sizeof (float));
    }

    // The count is in bytes, not samples: 200 bytes are 100 frames of 16-bit mono but 200 frames
    // of 8-bit mono. In 8-bit WAV data, which is unsigned, a zero byte is the lowest level and not
    // silence, so these blocks suit tests of lengths and headers.
    juce::MemoryBlock zeros (size_t n)
    {
        juce::MemoryBlock b (n, true);
        return b;
    }

    // Gives a test a folder of its own. Inputs are put there by write, and the folder is handed to
    // RenderTool::run as its base, so the relative name "out.wav" lands there and readOutput can
    // pick it up. Several runs in one test share that name, so an output has to be read before the
    // next run replaces it.
    class RenderToolFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A random name: ctest runs the tests of this fixture as separate
            // programs at once, and a name only checked for existence could be
            // taken by two of them (and deleted under one by the other).
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("fdek-render-test-"
                                        + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test
            // goes on without its folder.
            ASSERT_TRUE (folder.createDirectory());
        }
        // By default JUCE does not follow symbolic links here, so a link made by a test is removed
        // and what it points to stays.
        void TearDown() override { folder.deleteRecursively(); }

        // Writes over a file of the same name, which the loops below use to give successive cases
        // the same path. EXPECT is used because a function that returns a value cannot use ASSERT;
        // after a failed write the file is still returned and the test goes on.
        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto f = folder.getChildFile (name);
            EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
            return f;
        }

        // The output of a run, every sample checked finite.
        std::vector<float> readOutput (const juce::File& f, int& channels)
        {
            // The channels are returned one after another, not interleaved: with two channels of
            // 2400 frames, the second starts at index 2400. The samples come back as they were
            // read, and the tests that need them finite check that themselves.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
            if (reader == nullptr)
                return {};
            // Set only once a reader exists. For a file that is missing or not a WAV the result is
            // empty and channels keeps the caller's value, 0 in these tests.
            channels = (int) reader->numChannels;
            juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            std::vector<float> all;
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                all.insert (all.end(), b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples());
            return all;
        }

        juce::File folder;
    };

    //==============================================================================
    TEST (RenderToolArguments, MalformedFormsAreRefusedWithAClearMessage)
    {
        struct Case
        {
            std::vector<const char*> args;
            // A fragment that singles out the rule that refused the arguments, so a case cannot
            // pass because some other check turned it down first.
            const char* messageContains;
        };
        // Shape and value are told apart by the fragment. For --set, "Level=0.5" lacks the @ part
        // and gets the message about the form, while "Level=0.5@-1" has the form and is refused
        // for its time. For --move, "Level=0-1@1-2" has no colon and fails on the form, while
        // "Level=0:1@2-1" is well formed and fails because it ends before it starts.
        const Case cases[] = {
            { { "in.wav", "out.wav", "--module", "abc" }, "--module abc" },
            { { "in.wav", "out.wav", "--module", "" }, "whole number" },
            { { "in.wav", "out.wav", "--module", "-3" }, "whole number" },
            { { "in.wav", "out.wav", "--module", "100x" }, "whole number" },
            { { "in.wav", "out.wav", "--module", "100", "--param", "Gain" }, "expected <Name>=<value>" },
            { { "in.wav", "out.wav", "--module", "100", "--param", "=0.5" }, "expected <Name>=<value>" },
            { { "in.wav", "out.wav", "--module", "100", "--param", "Gain=abc" }, "number from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "100", "--param", "Gain=" }, "number from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "100", "--param", "Gain=1.5" }, "number from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "100", "--param", "Gain=nan" }, "number from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "100", "--param" }, "--param needs a value" },
            { { "in.wav", "out.wav", "--module", "100", "--block", "0" }, "--block 0" },
            { { "in.wav", "out.wav", "--module", "100", "--block", "1e3" }, "--block 1e3" },
            { { "in.wav", "out.wav", "--module", "100", "--loud", "1" }, "unknown argument --loud" },
            { { "in.wav", "out.wav" }, "either --module or --patch" },
            { { "in.wav", "out.wav", "--module", "100", "--patch", "p.hfdkp" }, "either --module or --patch" },
            { { "in.wav", "out.wav", "--patch", "p.hfdkp", "--param", "Gain=0.5" }, "--module only" },
            { { "in.wav", "out.wav", "--patch", "p.hfdkp", "--text", "CabTypeA=DI Box" }, "--module only" },
            { { "in.wav", "out.wav", "--module", "200", "--text", "CabTypeA" }, "expected <Name>=<text>" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level" }, "expected <Name>=<value>@<seconds>" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level=0.5" }, "expected <Name>=<value>@<seconds>" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "=0.5@1" }, "expected <Name>=<value>@<seconds>" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level=1.5@1" }, "number from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level=@1" }, "number from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level=0.5@-1" }, "seconds, 0 or more" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level=0.5@soon" }, "seconds, 0 or more" },
            { { "in.wav", "out.wav", "--module", "2100", "--set", "Level=0.5@inf" }, "seconds, 0 or more" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=0:1@1" }, "expected <Name>=<from>:<to>@<start>-<end>" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=0-1@1-2" }, "expected <Name>=<from>:<to>@<start>-<end>" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=0:1" }, "expected <Name>=<from>:<to>@<start>-<end>" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=0:2@1-2" }, "numbers from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=:1@1-2" }, "numbers from 0 to 1" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=0:1@2-1" }, "the end not before the start" },
            { { "in.wav", "out.wav", "--module", "2100", "--move", "Level=0:1@1-x" }, "the end not before the start" },
            { { "in.wav", "out.wav", "--module", "2100", "--move" }, "--move needs a value" },
            { { "in.wav", "out.wav", "--patch", "p.hfdkp", "--set", "Level=0@1" }, "--module only" },
            { { "in.wav", "out.wav", "--patch", "p.hfdkp", "--move", "Level=0:1@1-2" }, "--module only" },
            { { "--module", "100" }, "input and an output" },
            { {}, "input and an output" },
        };

        for (const auto& c : cases)
        {
            juce::StringArray args;
            for (auto* a : c.args)
                args.add (a);
            SCOPED_TRACE (args.joinIntoString (" ").toStdString());

            // Declared inside the loop, so a message left by one case cannot satisfy the check of
            // the next.
            RenderTool::Options options;
            juce::String error;
            EXPECT_FALSE (RenderTool::parseArguments (args, juce::File ("/tmp"), options, error));
            EXPECT_TRUE (error.contains (c.messageContains)) << error;

            // The same arguments again through the whole tool, to see that a refusal by the parser
            // becomes the exit code for wrong usage.
            const auto outcome = RenderTool::run (args, juce::File ("/tmp"));
            EXPECT_EQ (outcome.exitCode, RenderTool::usageExit);
        }
    }

    TEST (RenderToolArguments, WellFormedArgumentsAreTaken)
    {
        RenderTool::Options options;
        juce::String error;
        // "a/in.wav" must be joined to the base folder, and the spaces in "Channel = 1" must be
        // dropped from both name and value. The test creates no files, so parsing has to succeed
        // without an input being there.
        ASSERT_TRUE (RenderTool::parseArguments ({ "a/in.wav", "out.wav", "--module", "100", "--param", "Gain=0.25",
                                                   "--param", "Channel = 1", "--block", "64" },
                                                 juce::File ("/work"), options, error))
            << error;
        EXPECT_EQ (options.input.getFullPathName(), "/work/a/in.wav");
        EXPECT_EQ (options.moduleId, 100);
        EXPECT_EQ (options.blockSize, 64);
        // ASSERT and not EXPECT, because the lines below index the vector and would read past its
        // end if an entry were missing.
        ASSERT_EQ (options.parameters.size(), 2u);
        EXPECT_EQ (options.parameters[0].first, "Gain");
        EXPECT_FLOAT_EQ (options.parameters[0].second, 0.25f);
        EXPECT_EQ (options.parameters[1].first, "Channel");
        EXPECT_FLOAT_EQ (options.parameters[1].second, 1.0f);
    }

    TEST (RenderToolArguments, KnobMovesAreTakenInTheOrderGiven)
    {
        RenderTool::Options options;
        juce::String error;
        // The --set and --move options go into one list in the order given. "1e-1-3e0" checks that
        // a minus inside an exponent is not taken for the dash between the times: it means 0.1 to
        // 3.0 seconds.
        ASSERT_TRUE (RenderTool::parseArguments ({ "in.wav", "out.wav", "--module", "2100", "--set", "Level=0.25@1.5",
                                                   "--move", "Level=0:1@0.5-2.5", "--move", "PhaseOn = 1:0.5@1e-1-3e0" },
                                                 juce::File ("/work"), options, error))
            << error;
        struct Expected
        {
            const char* name;
            float from, to;
            double start, end;
        };
        const Expected expected[] = { { "Level", 0.25f, 0.25f, 1.5, 1.5 },
                                      { "Level", 0.0f, 1.0f, 0.5, 2.5 },
                                      { "PhaseOn", 1.0f, 0.5f, 0.1, 3.0 } };
        ASSERT_EQ (options.moves.size(), std::size (expected));
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            SCOPED_TRACE (i);
            const auto& m = options.moves[i];
            EXPECT_EQ (m.name, expected[i].name);
            EXPECT_FLOAT_EQ (m.from, expected[i].from);
            EXPECT_FLOAT_EQ (m.to, expected[i].to);
            EXPECT_DOUBLE_EQ (m.start, expected[i].start);
            EXPECT_DOUBLE_EQ (m.end, expected[i].end);
        }
        // Linear between the times, the end value from the end on.
        const auto& move = options.moves[1];
        EXPECT_FLOAT_EQ (move.valueAt (0.5), 0.0f);
        // The move runs from 0 at 0.5 s to 1 at 2.5 s, so at 1.0 s it is (1.0 - 0.5) / (2.5 - 0.5)
        // = 0.25 of the way.
        EXPECT_FLOAT_EQ (move.valueAt (1.0), 0.25f);
        EXPECT_FLOAT_EQ (move.valueAt (2.5), 1.0f);
        EXPECT_FLOAT_EQ (move.valueAt (9.0), 1.0f);
        // Start and end are equal here, so plain interpolation would divide zero by zero. The
        // value at that very time must already be the one set.
        EXPECT_FLOAT_EQ (options.moves[0].valueAt (1.5), 0.25f);
    }

    TEST (RenderToolArguments, HelpNamesEveryOptionAndExitsCleanly)
    {
        // The second form names neither a module nor a patch, which without -h is refused as wrong
        // usage. Help has to win over that check.
        for (const juce::StringArray args : { juce::StringArray { "--help" }, juce::StringArray { "in.wav", "out.wav", "-h" } })
        {
            const auto outcome = RenderTool::run (args, juce::File ("/tmp"));
            EXPECT_EQ (outcome.exitCode, 0);
            // The list is written by hand, so a new option is covered by this test once it is
            // added here.
            for (const char* option : { "--module", "--param", "--text", "--set", "--move", "--patch", "--block", ".hfdkcntr" })
                EXPECT_TRUE (outcome.message.contains (option)) << option;
        }
    }

    //==============================================================================
    TEST_F (RenderToolFiles, HostileWavHeadersReadWhatTheFileHoldsOrAreRefused)
    {
        struct Case
        {
            const char* name;
            WavSpec spec;
            juce::MemoryBlock data;
            int expectedLength;          // -1: refused
            const char* messageContains; // the error, or a warning when read
        };
        // The lengths follow from the bytes present. 19000 bytes of 16-bit mono are 9500 frames,
        // while the claim of 100000000 bytes would be 50000000. 800 bytes of 32-bit stereo are 100
        // frames at 8 bytes each. For 8-bit mono one byte is one frame, so a claim of 0xfffffff0
        // is 4294967280 frames, more than an int can count. An over-claimed data size is read with
        // a warning, while an over-claimed bext chunk is refused.
        const Case cases[] = {
            { "plain", { 2, 16 }, zeros (400), 100, "" },
            { "data over-claimed (100 MB, 19 KB present)", { 1, 16, 1, 48000, 100000000 }, zeros (19000), 9500, "the header claims 50000000 sample frames but the file holds 9500" },
            { "data claims about 4 GB", { 2, 32, 3, 48000, 0xfffffff0u }, zeros (800), 100, "holds 100" },
            { "8-bit count past the int range", { 1, 8, 1, 48000, 0xfffffff0u }, zeros (300), 300, "holds 300" },
            { "metadata chunk claims about 4 GB", { 1, 16, 1, 48000, -1, 0xfffffff0u }, zeros (200), -1, "'bext' chunk claims 4294967280 bytes" },
            { "absurd sample rate", { 1, 16, 1, 1 }, zeros (200), -1, "sample rate" },
            { "unsupported bits", { 1, 12, 1 }, zeros (200), -1, "unsupported sample format" },
            { "65535 channels", { 65535, 16, 1 }, zeros (200), -1, "(65535 channels, 16 bits)" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto file = write ("case.wav", wavBytes (c.spec, c.data));
            // New for each case, so warnings from an earlier file cannot be counted for this one.
            RenderTool::InputAudio input;
            juce::String error;
            const bool read = RenderTool::readWav (file, input, error);
            if (c.expectedLength < 0)
            {
                EXPECT_FALSE (read);
                EXPECT_TRUE (error.contains (c.messageContains)) << error;
            }
            else
            {
                // Stops the test on a refusal, since the length and channels below mean something
                // only after a successful read.
                ASSERT_TRUE (read) << error;
                EXPECT_EQ (input.length, c.expectedLength);
                EXPECT_EQ (input.channels, c.spec.channels);
                // A case without text expects no warnings, not just any warning: an honest header
                // must be read without remark.
                if (*c.messageContains != 0)
                    EXPECT_TRUE (input.warnings.joinIntoString ("\n").contains (c.messageContains))
                        << input.warnings.joinIntoString ("\n");
                else
                    EXPECT_TRUE (input.warnings.isEmpty());
            }
        }
    }

    TEST_F (RenderToolFiles, TruncatedAndForeignFilesAreRefused)
    {
        // 244 bytes: the 44 of the headers and 200 of samples. The cuts fall before the first
        // byte, after "RIFF", one byte short of the end of "WAVE", after the header of the fmt
        // chunk but before its fields, and between the name "data" and its size.
        const auto whole = wavBytes ({ 1, 16 }, zeros (200));
        for (size_t cut : { (size_t) 0, (size_t) 4, (size_t) 11, (size_t) 20, (size_t) 40 })
        {
            SCOPED_TRACE (cut);
            auto file = write ("cut.wav", juce::MemoryBlock (whole.getData(), cut));
            RenderTool::InputAudio input;
            juce::String error;
            EXPECT_FALSE (RenderTool::readWav (file, input, error));
            EXPECT_TRUE (error.isNotEmpty());
        }

        // Cut inside the samples: what is there is read.
        auto file = write ("cut.wav", juce::MemoryBlock (whole.getData(), 44 + 101));
        RenderTool::InputAudio input;
        juce::String error;
        ASSERT_TRUE (RenderTool::readWav (file, input, error)) << error;
        // 101 bytes hold 50 whole 16-bit frames and one odd byte, which is dropped.
        EXPECT_EQ (input.length, 50);

        // Sixteen characters, more than the 12 bytes of a RIFF header, so the file is long enough
        // to be looked at and is refused for what it holds.
        juce::String text ("not audio at all");
        auto foreign = write ("text.wav", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        EXPECT_FALSE (RenderTool::readWav (foreign, input, error));
        EXPECT_TRUE (error.contains ("not a WAV file")) << error;
    }

    // The data chunk before the fmt chunk: refused with the reason, never read
    // as a render of no samples.
    TEST_F (RenderToolFiles, DataBeforeTheFormatIsRefusedWithItsReason)
    {
        // The pieces are taken by offset from a good file: the data chunk is 8 + 200 bytes from
        // byte 36, the fmt chunk 24 bytes from byte 12. No byte inside a chunk changes, so the
        // order is the one thing wrong. A change to the layout made by wavBytes would move these
        // offsets.
        const auto plain = wavBytes ({ 1, 16 }, zeros (200));
        juce::MemoryBlock swapped;
        swapped.append (plain.getData(), 12);                                      // RIFF .. WAVE
        swapped.append (static_cast<const char*> (plain.getData()) + 36, 8 + 200); // data
        swapped.append (static_cast<const char*> (plain.getData()) + 12, 24);      // fmt
        auto file = write ("swapped.wav", swapped);
        RenderTool::InputAudio input;
        juce::String error;
        EXPECT_FALSE (RenderTool::readWav (file, input, error));
        EXPECT_TRUE (error.contains ("data chunk comes before the fmt chunk")) << error;

        // The same file through the whole tool. The command line is well formed, so the exit code
        // is 1 for a failed run and not the one for wrong usage.
        const auto outcome = RenderTool::run ({ file.getFullPathName(), "out.wav", "--module", "2100" }, folder);
        EXPECT_EQ (outcome.exitCode, 1) << outcome.message;
    }

    // Each refused patch says why.
    TEST_F (RenderToolFiles, RefusedPatchesNameTheirReason)
    {
        // A good input, so that a refusal can come from the patch alone.
        auto in = write ("in.wav", wavBytes ({ 1, 16 }, zeros (200)));
        struct Case
        {
            const char* name;
            const char* text; // nullptr: no such file
            const char* reason;
        };
        const Case cases[] = {
            { "missing", nullptr, "no such file" },
            { "not XML", "<halvexPatch><Properties>", "not a well-formed XML document" },
            { "another document", "<svg><g/></svg>", "not a patch (its root element is <svg>)" },
            { "no floor", "<halvexPatch version=\"1.0\"><Properties/></halvexPatch>", "holds no FLOOR element" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto patch = folder.getChildFile ("refused.hfdkp");
            // The cases share one file name. Deleting it first keeps "missing" true wherever that
            // case stands in the table.
            patch.deleteFile();
            if (c.text != nullptr)
                patch.replaceWithText (c.text);
            // The patch is named by its full path and the output relative to the folder. A patch
            // that cannot be used is a failed run, exit 1, although its command line is in order.
            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--patch", patch.getFullPathName() },
                                                  folder);
            EXPECT_EQ (outcome.exitCode, 1);
            EXPECT_TRUE (outcome.message.contains (c.reason)) << outcome.message;
        }
    }

    TEST_F (RenderToolFiles, MoreFramesThanTheToolRendersAreRefused)
    {
        // A sparse file: the header and data of maxFrames + 1 mono 8-bit frames.
        const auto frames = RenderTool::maxFrames + 1;
        // One byte is one frame in 8-bit mono, so the frame count serves as the data size too. The
        // block passed is empty, so at first the file is just its 44 bytes of headers.
        auto file = write ("long.wav", wavBytes ({ 1, 8, 1, 48000, frames }, {}));
        // Grows the file to the size its header claims without writing the samples. Header and
        // file then agree, so the refusal is for the length and not for a claim the file does not
        // back. The added bytes read as zeros and take little disk space where the file system
        // supports sparse files.
        std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) (file.getSize() + frames));

        RenderTool::InputAudio input;
        juce::String error;
        EXPECT_FALSE (RenderTool::readWav (file, input, error));
        EXPECT_TRUE (error.contains ("more than this tool renders")) << error;
    }

    TEST_F (RenderToolFiles, NonFiniteInputIsScrubbedAndTheRenderStaysFinite)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        // 4800 stereo frames, interleaved: sample i belongs to frame i / 2 and channel i % 2.
        std::vector<float> samples (2 * 4800, 0.0f);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * std::sin ((float) i * 0.05f);
        // A NaN and both infinities, set after the sine has been filled in so that it does not
        // write over them. Sample 13, next to the last of them, stays good.
        samples[10] = nan;
        samples[11] = inf;
        samples[12] = -inf;
        auto in = write ("nan.wav", wavBytes ({ 2, 32, 3 }, floats (samples)));

        RenderTool::InputAudio input;
        juce::String error;
        ASSERT_TRUE (RenderTool::readWav (in, input, error)) << error;
        ASSERT_EQ (input.length, 4800);
        // Interleaved frame 5 holds samples 10 and 11, frame 6 holds 12.
        EXPECT_EQ (input.audio.getSample (0, 5), 0.0f);
        EXPECT_EQ (input.audio.getSample (1, 5), 0.0f);
        EXPECT_EQ (input.audio.getSample (0, 6), 0.0f);
        // The right channel of frame 6 keeps its value: scrubbing replaces the bad sample and not
        // the whole frame.
        EXPECT_FLOAT_EQ (input.audio.getSample (1, 6), samples[13]);

        // The file on disk still holds the bad values, so this run has to scrub them itself before
        // the module is fed. One NaN let into a filter with feedback would stay in its state and
        // spoil the samples after it.
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "100" }, folder);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
        int channels = 0;
        const auto out = readOutput (folder.getChildFile ("out.wav"), channels);
        // Without this an output that could not be read would pass, as the loop below would have
        // nothing to check.
        ASSERT_FALSE (out.empty());
        // Finite samples alone are not enough, because a silent output is finite too. The peak
        // shows that sound got through.
        float peak = 0.0f;
        for (float x : out)
        {
            ASSERT_TRUE (std::isfinite (x));
            peak = std::max (peak, std::abs (x));
        }
        EXPECT_GT (peak, 0.0f) << "the amp passes the finite part of the input";
    }

    TEST_F (RenderToolFiles, AnUnknownParameterNameListsTheModulesParameters)
    {
        auto in = write ("in.wav", wavBytes ({ 1, 16 }, zeros (200)));
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "100", "--param", "Volume=0.5" },
                                              folder);
        EXPECT_EQ (outcome.exitCode, RenderTool::usageExit);

        // The names are asked of the module itself, so the expected list keeps up when its
        // parameters change. The message must hold them in the module's order, joined with ", ".
        auto module = createModule (100);
        ASSERT_NE (module, nullptr);
        juce::StringArray names;
        for (int i = 0; i < module->getNumParameters(); ++i)
            names.add (module->getParameterName (i));
        ASSERT_FALSE (names.isEmpty());
        EXPECT_TRUE (outcome.message.contains ("no parameter Volume")) << outcome.message;
        EXPECT_TRUE (outcome.message.contains (names.joinIntoString (", "))) << outcome.message;
        // The name is refused before an output is left behind.
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }

    TEST_F (RenderToolFiles, AnUnknownTextNameListsTheModulesTexts)
    {
        auto in = write ("in.wav", wavBytes ({ 1, 16 }, zeros (200)));
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "200", "--text", "Cab=DI Box" },
                                              folder);
        EXPECT_EQ (outcome.exitCode, RenderTool::usageExit);
        EXPECT_TRUE (outcome.message.contains ("no text Cab; its texts: CabTypeA")) << outcome.message;

        // Module 100 has no texts, so there is no list to show and the message has to say so
        // instead.
        const auto amp = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "100", "--text", "CabTypeA=x" },
                                          folder);
        EXPECT_EQ (amp.exitCode, RenderTool::usageExit);
        EXPECT_TRUE (amp.message.contains ("it has no texts")) << amp.message;
        // Covers both runs above, since both name the same output.
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }

    TEST_F (RenderToolFiles, StoredHostilePatchesRenderWithoutFault)
    {
        std::vector<float> samples (2 * 2400);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * std::sin ((float) i * 0.05f);
        auto in = write ("in.wav", wavBytes ({ 2, 32, 3 }, floats (samples)));

        for (const char* name : { "unknown-module-text-before-element.hfdkp", "unknown-module-in-container-stray-text.hfdkp" })
        {
            SCOPED_TRACE (name);
            // A missing fixture is reported here as such, and not as a patch the tool refused.
            ASSERT_TRUE (Fixtures::file (name).existsAsFile());
            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--patch",
                                                    Fixtures::file (name).getFullPathName() },
                                                  folder);
            // Both patches write to the same output name. If the second run failed and the test
            // went on, it would read the file left by the first.
            ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
            int channels = 0;
            const auto out = readOutput (folder.getChildFile ("out.wav"), channels);
            // Unknown modules must not shorten the render: 2400 input frames give 2400 frames in
            // each output channel.
            EXPECT_EQ (out.size(), (size_t) (2400 * channels));
            for (float x : out)
                ASSERT_TRUE (std::isfinite (x));
        }
    }

    // A --param setting holds from the first sample: Volume at Level 0 is silent
    // throughout, where a setting made after the module was prepared glided in
    // from the default and let the first 20 ms through.
    TEST_F (RenderToolFiles, ParametersHoldFromTheFirstSample)
    {
        // 4800 samples at 48 kHz are 100 ms, well past the 20 ms glide this test guards against.
        std::vector<float> samples (4800);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin ((float) i * 0.05f);
        auto in = write ("in.wav", wavBytes ({ 1, 32, 3 }, floats (samples)));
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "2100", "--param", "Level=0" },
                                              folder);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
        int channels = 0;
        const auto out = readOutput (folder.getChildFile ("out.wav"), channels);
        // Checked before the loop, which would pass on an empty or short output.
        ASSERT_EQ (out.size(), samples.size() * (size_t) channels);
        // Compared with exact zero and no tolerance: a glide from the default level would let
        // small values through at the start, and those are what must not be there.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << i;
    }

    // An id no module has is a malformed command line (exit 2), as the usage says.
    TEST_F (RenderToolFiles, AnUnknownModuleIsAUsageError)
    {
        auto in = write ("in.wav", wavBytes ({ 1, 16 }, zeros (200)));
        // Both are plain whole numbers, so the refusal has to be about the id, as the expected
        // text shows, and not about the form of the argument.
        for (const char* id : { "99999", "101010" })
        {
            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", id }, folder);
            EXPECT_EQ (outcome.exitCode, RenderTool::usageExit) << outcome.message;
            EXPECT_TRUE (outcome.message.contains ("not built")) << outcome.message;
        }
    }

    // 64-bit float files read as their samples, mono and stereo.
    TEST_F (RenderToolFiles, SixtyFourBitFloatFilesAreRead)
    {
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (channels);
            // Starts at -0.2 and climbs by 0.001 a sample, so neighbouring samples differ and a
            // swapped channel or a wrong stride shows. The last stereo value is 599 * 0.001 - 0.2
            // = 0.399, well inside full scale.
            std::vector<double> samples ((size_t) (300 * channels));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.001 * (double) i - 0.2;
            auto in = write ("f64.wav", wavBytes ({ channels, 64, 3 },
                                                  juce::MemoryBlock (samples.data(), samples.size() * sizeof (double))));
            RenderTool::InputAudio input;
            juce::String error;
            ASSERT_TRUE (RenderTool::readWav (in, input, error)) << error;
            ASSERT_EQ (input.length, 300);
            ASSERT_EQ (input.channels, channels);
            // Looks at one frame in seven, up to frame 294. The samples are interleaved, so frame
            // f of channel ch is at f * channels + ch, and the double is narrowed to float as the
            // tool's buffer holds floats.
            for (int frame = 0; frame < 300; frame += 7)
                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_FLOAT_EQ (input.audio.getSample (ch, frame), (float) samples[(size_t) (frame * channels + ch)]);
            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "2100" }, folder);
            EXPECT_EQ (outcome.exitCode, 0) << outcome.message;
        }
    }

    //==============================================================================
    // Knobs moved during a render.

    std::vector<float> sine220 (int length, float amplitude = 0.25f)
    {
        // The phase is worked out anew from i in double, so no error builds up along the tone. One
        // period is 48000 / 220, about 218 samples; at the default amplitude the RMS level is
        // about -15 dB.
        std::vector<float> v ((size_t) length);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = amplitude * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (double) i / 48000.0);
        return v;
    }

    // RMS in dB of samples [from, from + length).
    double levelDb (const std::vector<float>& x, int from, int length)
    {
        // Summed in double, so that the squares of very quiet samples are not lost beside loud
        // ones. The caller keeps from + length within x and length above zero; neither is checked.
        double sum = 0.0;
        for (int i = from; i < from + length; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        // The added 1e-30 keeps the logarithm finite: silence gives -300 dB instead of minus
        // infinity, so levels can still be subtracted and compared.
        return 10.0 * std::log10 (sum / length + 1e-30);
    }

    // The Volume pedal's Level, set to 0 at 0.25 s and moved back up from
    // 0.5 s to 0.75 s in blocks of 128: until the first block that starts at
    // or after 0.25 s the render is the unmoved one sample for sample; its
    // ramp then takes the tone to silence; the move brings it up gradually
    // (no window much louder than the one before, the middle well under the
    // top); once the ramp has caught up the render is the unmoved one again.
    TEST_F (RenderToolFiles, SetAndMoveChangeTheKnobAtTheirTimes)
    {
        // One second at 48 kHz, so 0.25 s is sample 12000, 0.5 s is 24000 and 0.75 s is 36000.
        const int length = 48000;
        auto in = write ("tone.wav", wavBytes ({ 1, 32, 3 }, floats (sine220 (length))));
        auto renderWith = [&] (std::vector<const char*> extra) {
            juce::StringArray args { in.getFullPathName(), "out.wav", "--module", "2100", "--block", "128" };
            for (auto* a : extra)
                args.add (a);
            // The output is read back inside the lambda, because the next call writes to the same
            // name.
            const auto outcome = RenderTool::run (args, folder);
            EXPECT_EQ (outcome.exitCode, 0) << outcome.message;
            int channels = 0;
            auto out = readOutput (folder.getChildFile ("out.wav"), channels);
            // The channels come back one after another, so this size also says that the output is
            // mono. The lambda returns a value and cannot ASSERT; the resize below keeps the later
            // indexing in range even when this check fails.
            EXPECT_EQ (out.size(), (size_t) length);
            out.resize ((size_t) length);
            return out;
        };
        const auto held = renderWith ({});
        const auto moved = renderWith ({ "--set", "Level=0@0.25", "--move", "Level=0:1@0.5-0.75" });

        // Rounds up to a whole block: (12000 + 127) / 128 is 94, and 94 * 128 = 12032. Knobs
        // change between blocks, so the samples from 12000 to 12031 still belong to the unmoved
        // render.
        const int setAt = (12000 + 127) / 128 * 128; // the first block start at or after 0.25 s
        for (int i = 0; i < setAt; ++i)
            ASSERT_EQ (moved[(size_t) i], held[(size_t) i]) << i;
        EXPECT_NE (std::vector<float> (moved.begin() + setAt, moved.begin() + setAt + 256),
                   std::vector<float> (held.begin() + setAt, held.begin() + setAt + 256))
            << "the set takes effect in the block it is written before";
        // Allows 4096 samples, about 85 ms, for the ramp to die away, then asks for less than -120
        // dB of full scale until the move starts at 24000.
        for (int i = setAt + 4096; i < 24000; ++i)
            ASSERT_LT (std::abs (moved[(size_t) i]), 1.0e-6f) << i;

        // The move spans 25 windows of 10 ms: a step of a fifth of the top
        // level in one of them is a jump, not a move.
        const int window = 480;
        // The top level comes from the unmoved render, so the limits below follow the pedal's own
        // gain and no fixed number.
        const double top = levelDb (held, 30000, window);
        // Steps are compared as amplitudes and not in dB, since the first step up from silence is
        // huge in dB however gentle it is. An even climb over 25 windows would add 0.04 of the top
        // in each; the limit is 0.2.
        auto amplitude = [] (double db) { return std::pow (10.0, db / 20.0); };
        // Starts one window into the move, so that there is one before it to compare with, and
        // goes on past the end at 36000 to catch a jump there as well.
        for (int from = 24000 + window; from + window <= 40000; from += window)
            EXPECT_LT (amplitude (levelDb (moved, from, window)) - amplitude (levelDb (moved, from - window, window)),
                       0.2 * amplitude (top))
                << "a jump at sample " << from;
        // At sample 28800 the knob is at (0.6 - 0.5) / 0.25 = 0.4. A move carried out as a single
        // jump would already be at the top here.
        EXPECT_LT (levelDb (moved, 28800, window), top - 4.0) << "at 0.6 s the move is not yet at the top";
        // Between these two windows the knob goes from 0.3, at sample 27600, to 0.8, at sample
        // 33600.
        EXPECT_GT (levelDb (moved, 33600, window), levelDb (moved, 27600, window) + 6.0) << "the level rises during the move";
        // The move ends at Level 1, so this check relies on the unmoved pedal sounding the same as
        // at Level 1. A small tolerance is allowed here, unlike before the set, because the level
        // has come back through a ramp.
        for (int i = 36000 + 4096; i < length; ++i)
            ASSERT_NEAR (moved[(size_t) i], held[(size_t) i], 1.0e-6f) << i;

        // A moved name the module does not have is refused, naming its parameters.
        const auto unknown = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "2100", "--move", "Lvl=0:1@0-1" },
                                              folder);
        EXPECT_EQ (unknown.exitCode, RenderTool::usageExit);
        EXPECT_TRUE (unknown.message.contains ("no parameter Lvl; its parameters: OnBypass")) << unknown.message;
    }

    //==============================================================================
    // Container presets.

    using Processor = FerrocantoOneV2PluginAudioProcessor;

    // One preset to write and what the tool should say about it. The name also becomes the file
    // name, so two cases with the same name would share a file.
    struct ContainerCase
    {
        const char* name;
        int type;
        float outputVolume, parallelMix;
        const char* described; // the tool's list of what it loaded
    };

    // A container preset as the container panel saves one: the container's
    // state without its column, in the container preset folder. Line 0 holds
    // a Volume pedal at Level 0.4, line 1 the Cinnabrix Amp A at its defaults.
    juce::File writeContainerPreset (const ContainerCase& c)
    {
        FloorModel floor;
        floor.setSampleRate (48000.0f);
        floor.setBlockSize (128, true);
        auto* container = dynamic_cast<ModuleContainerModel*> (floor.addModule (0, ModuleCatalogue::containerId, nullptr));
        // The empty File returned here does not exist on disk, so the caller's existsAsFile check
        // stops the test.
        if (container == nullptr)
            return {};
        // A line of the container has a floor id of its own, and a module goes into that line by
        // being added to that id instead of floor 0.
        auto* volume = floor.addModule (container->getLine (0)->getFloorId(), 2100, nullptr);
        floor.addModule (container->getLine (1)->getFloorId(), 103, nullptr);
        // Parameters are addressed by index here; index 3 is the pedal's Level. A change in the
        // order of its parameters would have to be followed in this line.
        volume->setParameter (3, 0.4f);
        // The type is divided by 2 to fit the 0 to 1 range of a parameter: a type of 1 is set as
        // 0.5 and one of 2 as 1.0.
        const std::pair<int, float> settings[] = { { ModuleContainerModel::typeParam, (float) c.type / 2.0f },
                                                   { ModuleContainerModel::outputVolumeParam, c.outputVolume },
                                                   { ModuleContainerModel::parallelMixParam, c.parallelMix } };
        for (const auto& [index, value] : settings)
        {
            container->setParameter (index, value);
            // This call carries the index but no value, so the new value has to be stored before
            // it.
            container->parameterChanged (index);
        }
        const auto file = Platform::containerPresetFolder().getChildFile (juce::String (c.name) + ".hfdkcntr");
        file.getParentDirectory().createDirectory();
        auto filter = container->createFilterXml();
        filter->removeAttribute ("columnId");
        filter->writeTo (file);
        return file;
    }

    // The container preset loaded as the program loads one: a container on
    // the processor's floor, the preset loaded into it by the container
    // panel's message to the floor controller; then the floor plays the input
    // in blocks of 128.
    std::vector<float> playInTheProcessor (const juce::File& preset, const std::vector<float>& input, int& outputs)
    {
        // The unique_ptr owns the processor, and the floor reference below points into it, so the
        // processor has to live until the last block has been played.
        auto p = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        p->resetToInitPatch();
        p->prepareToPlay (48000.0, 128);
        auto& floor = *p->floorModel;
        // Empties floor 0 after the reset, so the container added next is the one module on it, as
        // in the tool's render of a preset.
        floor.clearModules (0);
        floor.addModule (0, ModuleCatalogue::containerId, p->floorController.get());
        p->floorController->actionListenerCallback (ContainerPresets::loadMessage (1, 2, 0, 0, ContainerPresets::initPreset,
                                                                                   preset.getFileName(), preset));
        // One input, to match the mono file given to the tool. The number of outputs is read after
        // arrangeChannels, when the layout has been worked out for that input.
        floor.setNumInputs (1);
        floor.arrangeChannels();
        outputs = floor.getNumOutputs();
        // The floor works in place: the tone goes in on the left with silence on the right, and
        // the same two buffers hold the output afterwards.
        std::vector<float> left = input, right (input.size(), 0.0f);
        for (size_t start = 0; start < input.size(); start += 128)
        {
            // The last block may be short: 24000 samples are 187 blocks of 128 and one of 64.
            const int n = (int) std::min<size_t> (128, input.size() - start);
            floor.process (left.data() + start, right.data() + start, n);
        }
        // The right channel is put behind the left, the same layout readOutput returns, so the
        // test can index both results alike. Both buffers are returned even when the floor has a
        // single output.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    // A container preset renders as the container with both its lines, the
    // only module of the floor: as loud, window by window, as the program
    // plays it, and the tool says what it loaded.
    TEST_F (RenderToolFiles, AContainerPresetPlaysAsTheContainerWithBothLines)
    {
        const ContainerCase cases[] = {
            { "Serial Pair", ModuleContainerModel::serial, 0.3f, 0.5f,
              "  0 Container (serial)\n    line 0:\n      0 Volume\n    line 1:\n      0 Cinnabrix Amp A" },
            { "Parallel Pair", ModuleContainerModel::parallel, 0.6f, 0.2f,
              "  0 Container (parallel)\n    line 0:\n      0 Volume\n    line 1:\n      0 Cinnabrix Amp A" },
            { "Crossover Pair", ModuleContainerModel::crossover, 0.5f, 0.5f,
              "  0 Container (crossover)\n    line 0:\n      0 Volume\n    line 1:\n      0 Cinnabrix Amp A" },
        };
        const int length = 24000;
        const auto input = sine220 (length);
        auto in = write ("tone.wav", wavBytes ({ 1, 32, 3 }, floats (input)));
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto preset = writeContainerPreset (c);
            ASSERT_TRUE (preset.existsAsFile());

            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--patch", preset.getFullPathName() },
                                                  folder);
            ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
            // Compared as a whole and not by fragment, so an extra module, a wrong line number or
            // a changed indent fails the test.
            EXPECT_EQ (outcome.loaded.joinIntoString ("\n"), c.described);
            int channels = 0;
            const auto rendered = readOutput (folder.getChildFile ("out.wav"), channels);

            int outputs = 0;
            const auto played = playInTheProcessor (preset, input, outputs);
            // Stops the test here, because the loops below use one channel count to index both
            // results.
            ASSERT_EQ (channels, outputs);
            ASSERT_EQ (rendered.size(), (size_t) (length * channels));
            const int window = 240;
            // The first 4800 samples, 100 ms, are left out, so the comparison covers the settled
            // sound and not the start. Levels are compared and not samples; 0.05 dB is a
            // difference of about 0.6 percent in amplitude.
            for (int ch = 0; ch < channels; ++ch)
                for (int from = 4800; from + window <= length; from += window)
                {
                    // The copy starts at the channel's first sample, so that from counts within
                    // the channel. It may run on into the next channel, but the window ends at or
                    // before length and does not reach it.
                    const std::vector<float> a (rendered.begin() + ch * length, rendered.end());
                    const std::vector<float> b (played.begin() + ch * length, played.end());
                    ASSERT_NEAR (levelDb (a, from, window), levelDb (b, from, window), 0.05)
                        << "channel " << ch << " at sample " << from;
                }
        }
    }

    // An output named by the player that is not a regular file is written in
    // place or refused, never deleted: run as root, the tool once replaced
    // /dev/null with a WAV file and broke every program on the machine.
    TEST_F (RenderToolFiles, AnOutputThatIsNotARegularFileIsNeverReplaced)
    {
        std::vector<float> samples (2400, 0.25f);
        auto in = write ("in.wav", wavBytes ({ 1, 32, 3 }, floats (samples)));
        const auto fifo = folder.getChildFile ("pipe.wav");
        // A pipe that nobody reads. A plain open for writing would wait for a reader and hang the
        // test, so the tool has to refuse this output and return.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        const auto link = folder.getChildFile ("null.wav");
        // A link with an ordinary looking name whose target is a device: writing through it is
        // allowed, putting a regular file in its place is not.
        ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (link, false));

        const auto kindOf = [] (const juce::File& f) {
            struct stat info
            { };
            // lstat looks at the link itself, where stat would report the device behind it and
            // miss a link that had been replaced. The mask keeps the file type alone, so a new
            // size or time does not count as a change. A path that is gone gives -1, so a deletion
            // shows up as well.
            return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : -1;
        };
        const struct
        {
            juce::File out;
            // Whether the run should succeed. In both outcomes the kind of file must be the same
            // before and after.
            bool writes;
        } cases[] = { { fifo, false }, { link, true }, { juce::File ("/dev/null"), true } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.out.getFullPathName());
            const int before = kindOf (c.out);
            const auto outcome = RenderTool::run ({ in.getFullPathName(), c.out.getFullPathName(), "--module", "2100" },
                                                  folder);
            EXPECT_EQ (outcome.exitCode == 0, c.writes) << outcome.message;
            EXPECT_EQ (kindOf (c.out), before);
        }
        struct stat null
        { };
        // The loop compares before with after, which would not notice a /dev/null already replaced
        // by an earlier case. This asks outright that it is still a character device.
        ASSERT_EQ (::stat ("/dev/null", &null), 0);
        EXPECT_TRUE (S_ISCHR (null.st_mode));
    }

    // Past the per-load cap modules are kept as placeholders, and entries that
    // name no module are skipped: the tool says both, as the editor does.
    TEST_F (RenderToolFiles, PlaceholdersAndSkippedEntriesAreReported)
    {
        std::vector<float> samples (2400, 0.25f);
        auto in = write ("in.wav", wavBytes ({ 1, 32, 3 }, floats (samples)));
        juce::String floor;
        // Three more modules than one load takes, each with a column of its own, so the number in
        // the warning follows from this line whatever the cap is.
        for (int i = 0; i < FloorModel::maxModulesPerLoad + 3; ++i)
            floor << "<FILTER columnId=\"" << i << "\"><MODULEDESC name=\"Volume\"/></FILTER>";
        // Two elements that are not module entries, placed after the modules to show that they are
        // counted apart from those past the limit.
        floor << "<a/><a/>";
        const auto patch = folder.getChildFile ("many.hfdkp");
        ASSERT_TRUE (patch.replaceWithText ("<halvexPatch version=\"1.0\"><Properties/><FLOOR>" + floor
                                            + "</FLOOR></halvexPatch>"));
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--patch", patch.getFullPathName() },
                                              folder);
        // Neither placeholders nor skipped entries fail the run: the patch still renders, and what
        // was left out is reported as warnings.
        ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
        const auto said = outcome.warnings.joinIntoString ("\n");
        EXPECT_TRUE (said.contains ("3 modules past the limit")) << said;
        EXPECT_TRUE (said.contains ("2 entries that name no module are skipped")) << said;
    }
}

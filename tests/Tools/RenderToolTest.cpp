// The render tool driven as its command line would be: malformed arguments
// are refused with a message, hostile WAV headers (over-claimed data, a
// metadata chunk claiming gigabytes, a truncated file, an 8-bit count past
// the int range) read at most what the file holds or are refused, NaN input
// is scrubbed as on the processor's audio road, and the stored hostile patch
// documents render without fault.

#include <gtest/gtest.h>
#include "support/Fixtures.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "RenderTool.h"
#include "support/FileNamespace.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    //==========================================================================
    // WAV bytes written by hand, so headers can lie.

    struct WavSpec
    {
        int channels = 1;
        int bits = 16;
        int format = 1; // 1 PCM, 3 float
        std::uint32_t rate = 48000;
        std::int64_t dataClaim = -1;     // -1: the bytes present
        std::uint32_t metadataClaim = 0; // >0: a 'bext' chunk before the data claiming this much
    };

    void put32 (juce::MemoryOutputStream& out, std::uint32_t v) { out.writeInt ((int) v); }

    juce::MemoryBlock wavBytes (const WavSpec& spec, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("RIFF", 4);
        put32 (out, 0xffffffffu); // a lying RIFF size too; the chunks decide
        out.write ("WAVEfmt ", 8);
        put32 (out, 16);
        out.writeShort ((short) spec.format);
        out.writeShort ((short) spec.channels);
        put32 (out, spec.rate);
        put32 (out, spec.rate * (std::uint32_t) (spec.channels * spec.bits / 8));
        out.writeShort ((short) (spec.channels * spec.bits / 8));
        out.writeShort ((short) spec.bits);
        if (spec.metadataClaim > 0)
        {
            out.write ("bext", 4);
            put32 (out, spec.metadataClaim);
            out.writeRepeatedByte (0, 16);
        }
        out.write ("data", 4);
        put32 (out, spec.dataClaim >= 0 ? (std::uint32_t) spec.dataClaim : (std::uint32_t) data.getSize());
        out.write (data.getData(), data.getSize());
        return block;
    }

    juce::MemoryBlock floats (const std::vector<float>& v)
    {
        return juce::MemoryBlock (v.data(), v.size() * sizeof (float));
    }

    juce::MemoryBlock zeros (size_t n)
    {
        juce::MemoryBlock b (n, true);
        return b;
    }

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
            ASSERT_TRUE (folder.createDirectory());
        }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto f = folder.getChildFile (name);
            EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
            return f;
        }

        // The output of a run, every sample checked finite.
        std::vector<float> readOutput (const juce::File& f, int& channels)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
            if (reader == nullptr)
                return {};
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
            const char* messageContains;
        };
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
            { { "--module", "100" }, "input and an output" },
            { {}, "input and an output" },
        };

        for (const auto& c : cases)
        {
            juce::StringArray args;
            for (auto* a : c.args)
                args.add (a);
            SCOPED_TRACE (args.joinIntoString (" ").toStdString());

            RenderTool::Options options;
            juce::String error;
            EXPECT_FALSE (RenderTool::parseArguments (args, juce::File ("/tmp"), options, error));
            EXPECT_TRUE (error.contains (c.messageContains)) << error;

            const auto outcome = RenderTool::run (args, juce::File ("/tmp"));
            EXPECT_EQ (outcome.exitCode, RenderTool::usageExit);
        }
    }

    TEST (RenderToolArguments, WellFormedArgumentsAreTaken)
    {
        RenderTool::Options options;
        juce::String error;
        ASSERT_TRUE (RenderTool::parseArguments ({ "a/in.wav", "out.wav", "--module", "100", "--param", "Gain=0.25",
                                                   "--param", "Channel = 1", "--block", "64" },
                                                 juce::File ("/work"), options, error))
            << error;
        EXPECT_EQ (options.input.getFullPathName(), "/work/a/in.wav");
        EXPECT_EQ (options.moduleId, 100);
        EXPECT_EQ (options.blockSize, 64);
        ASSERT_EQ (options.parameters.size(), 2u);
        EXPECT_EQ (options.parameters[0].first, "Gain");
        EXPECT_FLOAT_EQ (options.parameters[0].second, 0.25f);
        EXPECT_EQ (options.parameters[1].first, "Channel");
        EXPECT_FLOAT_EQ (options.parameters[1].second, 1.0f);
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
                ASSERT_TRUE (read) << error;
                EXPECT_EQ (input.length, c.expectedLength);
                EXPECT_EQ (input.channels, c.spec.channels);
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
        EXPECT_EQ (input.length, 50);

        juce::String text ("not audio at all");
        auto foreign = write ("text.wav", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        EXPECT_FALSE (RenderTool::readWav (foreign, input, error));
        EXPECT_TRUE (error.contains ("not a WAV file")) << error;
    }

    // The data chunk before the fmt chunk: refused with the reason, never read
    // as a render of no samples.
    TEST_F (RenderToolFiles, DataBeforeTheFormatIsRefusedWithItsReason)
    {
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

        const auto outcome = RenderTool::run ({ file.getFullPathName(), "out.wav", "--module", "2100" }, folder);
        EXPECT_EQ (outcome.exitCode, 1) << outcome.message;
    }

    // Each refused patch says why.
    TEST_F (RenderToolFiles, RefusedPatchesNameTheirReason)
    {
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
            patch.deleteFile();
            if (c.text != nullptr)
                patch.replaceWithText (c.text);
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
        auto file = write ("long.wav", wavBytes ({ 1, 8, 1, 48000, frames }, {}));
        std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) (file.getSize() + frames));

        RenderTool::InputAudio input;
        juce::String error;
        EXPECT_FALSE (RenderTool::readWav (file, input, error));
        EXPECT_TRUE (error.contains ("more than this tool renders")) << error;
    }

    TEST_F (RenderToolFiles, NonFiniteInputIsScrubbedAndTheRenderStaysFinite)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        std::vector<float> samples (2 * 4800, 0.0f);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.25f * std::sin ((float) i * 0.05f);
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
        EXPECT_FLOAT_EQ (input.audio.getSample (1, 6), samples[13]);

        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "100" }, folder);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
        int channels = 0;
        const auto out = readOutput (folder.getChildFile ("out.wav"), channels);
        ASSERT_FALSE (out.empty());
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

        auto module = createModule (100);
        ASSERT_NE (module, nullptr);
        juce::StringArray names;
        for (int i = 0; i < module->getNumParameters(); ++i)
            names.add (module->getParameterName (i));
        ASSERT_FALSE (names.isEmpty());
        EXPECT_TRUE (outcome.message.contains ("no parameter Volume")) << outcome.message;
        EXPECT_TRUE (outcome.message.contains (names.joinIntoString (", "))) << outcome.message;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }

    TEST_F (RenderToolFiles, AnUnknownTextNameListsTheModulesTexts)
    {
        auto in = write ("in.wav", wavBytes ({ 1, 16 }, zeros (200)));
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "200", "--text", "Cab=DI Box" },
                                              folder);
        EXPECT_EQ (outcome.exitCode, RenderTool::usageExit);
        EXPECT_TRUE (outcome.message.contains ("no text Cab; its texts: CabTypeA")) << outcome.message;

        const auto amp = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "100", "--text", "CabTypeA=x" },
                                          folder);
        EXPECT_EQ (amp.exitCode, RenderTool::usageExit);
        EXPECT_TRUE (amp.message.contains ("it has no texts")) << amp.message;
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
            ASSERT_TRUE (Fixtures::file (name).existsAsFile());
            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--patch",
                                                    Fixtures::file (name).getFullPathName() },
                                                  folder);
            ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
            int channels = 0;
            const auto out = readOutput (folder.getChildFile ("out.wav"), channels);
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
        std::vector<float> samples (4800);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin ((float) i * 0.05f);
        auto in = write ("in.wav", wavBytes ({ 1, 32, 3 }, floats (samples)));
        const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "2100", "--param", "Level=0" },
                                              folder);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.message;
        int channels = 0;
        const auto out = readOutput (folder.getChildFile ("out.wav"), channels);
        ASSERT_EQ (out.size(), samples.size() * (size_t) channels);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << i;
    }

    // An id no module has is a malformed command line (exit 2), as the usage says.
    TEST_F (RenderToolFiles, AnUnknownModuleIsAUsageError)
    {
        auto in = write ("in.wav", wavBytes ({ 1, 16 }, zeros (200)));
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
            for (int frame = 0; frame < 300; frame += 7)
                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_FLOAT_EQ (input.audio.getSample (ch, frame), (float) samples[(size_t) (frame * channels + ch)]);
            const auto outcome = RenderTool::run ({ in.getFullPathName(), "out.wav", "--module", "2100" }, folder);
            EXPECT_EQ (outcome.exitCode, 0) << outcome.message;
        }
    }
}

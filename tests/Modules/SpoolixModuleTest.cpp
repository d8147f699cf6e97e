// The Spoolix module (id 2104): pass-through level, playback at the module's
// rate (pitch, looping, seeking), recordings read back with our own WAV
// reader (format, values within one 16-bit step, nothing lost while the
// writer stalls), a valid file after every way a recording ends, paths that
// must never block or be opened, state forms, and commands racing the audio
// thread (run under ThreadSanitizer too).

#include "Dsp/IrLoader/WavFileReader.h"
#include "Modules/ModuleFxSpoolixModel.h"
#include "support/SpoolixFiles.h"
#include "support/WavBytes.h"
#include "support/FileNamespace.h"
#include "support/ModuleTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Spoolix = ModuleFxSpoolixModel;
    using SpoolixFiles::waitFor;

    // The default level 0.5 is unity, as output is 2 x level x input, so tests that keep it can
    // compare output directly with the values stored in a file.
    std::unique_ptr<Spoolix> makeSpoolix (float rate, int blockSize, int inputs, float level = 0.5f)
    {
        return ModuleTestKit::prepared<Spoolix> (rate, blockSize, inputs, [level] (Spoolix& m) { m.setParameter (Spoolix::outputLevel, level); });
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Blocks of silence (or of `input`) through the module.
    Stereo run (Spoolix& m, int frames, int blockSize, const std::function<float (int, int)>& input = {})
    {
        // Both vectors start zero-filled, so without an input function the module is fed silence
        // and whatever comes out is its own playback.
        Stereo out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
        // An empty std::function tests false, which ends the loop before its first call; calling
        // it would throw.
        for (int i = 0; i < frames && input; ++i)
        {
            out.left[(size_t) i] = input (i, 0);
            out.right[(size_t) i] = input (i, 1);
        }
        // The module works in place, so the input is overwritten by the output. The last block may
        // be short: 1000 frames in blocks of 128 give seven full blocks and one of 104.
        for (int start = 0; start < frames; start += blockSize)
            m.process (out.left.data() + start, out.right.data() + start, std::min (blockSize, frames - start));
        return out;
    }

    // Starts playback, then waits until at least `frames` are buffered, so the blocks a test runs
    // next do not depend on how fast the file is read. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    void playWhenReady (Spoolix& m, int frames)
    {
        m.play();
        ASSERT_TRUE (waitFor ([&] { return m.getPlaybackFramesReady() >= frames; }));
    }

    // Frequency from the mean distance of rising zero crossings.
    double frequency (const std::vector<float>& x, size_t from, double rate)
    {
        // Each crossing is placed between two samples by a straight line. With x[i - 1] = -0.1 and
        // x[i] = 0.3 the fraction is -0.1 / -0.4 = 0.25, a quarter of the way from i - 1 to i.
        std::vector<double> crossings;
        for (size_t i = from + 1; i < x.size(); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
                crossings.push_back ((double) i - 1 + x[i - 1] / (x[i - 1] - x[i]));
        // One crossing gives no distance, and a silent signal has none at all. The 0 returned then
        // fails the caller's comparison instead of dividing by zero.
        if (crossings.size() < 2)
            return 0.0;
        // n crossings enclose n - 1 periods, and only the first and last positions enter the
        // result, so a longer signal gives a finer reading.
        return rate * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
    }

    // The value depends on the frame and channel alone, so a test can compute the expected sample
    // again after the buffer has been overwritten in place. Unsigned arithmetic wraps by
    // definition, which makes the sequence repeatable.
    float noiseAt (int i, int c)
    {
        // A fixed pseudo-random signal within +-0.4.
        uint32_t h = (uint32_t) i * 2654435761u ^ (uint32_t) (c + 1) * 40503u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // The low 16 bits map to 0..1, then to -0.4..0.4: 0 gives -0.4 and 65535 gives 0.4. Even
        // at level 1, a gain of 2, the result stays within 0.8.
        return ((float) (h & 0xffff) / 65535.0f - 0.5f) * 0.8f;
    }

    // The recording as our reader sees it: channels, rate, and the samples.
    struct Recording
    {
        // Stays false until every check in readBack has passed, so callers test it before they
        // trust the other fields.
        bool ok = false;
        int channels = 0, rate = 0, frames = 0;
        // Interleaved: in a stereo file, frame i has its left value at 2 * i and its right one at
        // 2 * i + 1.
        std::vector<double> samples;
    };

    // The header through JUCE's reader (an empty recording is valid too),
    // the samples through ours, and the two must agree on the layout.
    Recording readBack (const juce::File& file)
    {
        Recording r;
        juce::WavAudioFormat wav;
        // The stream is released because the reader takes ownership of it; `true` has JUCE delete
        // the stream as well when no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> jr (wav.createReaderFor (file.createInputStream().release(), true));
        // A file that is not a WAV gives no reader, and any depth but 16 bits is refused too; both
        // return with ok still false.
        if (jr == nullptr || jr->bitsPerSample != 16)
            return r;
        r.channels = (int) jr->numChannels;
        r.rate = (int) jr->sampleRate;
        r.frames = (int) jr->lengthInSamples;
        // An empty recording is accepted on its header alone and returns before our own reader is
        // asked to open it.
        if (r.frames == 0)
        {
            r.ok = true;
            return r;
        }
        WavFileReader reader;
        // Our reader counts samples over all channels, so 48000 stereo frames must show up as
        // 96000.
        if (! reader.open (file) || reader.getNumChannels() != r.channels || reader.getSampleRate() != r.rate
            || reader.getNumSamples() != r.frames * r.channels)
            return r;
        // Copied out, since the reader that holds the samples goes out of scope on return.
        r.samples.assign (reader.getSamples(), reader.getSamples() + reader.getNumSamples());
        r.ok = true;
        return r;
    }

    //==============================================================================
    TEST (SpoolixModule, WithoutAFileTheInputPassesAtTwiceTheOutputLevel)
    {
        // These levels make gains of 1, 0.5, 2 and 0, so boost and full mute are both covered.
        for (float level : { 0.5f, 0.25f, 1.0f, 0.0f })
            for (int inputs : { 1, 2 })
            {
                SCOPED_TRACE (juce::String (level) + ", inputs " + juce::String (inputs));
                auto m = makeSpoolix (48000.0f, 128, inputs, level);
                EXPECT_EQ (m->getNumOutputsUsed(), 2);
                EXPECT_EQ (m->getPlayPosition(), 0.0);
                EXPECT_EQ (m->getLengthInSeconds(), 0.0);
                m->play(); // nothing loaded: nothing plays
                const auto out = run (*m, 1000, 128, noiseAt);
                for (int i = 0; i < 1000; ++i)
                {
                    ASSERT_FLOAT_EQ (out.left[(size_t) i], 2.0f * level * noiseAt (i, 0)) << i;
                    // With one input the right output must repeat the left input. The right buffer
                    // still carries its own noise in that case, so the check also shows that this
                    // noise is ignored.
                    ASSERT_FLOAT_EQ (out.right[(size_t) i], 2.0f * level * noiseAt (i, inputs == 1 ? 0 : 1)) << i;
                }
            }
    }

    //==============================================================================
    // A 441 Hz tone stored at 44.1 kHz plays at 441 Hz at 48 kHz.
    TEST (SpoolixModule, PlaysAtTheModulesRateAtItsPitch)
    {
        // At 44.1 kHz a 441 Hz cycle is exactly 100 frames. The channels differ in amplitude, 0.5
        // and 0.25, so the peak check on the left would notice swapped channels.
        const auto file = SpoolixFiles::writeWav ("tone-44k1.wav", 44100.0, 2, 44100, [] (int i, int c) {
            return (c == 0 ? 0.5f : 0.25f) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / 44100.0);
        });
        for (float rate : { 48000.0f, 44100.0f, 96000.0f })
        {
            SCOPED_TRACE (rate);
            auto m = makeSpoolix (rate, 256, 2);
            ASSERT_TRUE (m->loadAudioFile (file.getFullPathName()));
            EXPECT_TRUE (m->isLoaded());
            // The length follows the file's own rate, 44100 / 44100 = 1 s, whatever rate the
            // module runs at.
            EXPECT_NEAR (m->getLengthInSeconds(), 1.0, 1e-9);
            // 8192 frames last at most 0.19 s at these rates, well inside the one-second file, so
            // the end is not reached during the measurement.
            playWhenReady (*m, 8192);
            const auto out = run (*m, 8192, 256);
            // The first 512 frames, two blocks, are left out so that the start of playback does
            // not disturb the reading. Without rate conversion the tone would come out at 441 x
            // 48000 / 44100 = 480 Hz on a 48 kHz module, far outside the tolerance.
            EXPECT_NEAR (frequency (out.left, 512, rate), 441.0, 0.5);
            EXPECT_NEAR (frequency (out.right, 512, rate), 441.0, 0.5);
            float peak = 0.0f;
            for (size_t i = 512; i < out.left.size(); ++i)
                peak = std::max (peak, std::abs (out.left[i]));
            EXPECT_NEAR (peak, 0.5f, 0.01f);
            // The position is in seconds and advances by output frames over the module's rate:
            // 8192 / 48000 is about 0.1707 s.
            EXPECT_NEAR (m->getPlayPosition(), 8192.0 / rate, 1e-6);
        }
    }

    TEST (SpoolixModule, LoopsAndSeeks)
    {
        // First half +0.25, second half -0.25: the level tells where it plays.
        const int frames = 4800;
        const auto file = SpoolixFiles::writeWav ("halves.wav", 48000.0, 1, frames, [&] (int i, int) { return i < frames / 2 ? 0.25f : -0.25f; });

        for (bool loop : { false, true })
        {
            SCOPED_TRACE (loop ? "looping" : "once");
            auto m = makeSpoolix (48000.0f, 240, 1);
            m->setLooping (loop);
            ASSERT_TRUE (m->loadAudioFile (file.getFullPathName()));
            playWhenReady (*m, frames);
            Stereo out;
            for (int k = 0; k < 4; ++k) // three lengths: wait for the helper between them
            {
                // When looping there are more frames to come after each pass, so the test waits
                // for a full length again. Without looping the file has a single length to give,
                // and the wait is skipped.
                ASSERT_TRUE (waitFor ([&] { return m->getPlaybackFramesReady() >= frames || ! loop; }));
                const auto part = run (*m, frames, 240);
                out.left.insert (out.left.end(), part.left.begin(), part.left.end());
            }
            for (int i = 0; i < 4 * frames; i += 50)
            {
                // Rounds i to the closest multiple of 2400, where the level may change. i = 2350
                // gives 3550 / 2400 * 2400 = 2400, only 50 away, so it is skipped; i = 1000 gives
                // 0 and is checked.
                const int half = frames / 2, nearest = (i + half / 2) / half * half;
                if (std::abs (i - nearest) <= 100)
                    continue; // the converter's transition around each change
                // Frame 7500 lies 2700 into the second pass: -0.25 when looping, 0 when playing
                // once, because the file ended at 4800.
                const float want = ! loop && i >= frames ? 0.0f : (i % frames < half ? 0.25f : -0.25f);
                ASSERT_NEAR (out.left[(size_t) i], want, 0.01f) << i;
            }
        }

        auto m = makeSpoolix (48000.0f, 240, 1);
        ASSERT_TRUE (m->loadAudioFile (file.getFullPathName()));
        playWhenReady (*m, 1024);
        // Plays 10 ms first, so the seek happens with playback already under way and not at the
        // start of the file.
        run (*m, 480, 240);
        // 0.075 s is frame 3600 of 4800. The 1200 frames left are enough for the 960 played below,
        // so the end does not come into it.
        m->setPlayPosition (0.075); // three quarters in: the second half
        // The frame count alone does not say which part of the file the frames come from, so the
        // position must show the seek as well.
        ASSERT_TRUE (waitFor ([&] { return m->getPlaybackFramesReady() >= 960 && std::abs (m->getPlayPosition() - 0.075) < 1e-9; }));
        const auto out = run (*m, 960, 240);
        EXPECT_NEAR (out.left[200], -0.25f, 0.01f);
        EXPECT_NEAR (m->getPlayPosition(), 0.075 + 960.0 / 48000.0, 1e-9);

        m->stop();
        EXPECT_FALSE (m->isPlaying());
        // The file is still loaded and the input is silent, so a stopped player must add exactly
        // nothing; hence the comparison with 0 without a tolerance.
        const auto stopped = run (*m, 480, 240);
        for (float v : stopped.left)
            ASSERT_EQ (v, 0.0f);
        m->stopAndRewind();
        playWhenReady (*m, 960);
        // Playback had stopped at 0.095 s, in the negative half. Going on from there would give
        // -0.25, so +0.25 at frame 300 shows that the rewind took effect.
        EXPECT_NEAR (run (*m, 480, 240).left[300], 0.25f, 0.01f) << "rewound: the first half again";
    }

    //==============================================================================
    // A known signal recorded at 48 kHz reads back as 2-channel 16-bit 48 kHz
    // audio equal to the module's output within one step, with the writer held
    // still for 200 ms in the middle: nothing is lost.
    TEST (SpoolixModule, RecordsTheOutputExactlyEvenWithTheWriterStalled)
    {
        const auto folder = SpoolixFiles::folder ("record");
        const auto target = folder.getChildFile ("take.wav");
        // Level 0.4 is a gain of 0.8, which makes output and input differ. A file that matches the
        // output therefore shows that the signal is recorded after the level.
        auto m = makeSpoolix (48000.0f, 128, 2, 0.4f);
        ASSERT_TRUE (m->startRecording (target));
        EXPECT_TRUE (m->isRecording());
        EXPECT_EQ (m->getRecordingTarget(), target);

        const int total = 48000;
        Stereo out { std::vector<float> ((size_t) total), std::vector<float> ((size_t) total) };
        // The buffers are filled here and not through run(), because the stall below has to begin
        // and end at chosen blocks.
        for (int i = 0; i < total; ++i)
        {
            out.left[(size_t) i] = noiseAt (i, 0);
            out.right[(size_t) i] = noiseAt (i, 1);
        }
        for (int start = 0; start < total; start += 128)
        {
            // The helpers stand still from block 40 to block 300, so 260 blocks or 33280 frames,
            // about 0.7 s of audio, have to be held until writing resumes.
            if (start == 128 * 40)
                m->stallHelpersForTests (true);
            if (start == 128 * 300)
            {
                // The pause comes before the release, so the stall lasts at least 200 ms of real
                // time however quickly the blocks were processed.
                std::this_thread::sleep_for (std::chrono::milliseconds (200));
                m->stallHelpersForTests (false);
            }
            // 48000 / 128 is exactly 375 blocks, so a fixed size of 128 does not run past the end.
            // A total that is not a multiple of 128 would need a shorter last block.
            m->process (out.left.data() + start, out.right.data() + start, 128);
        }
        // The file is read right after this call with no further wait, so stopRecording has to
        // return with everything written and the header complete.
        m->stopRecording();
        EXPECT_FALSE (m->isRecording());
        EXPECT_EQ (m->getDroppedBlocks(), 0);

        const auto r = readBack (target);
        ASSERT_TRUE (r.ok);
        EXPECT_EQ (r.channels, 2);
        EXPECT_EQ (r.rate, 48000);
        // Fatal on a mismatch, because the loop below indexes the samples up to 2 * total - 1.
        ASSERT_EQ (r.frames, total);
        for (int i = 0; i < total; ++i)
        {
            // `out` holds what the module put out, since processing was in place. One 16-bit step
            // is 1 / 32767, about 0.00003.
            ASSERT_NEAR (r.samples[(size_t) (2 * i)], out.left[(size_t) i], 1.0 / 32767) << i;
            ASSERT_NEAR (r.samples[(size_t) (2 * i + 1)], out.right[(size_t) i], 1.0 / 32767) << i;
        }

        m->stopRecording(); // twice: harmless
        EXPECT_FALSE (m->startRecording (target)) << "an existing file is never replaced";
        EXPECT_EQ (readBack (target).frames, total);
    }

    // Every way a recording can end leaves a valid file holding every block.
    TEST (SpoolixModule, EveryEndingFinishesAValidFile)
    {
        const auto folder = SpoolixFiles::folder ("endings");
        enum Ending
        {
            stopCalled,
            moduleDeleted,
            rateChanged,
            neverProcessed
        };
        struct Case
        {
            const char* name;
            Ending ending;
            int blocks;
        };
        // The case without blocks expects 0 frames: a recording that starts and stops with no
        // audio in between must still leave a readable file.
        for (const auto& c : { Case { "stop", stopCalled, 20 }, Case { "deleted", moduleDeleted, 20 },
                               Case { "rate change", rateChanged, 20 }, Case { "no block", neverProcessed, 0 } })
        {
            SCOPED_TRACE (c.name);
            const auto target = folder.getChildFile (juce::String (c.name) + ".wav");
            // The module has one input here, yet the file is expected to have two channels, as the
            // recording takes the stereo output.
            auto m = makeSpoolix (48000.0f, 64, 1);
            ASSERT_TRUE (m->startRecording (target));
            run (*m, 64 * c.blocks, 64, noiseAt);
            switch (c.ending)
            {
                case stopCalled:
                case neverProcessed: m->stopRecording(); break;
                // Nothing calls stopRecording in this case, so the destructor has to finish the
                // file. The pointer is empty afterwards and must not be used below.
                case moduleDeleted: m.reset(); break;
                case rateChanged:
                    // A WAV file has a single rate, so changing the module's rate ends the
                    // recording. The file keeps 48000 Hz and its 20 x 64 = 1280 frames; the 640
                    // frames run at the new rate stay out.
                    m->setSampleRate (44100.0f);
                    m->prepare();
                    EXPECT_FALSE (m->isRecording());
                    run (*m, 640, 64, noiseAt); // after the change: not in the file
                    break;
            }
            const auto r = readBack (target);
            ASSERT_TRUE (r.ok);
            EXPECT_EQ (r.channels, 2);
            EXPECT_EQ (r.rate, 48000);
            EXPECT_EQ (r.frames, 64 * c.blocks);
        }
    }

    //==============================================================================
    // Paths that must not block, be opened or be kept as files: the player's text
    // keeps them, nothing loads. The recorded-file name is never opened.
    // A damaged float file (samples of 3e38, NaN, infinity) plays as a signal
    // the next module can take: silence for what is not a number, at most 24 dB
    // over full scale for the rest.
    TEST (SpoolixModule, DamagedFloatSamplesPlayBounded)
    {
        WavBytes::Spec s;
        // Format 3 is IEEE float in a WAV header. Unlike integer samples, floats can hold NaN,
        // infinity and values far beyond full scale.
        s.format = 3;
        s.bits = 32;
        std::vector<float> values (4800, 0.25f);
        // As 97 leaves remainder 1 when divided by 3, the three kinds take turns: 0 is huge, 97 is
        // NaN, 194 is minus infinity, 291 is huge again. Between them lie 96 normal samples.
        for (size_t i = 0; i < values.size(); i += 97)
            values[i] = i % 3 == 0 ? 3.0e38f : (i % 3 == 1 ? std::nanf ("") : -INFINITY);
        s.sampleBytes = WavBytes::floats (s, values);
        const auto bytes = WavBytes::image (s);
        const auto file = SpoolixFiles::folder ("damaged").getChildFile ("loud.wav");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        auto m = makeSpoolix (48000.0f, 128, 2);
        ASSERT_TRUE (m->loadAudioFile (file.getFullPathName()));
        playWhenReady (*m, 2048);
        const auto out = run (*m, 2048, 128);
        float peak = 0.0f;
        for (const auto* channel : { &out.left, &out.right })
            for (float v : *channel)
            {
                // Checked before the peak is updated, because std::max (peak, NaN) returns peak
                // and would hide the bad sample.
                ASSERT_TRUE (std::isfinite (v));
                peak = std::max (peak, std::abs (v));
            }
        // 24 dB is a factor of about 15.8, taken as 16. Half as much again for ringing puts the
        // limit at 24.
        EXPECT_LE (peak, 16.0f * 1.5f) << "bounded (the resampler may ring a little past the bound)";
        // Plain silence would meet the upper bound too, so the normal samples at 0.25 have to be
        // heard.
        EXPECT_GT (peak, 0.2f) << "the rest of the file still plays";
    }

    TEST (SpoolixModule, UnusablePathsNeverBlockOrOpen)
    {
        const auto folder = SpoolixFiles::folder ("paths");
        const auto fifo = folder.getChildFile ("pipe.wav");
        // Opening a named pipe for reading blocks until something opens it for writing, and
        // nothing does here. A module that tried would hang the test.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        const auto good = SpoolixFiles::writeWav ("short.wav", 48000.0, 1, 480, [] (int, int) { return 0.5f; });

        // Besides the pipe these cover a device that can be read without end, a folder, a relative
        // name, a missing file, empty text, a network path and two home-directory forms.
        const juce::String texts[] = { fifo.getFullPathName(), "/dev/zero", folder.getFullPathName(), "short.wav",
                                       folder.getChildFile ("missing.wav").getFullPathName(), "", "\\\\server\\share\\x.wav",
                                       "~/short.wav", "~nosuchuser/../short.wav" };
        for (const auto& text : texts)
        {
            SCOPED_TRACE (text);
            auto m = makeSpoolix (48000.0f, 128, 2);
            // A usable file is loaded first, so the checks below also show that an unusable path
            // unloads the previous one.
            ASSERT_TRUE (m->loadAudioFile (good.getFullPathName()));
            m->setText (Spoolix::audioFilePath, text);
            EXPECT_FALSE (m->isLoaded());
            // The text is kept exactly as given, even though it does not load.
            EXPECT_EQ (m->getText (Spoolix::audioFilePath), text);
            EXPECT_EQ (m->getLengthInSeconds(), 0.0);
            EXPECT_EQ (m->getPlayPosition(), 0.0);
            m->setText (Spoolix::recordedAudioFilePath, text);
            EXPECT_EQ (m->getText (Spoolix::recordedAudioFilePath), text);
            m->play();
            const auto out = run (*m, 1024, 128);
            for (float v : out.left)
                ASSERT_EQ (v, 0.0f);
        }
        // The pipe was also set as the recorded-file name above, so its survival shows that
        // setting that name does not clear the old file away.
        EXPECT_TRUE (fifo.exists()) << "the recorded-file name is never deleted";
        fifo.deleteFile();
    }

    //==============================================================================
    TEST (SpoolixModule, DefaultStateAndRoundTrip)
    {
        // This module has not been prepared, so writing the state must not depend on a sample rate
        // or block size.
        Spoolix m;
        const auto state = m.createModuleStateXml();
        EXPECT_EQ (state->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
                   "<MODULESTATE><Text property=\"AudioFilePath\" type=\"text\"></Text><Text property=\"RecordedAudioFilePath\" "
                   "type=\"text\"></Text><Value property=\"OnBypass\" type=\"number\">0.00000</Value><Value property=\"OutputLevel\" "
                   "type=\"number\">0.50000</Value></MODULESTATE>");

        const auto file = SpoolixFiles::writeWav ("state.wav", 48000.0, 1, 480, [] (int, int) { return 0.1f; });
        auto a = makeSpoolix (48000.0f, 128, 2);
        a->setText (Spoolix::audioFilePath, file.getFullPathName());
        // This file need not exist: the recorded name is kept as plain text, here with spaces and
        // brackets to be preserved.
        a->setText (Spoolix::recordedAudioFilePath, "/somewhere/else/take (2).wav");
        a->setParameter (Spoolix::onBypass, 1.0f);
        a->setParameter (Spoolix::outputLevel, 0.3f);
        const auto written = a->createModuleStateXml()->toString();

        auto b = makeSpoolix (48000.0f, 128, 2);
        auto xml = juce::parseXML (written);
        b->readModuleStateXml (xml->getFirstChildElement(), nullptr, true);
        EXPECT_TRUE (b->isLoaded()) << "restoring the path loads the file";
        // Comparing the whole text covers both paths and both values at once; 0.3 is written with
        // five decimals and comes back unchanged.
        EXPECT_EQ (b->createModuleStateXml()->toString(), written);
    }

    //==============================================================================
    // Transport and recording commands from another thread while blocks run.
    TEST (SpoolixModule, CommandsRaceTheAudioThread)
    {
        const auto folder = SpoolixFiles::folder ("race");
        const auto file = SpoolixFiles::writeWav ("race.wav", 44100.0, 2, 22050, noiseAt);
        auto m = makeSpoolix (48000.0f, 64, 2);
        // The only variables of the test that both threads touch besides the module, so they are
        // atomic to keep the test itself free of data races.
        std::atomic<bool> stop { false }, finite { true };
        std::thread audio ([&] {
            std::vector<float> l (64), r (64);
            int blocks = 0;
            // Runs at least 100 blocks even if `stop` is set early, so the audio thread has work
            // to do on a slow start.
            while (! stop.load() || blocks < 100)
            {
                for (int i = 0; i < 64; ++i)
                    l[(size_t) i] = r[(size_t) i] = noiseAt (blocks * 64 + i, 0);
                m->process (l.data(), r.data(), 64);
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (l[(size_t) i]) || ! std::isfinite (r[(size_t) i]))
                        finite = false;
                ++blocks;
                // One block of 64 frames lasts 1.33 ms at 48 kHz, so a pause of 0.2 ms lets blocks
                // come faster than real time and meet the commands more often.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
        for (int k = 0; k < 30; ++k)
        {
            // Every fifth round (k = 4, 9, ...) loads a missing file, so playback also loses its
            // file while blocks are running.
            m->loadAudioFile (k % 5 == 4 ? juce::String ("/missing.wav") : file.getFullPathName());
            m->play();
            m->setLooping (k % 2 == 0);
            // Runs from 0 to 0.29 s, inside the 0.5 s file.
            m->setPlayPosition (0.01 * k);
            m->setParameter (Spoolix::outputLevel, (float) (k % 4) / 4.0f);
            // A recording starts at k = 0, 3, 6 and so on and is stopped two rounds later, so the
            // ten takes go to ten new names and span several load, seek and level changes.
            if (k % 3 == 0)
                m->startRecording (folder.getChildFile ("take" + juce::String (k) + ".wav"));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            m->getPlayPosition();
            if (k % 3 == 2)
                m->stopRecording();
            if (k % 7 == 0)
                m->stop();
        }
        m->stopRecording();
        stop = true;
        // The thread uses the module and local variables by reference, so it must be joined before
        // they go. No ASSERT stands between its start and this line: an early return would destroy
        // a running thread and end the program.
        audio.join();
        EXPECT_TRUE (finite.load());
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
            EXPECT_TRUE (readBack (f).ok) << f.getFileName();
    }
}

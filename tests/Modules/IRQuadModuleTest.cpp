// The IRQuad module (id 2105): identity and tables, its initial sound, the
// bypass fade, delays, the stereo announcement, refused paths, builds asked
// from other threads, buffers by capacity, state forms and round trips, and
// builds racing the audio thread (run under ThreadSanitizer too).

#include "Modules/ModuleFxIRQuadModel.h"
#include "Platform/PlatformPaths.h"
#include "support/AllocationCounter.h"
#include "support/WavBytes.h"
#include "support/FileNamespace.h"
#include "support/ModuleTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using IRQ = ModuleFxIRQuadModel;

    using ModuleTestKit::Listener;
    using ModuleTestKit::noise;
    using ModuleTestKit::pump;
    using ModuleTestKit::set;

    std::unique_ptr<IRQ> makeIRQuad (float rate, int blockSize, int inputs)
    {
        return ModuleTestKit::prepared<IRQ> (rate, blockSize, inputs);
    }

    // Runs x through the module in blocks; returns left and right.
    std::pair<std::vector<float>, std::vector<float>> run (IRQ& m, const std::vector<float>& x, int blockSize,
                                                           const std::vector<float>* xRight = nullptr)
    {
        std::vector<float> l (x), r (xRight != nullptr ? *xRight : x);
        for (size_t start = 0; start < x.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min<size_t> ((size_t) blockSize, x.size() - start);
            m.process (l.data() + start, r.data() + start, n);
        }
        return { l, r };
    }

    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    //==============================================================================
    TEST (IRQuadModule, IdentityParametersAndTexts)
    {
        IRQ m;
        EXPECT_STREQ (m.getName(), "IRQuad");
        EXPECT_EQ (m.getDescriptiveName(), "Multi purpose quad IR loader with various routing configuration.");
        EXPECT_EQ (m.getCategory(), "Other");
        EXPECT_EQ (m.getNumParameters(), 24);
        const char* names[] = { "OnBypass", "StereoOn", "IRType", "IR1On", "IR1PhaseOn", "IR1Delay", "IR1Level", "IR1Pan",
                                "IR2On", "IR2PhaseOn", "IR2Delay", "IR2Level", "IR2Pan", "IR3On", "IR3PhaseOn", "IR3Delay",
                                "IR3Level", "IR3Pan", "IR4On", "IR4PhaseOn", "IR4Delay", "IR4Level", "IR4Pan", "OutputLevel" };
        const float defaults[] = { 1, 0, 0, 1, 0, 0.5f, 1, 0.5f, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0.5f, 1, 0.5f, 0.2f };
        for (int p = 0; p < 24; ++p)
        {
            EXPECT_STREQ (m.getParameterName (p), names[p]);
            EXPECT_EQ (m.getDefaultValue (p), defaults[p]) << names[p];
            EXPECT_EQ (m.getParameter (p), defaults[p]) << names[p];
        }
        const char* texts[] = { "dry signal", "empty", "empty", "empty" };
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_EQ (m.getTextName (t), "IR" + juce::String (t + 1) + "Path");
            EXPECT_EQ (m.getText (t), texts[t]);
            EXPECT_EQ (m.getDefaultText (t), "");
        }
        EXPECT_EQ (m.getText (4), "");
    }

    //==============================================================================
    // The initial state is a unit impulse at 0 times the output level 0.2, in
    // every channel arrangement and at both response lengths; bypassed, the
    // input passes untouched.
    TEST (IRQuadModule, InitialStateAndBypass)
    {
        const auto x = noise (3000, 1);
        const auto y = noise (3000, 2);
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (int inputs : { 1, 2 })
                for (bool stereo : { false, true })
                {
                    SCOPED_TRACE (juce::String (rate) + " Hz, inputs " + juce::String (inputs) + ", stereo " + juce::String ((int) stereo));
                    auto m = makeIRQuad (rate, 128, inputs);
                    set (*m, IRQ::stereoOn, stereo ? 1.0f : 0.0f);
                    const auto out = run (*m, x, 128, &y);
                    const auto& wantRight = inputs == 1 ? x : y;
                    // Stereo from a centred dry slot: half on each side before
                    // normalisation, so both sides at full level after it.
                    for (size_t i = 0; i < x.size(); ++i)
                    {
                        ASSERT_NEAR (out.first[i], 0.2f * x[i], 1e-6f) << i;
                        ASSERT_NEAR (out.second[i], 0.2f * wantRight[i], 1e-6f) << i;
                    }

                    auto off = makeIRQuad (rate, 128, inputs);
                    off->setParameter (IRQ::onBypass, 0.0f);
                    off->prepare();
                    const auto passed = run (*off, x, 128, &y);
                    EXPECT_EQ (passed.first, x);
                    EXPECT_EQ (passed.second, wantRight);
                }
    }

    // The response prepare builds is the one in play once prepare returns, so
    // that a build the timer may start meanwhile cannot leave the first blocks
    // on the convolver's silent initial response; a later change then takes
    // over by a crossfade.
    TEST (IRQuadModule, ThePreparedResponsePlaysFromTheFirstBlock)
    {
        auto m = makeIRQuad (48000.0f, 64, 1);
        EXPECT_EQ (m->getConvolver().getActiveImpulse (0)[0], 1.0);
        EXPECT_EQ (m->getConvolver().getHandOverState(), ImpulseHandOverState::idle);

        std::vector<float> l (64, 0.5f), r (64, 0.5f);
        m->process (l.data(), r.data(), 64);
        EXPECT_NEAR (l[63], 0.2f * 0.5f, 1e-6f);
        set (*m, IRQ::slotBase (0) + IRQ::slotLevel, 0.0f); // a lone slot at level 0: silent
        l.assign (64, 0.5f);
        r.assign (64, 0.5f);
        m->process (l.data(), r.data(), 64);
        EXPECT_TRUE (m->getConvolver().isCrossfading());
        EXPECT_NEAR (l[63], 0.2f * 0.5f, 1e-6f) << "the old response plays on at first";
    }

    //==============================================================================
    TEST (IRQuadModule, BypassFadeLengths)
    {
        struct Case
        {
            float rate;
            int length;
        };
        for (const auto& c : { Case { 44100.0f, 198 }, Case { 48000.0f, 215 }, Case { 96000.0f, 431 } })
        {
            SCOPED_TRACE (c.rate);
            auto m = makeIRQuad (c.rate, 1024, 1);
            std::vector<float> ones (1024, 1.0f);
            run (*m, ones, 1024); // settled at 0.2
            set (*m, IRQ::onBypass, 0.0f);
            const auto out = run (*m, ones, 1024);
            EXPECT_EQ (m->getFadeLength(), c.length);
            EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
            // From 0.2 to 1 (dry) in a straight line over the fade's length (the
            // fade's last float step may end one sample later).
            for (int i = 0; i < c.length; ++i)
                ASSERT_NEAR (out.first[(size_t) i], 0.2f + 0.8f * (float) i / (float) c.length, 2e-4f) << i;
            for (int i = c.length + 2; i < 1024; ++i)
                ASSERT_EQ (out.first[(size_t) i], 1.0f) << i;
        }
    }

    //==============================================================================
    // The delay is 400 (800 above 62 kHz) steps wide, 0.5 giving 0: heard as the
    // dry slot's impulse moving.
    TEST (IRQuadModule, DelayRanges)
    {
        struct Case
        {
            float rate, value;
            int delay;
        };
        const Case cases[] = {
            { 48000.0f, 0.0f, -200 },
            { 48000.0f, 0.5f, 0 },
            { 48000.0f, 1.0f, 200 },
            { 62000.0f, 1.0f, 200 },
            { 48000.0f, 0.75f, 100 },
            { 88200.0f, 0.0f, -400 },
            { 96000.0f, 1.0f, 400 },
            { 96000.0f, 0.75f, 200 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.value));
            auto m = makeIRQuad (c.rate, 256, 1);
            set (*m, IRQ::slotBase (0) + IRQ::slotDelay, c.value);
            EXPECT_EQ (m->getSlotDelay (0), c.delay);

            std::vector<float> impulse (1024, 0.0f);
            impulse[0] = 1.0f;
            const auto out = run (*m, impulse, 256);
            for (int i = 0; i < 1024; ++i)
                ASSERT_NEAR (out.first[(size_t) i], i == c.delay ? 0.2f : 0.0f, 1e-6f) << i; // a negative delay: silence
        }
    }

    //==============================================================================
    TEST (IRQuadModule, StereoAnnouncement)
    {
        auto m = makeIRQuad (48000.0f, 128, 1);
        Listener listener;
        listener.listenFromNow (*m);

        set (*m, IRQ::stereoOn, 1.0f);
        set (*m, IRQ::stereoOn, 1.0f);
        pump();
        ASSERT_EQ (listener.messages.size(), 1);
        EXPECT_EQ (listener.messages[0], "ModuleViewController arrangeModelInputsOutputs");
        EXPECT_EQ (m->getNumOutputsUsed(), 2);
        set (*m, IRQ::stereoOn, 0.0f);
        pump();
        EXPECT_EQ (listener.messages.size(), 2);
        EXPECT_EQ (m->getNumOutputsUsed(), 1);

        std::thread other ([&] { m->setParameter (IRQ::stereoOn, 1.0f); });
        other.join();
        for (int wait = 0; wait < 40 && listener.messages.size() < 3; ++wait)
            pump (10);
        EXPECT_EQ (listener.messages.size(), 3);

        auto two = makeIRQuad (48000.0f, 128, 2);
        two->addActionListener (&listener);
        set (*two, IRQ::stereoOn, 1.0f);
        pump();
        EXPECT_EQ (listener.messages.size(), 3) << "two inputs: nothing to announce";
        EXPECT_EQ (two->getNumOutputsUsed(), 2);
        two->removeActionListener (&listener);
        m->removeActionListener (&listener);
    }

    //==============================================================================
    // A file slot sounds as its response; a path that cannot be used leaves the
    // slot silent with its reason and text, without blocking.
    TEST (IRQuadModule, FileSlotsAndRefusedPaths)
    {
        const auto folder = Platform::commonApplicationDataDirectory().getChildFile ("irquad-paths");
        folder.createDirectory();
        const auto fifo = folder.getChildFile ("pipe.wav");
        fifo.deleteFile();
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

        WavBytes::Spec spec;
        spec.format = 3;
        spec.bits = 32;
        spec.sampleBytes = WavBytes::floats (spec, { 0.0f, 0.0f, 0.5f, 0.25f });
        const auto response = folder.getChildFile ("response.wav");
        WavBytes::write (response, spec);
        // The same samples under a header rate no conversion reaches.
        spec.sampleRate = 0;
        const auto noRate = folder.getChildFile ("no-rate.wav");
        WavBytes::write (noRate, spec);

        struct Case
        {
            const char* name;
            juce::String text;
            WavFileReader::Refusal reason;
        };
        const Case cases[] = {
            { "file", response.getFullPathName(), WavFileReader::Refusal::none },
            { "missing", folder.getChildFile ("missing.wav").getFullPathName(), WavFileReader::Refusal::cannotOpen },
            { "FIFO", fifo.getFullPathName(), WavFileReader::Refusal::cannotOpen },
            { "folder", folder.getFullPathName(), WavFileReader::Refusal::cannotOpen },
            { "device", "/dev/zero", WavFileReader::Refusal::cannotOpen },
            { "relative", "response.wav", WavFileReader::Refusal::cannotOpen },
            { "header rate 0 Hz", noRate.getFullPathName(), WavFileReader::Refusal::badSampleRate },
            { "stored with backslashes", juce::String (response.getFullPathName()).replaceCharacter ('/', '\\'),
              WavFileReader::Refusal::none },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto m = makeIRQuad (48000.0f, 64, 1);
            m->setIRPath (0, c.text);
            m->textChanged (0);
            EXPECT_EQ (m->getSlotRefusal (0), c.reason);
            EXPECT_EQ (m->getText (0), c.text);
            std::vector<float> impulse (64, 0.0f);
            impulse[0] = 1.0f;
            const auto out = run (*m, impulse, 64);
            const bool sounds = c.reason == WavFileReader::Refusal::none;
            // The file: 0.5 peak at 2 normalised to 1, the fade's 0.08 at its end.
            EXPECT_NEAR (out.first[2], sounds ? 0.2f : 0.0f, 1e-6f);
            EXPECT_NEAR (out.first[3], sounds ? 0.2f * 0.5f * 0.08f : 0.0f, 1e-6f);
            EXPECT_NEAR (out.first[0], 0.0f, 1e-6f);
        }
        fifo.deleteFile();
    }

    //==============================================================================
    // A stored "IRType" of 5 clamps to routing 4 (IR1 dry at 0 and nothing else:
    // still the unit impulse), never to silence.
    TEST (IRQuadModule, StateFormsAndReading)
    {
        IRQ m;
        const auto state = m.createModuleStateXml();
        ASSERT_EQ (state->getNumChildElements(), 28);
        EXPECT_EQ (toText (*state->getChildElement (0)), "<Value property=\"OnBypass\" type=\"boolean\">true</Value>");
        EXPECT_EQ (toText (*state->getChildElement (2)), "<Value property=\"IRType\" type=\"number\">0</Value>");
        EXPECT_EQ (toText (*state->getChildElement (5)), "<Value property=\"IR1Delay\" type=\"number\">0.50000</Value>");
        EXPECT_EQ (toText (*state->getChildElement (23)), "<Value property=\"OutputLevel\" type=\"number\">0.20000</Value>");
        EXPECT_EQ (toText (*state->getChildElement (24)), "<Text property=\"IR1Path\" type=\"text\">dry signal</Text>");
        EXPECT_EQ (toText (*state->getChildElement (27)), "<Text property=\"IR4Path\" type=\"text\">empty</Text>");

        struct Case
        {
            const char* stored;
            float value;
            const char* written;
        };
        for (const auto& c : { Case { "3", 0.75f, "3" }, Case { "4", 1.0f, "4" }, Case { "5", 1.0f, "4" }, Case { "-2", 0.0f, "0" } })
        {
            SCOPED_TRACE (c.stored);
            auto r = makeIRQuad (48000.0f, 128, 1);
            auto xml = juce::parseXML (juce::String ("<MODULESTATE><Value property=\"IRType\" type=\"number\">") + c.stored
                                       + "</Value><Junk property=\"IRType\">2</Junk></MODULESTATE>");
            r->readModuleStateXml (xml->getFirstChildElement(), nullptr, true);
            EXPECT_EQ (r->getParameter (IRQ::irType), c.value);
            EXPECT_EQ (r->createModuleStateXml()->getChildElement (2)->getAllSubText(), c.written);
            std::vector<float> impulse (64, 0.0f);
            impulse[0] = 1.0f;
            EXPECT_NEAR (run (*r, impulse, 64).first[0], 0.2f, 1e-6f);
        }
    }

    TEST (IRQuadModule, StateRoundTripsByteForByte)
    {
        auto a = makeIRQuad (48000.0f, 128, 2);
        for (int p = 1; p < IRQ::numIRQuadParameters; ++p)
            set (*a, p, (float) ((p * 37) % 11) / 10.0f);
        a->setText (1, WavBytes::testResponseFile().getFullPathName());
        a->setText (2, "dry signal");
        a->setText (3, "/no/such file/é.wav");
        for (int t = 1; t < 4; ++t)
            a->textChanged (t);
        const auto first = toText (*a->createModuleStateXml());

        auto b = makeIRQuad (48000.0f, 128, 2);
        auto xml = juce::parseXML (first);
        b->readModuleStateXml (xml->getFirstChildElement(), nullptr, true);
        EXPECT_EQ (toText (*b->createModuleStateXml()), first);
        const auto x = noise (4096, 5);
        EXPECT_EQ (run (*a, x, 128).first, run (*b, x, 128).first) << "restored modules sound the same";
    }

    //==============================================================================
    // Changes from another thread never build there: the timer builds them.
    TEST (IRQuadModule, ChangesFromAnotherThreadBuildOnTheMessageThread)
    {
        auto m = makeIRQuad (48000.0f, 64, 1);
        const int before = m->getRebuildCount();
        const size_t allocations = ModuleTestKit::allocationsOnAnotherThread ([&] {
            set (*m, IRQ::slotBase (0) + IRQ::slotDelay, 1.0f);
            set (*m, IRQ::irType, 0.5f);
        });
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (m->getRebuildCount(), before);
        EXPECT_TRUE (m->isRebuildPending());
        for (int wait = 0; wait < 40 && m->isRebuildPending(); ++wait)
            pump (10);
        EXPECT_EQ (m->getRebuildCount(), before + 1);
        std::vector<float> impulse (512, 0.0f);
        impulse[0] = 1.0f;
        EXPECT_NEAR (run (*m, impulse, 64).first[200], 0.2f, 1e-6f);
    }

    //==============================================================================
    // Blocks longer than prepared run in pieces: same output, no allocation.
    TEST (IRQuadModule, LongBlocksInPiecesWithoutAllocating)
    {
        const auto x = noise (8192, 9);
        auto a = makeIRQuad (48000.0f, 128, 2);
        auto b = makeIRQuad (48000.0f, 128, 2);
        for (auto* m : { a.get(), b.get() })
        {
            m->setText (0, WavBytes::testResponseFile().getFullPathName());
            m->textChanged (0);
        }
        const auto small = run (*a, x, 128);
        std::vector<float> l (x), r (x);
        AllocationCounter::Scope scope;
        b->process (l.data(), r.data(), (int) x.size());
        EXPECT_EQ (scope.count(), 0u);
        EXPECT_EQ (b->getBufferCapacity(), 128);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (l[i], small.first[i], 1e-6f) << i;
    }

    //==============================================================================
    // Builds on the message thread while an audio thread runs blocks: the
    // response each block plays is always one of the complete ones (a dry slot
    // at delay 0 or at delay 150, never both or neither), every sample finite,
    // no allocation on the audio thread.
    TEST (IRQuadModule, NoBlockRunsWithAPartialResponse)
    {
        auto m = makeIRQuad (48000.0f, 64, 2);
        std::atomic<bool> whole { true };
        ModuleTestKit::AudioThreadRun audio (*m, [&] {
            for (int ch = 0; ch < 2; ++ch)
            {
                const double* h = m->getConvolver().getActiveImpulse (ch);
                double sum = 0.0;
                for (int i = 0; i < IRQuad::capacity; ++i)
                    sum += std::abs (h[i]);
                // From the first block on: the response prepare built plays
                // even while a build runs at that block.
                if (sum != 1.0 || (h[0] != 1.0 && h[150] != 1.0))
                    whole = false;
            }
        });

        for (int k = 0; k < 60; ++k)
            set (*m, IRQ::slotBase (0) + IRQ::slotDelay, k % 2 == 0 ? 0.875f : 0.5f); // 150 or 0 samples
        audio.stop();
        EXPECT_TRUE (whole.load());
        EXPECT_TRUE (audio.allFinite());
        EXPECT_EQ (audio.allocations(), 0u);
        EXPECT_GE (audio.blocks(), 50);
        EXPECT_EQ (m->getConvolver().getActiveImpulse (0)[0], 1.0) << "the last build (delay 0) plays in the end";
    }
}

// The Cabinet Modeler module (id 200) on synthetic cabinet files: routing,
// the stereo announcement, the bypass fade, rebuilds asked for from another
// thread, buffers by capacity, the missing-data flag and the state forms.

#include "Modules/ModuleCabinetStandardModel.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/CabinetFiles.h"
#include "support/FileNamespace.h"
#include "support/PresetFiles.h"
#include "support/ModuleTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Cabinet = ModuleCabinetStandardModel;

    // A cabinet whose every response is a unit impulse at sample 0 (so the
    // module's response is a scaled impulse at 96 kHz), and one whose responses
    // differ (so a change of position is audible).
    const char* impulseCabinet = "Unit Cabinet";
    const char* impulseMic = "Unit Mic";

    void installCabinets()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        CabinetFiles::write (Platform::cabinetFolder().getChildFile (impulseCabinet).getChildFile (juce::String (impulseMic) + ".dat"),
                             [] (int, int, int i) { return i == 0 ? 1.0f : 0.0f; });
    }

    using ModuleTestKit::Listener;
    using ModuleTestKit::noise;
    using ModuleTestKit::pump;
    using ModuleTestKit::set;

    std::unique_ptr<Cabinet> makeCabinet (float rate, int blockSize, int inputs, bool useImpulseCabinet = true)
    {
        installCabinets();
        return ModuleTestKit::prepared<Cabinet> (rate, blockSize, inputs, [&] (Cabinet& m) {
            m.setText (Cabinet::cabTypeA, useImpulseCabinet ? impulseCabinet : CabinetFiles::testCabinet);
            m.setText (Cabinet::micTypeA, useImpulseCabinet ? impulseMic : CabinetFiles::testMicrophone);
            m.setText (Cabinet::cabTypeB, CabinetFiles::testCabinet);
            m.setText (Cabinet::micTypeB, CabinetFiles::testMicrophone);
        });
    }

    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    //==============================================================================
    TEST (CabinetModule, IdentityParametersAndTexts)
    {
        auto m = createModule (200);
        ASSERT_NE (dynamic_cast<Cabinet*> (m.get()), nullptr);
        EXPECT_STREQ (m->getName(), "Cabinet Modeler");
        EXPECT_EQ (m->getDescriptiveName(), "Various cabinet and mic models.");
        EXPECT_EQ (m->getFormat(), "Effect");
        EXPECT_EQ (m->getCategory(), "Cabinet");
        EXPECT_EQ (m->getVersion(), "1.0.0");
        EXPECT_EQ (moduleIdForName ("Cabinet Modeler"), 200);

        const char* names[] = { "OnBypass", "StereoOn", "CabOnA", "MicPhaseOnA", "MicAngleA", "MicAxisA", "MicDistanceA",
                                "MicDelayA", "MicPanningA", "MicVolumeA", "CabOnB", "MicPhaseOnB", "MicAngleB", "MicAxisB",
                                "MicDistanceB", "MicDelayB", "MicPanningB", "MicVolumeB", "MicMixAB", "MicVolumeAB" };
        ASSERT_EQ (m->getNumParameters(), 20);
        for (int i = 0; i < 20; ++i)
        {
            EXPECT_STREQ (m->getParameterName (i), names[i]);
            const float expected = i == 0 ? 1.0f : (i == 8 || i == 9 || i >= 16) ? 0.5f
                                                                                 : 0.0f;
            EXPECT_EQ (m->getDefaultValue (i), expected) << names[i];
            EXPECT_EQ (m->getParameter (i), expected) << names[i];
        }
        EXPECT_STREQ (m->getParameterName (20), "");

        auto& texts = dynamic_cast<TextParameterModel&> (*m);
        ASSERT_EQ (texts.getNumTexts(), 4);
        const char* keys[] = { "CabTypeA", "MicTypeA", "CabTypeB", "MicTypeB" };
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_EQ (texts.getTextName (t), keys[t]);
            EXPECT_EQ (texts.getText (t), "");
            EXPECT_EQ (texts.getDefaultText (t), "");
        }
        EXPECT_EQ (texts.getTextName (4), "");
    }

    // Both slots off: the output is the input, bit for bit, in every routing.
    TEST (CabinetModule, BothSlotsOffPassTheInputExactly)
    {
        for (int inputs : { 1, 2 })
            for (float stereo : { 0.0f, 1.0f })
            {
                auto m = makeCabinet (48000.0f, 128, inputs);
                set (*m, Cabinet::stereoOn, stereo);
                auto left = noise (1000, 1u), right = noise (1000, 2u);
                const auto inLeft = left, inRight = right;
                m->process (left.data(), right.data(), 1000);
                EXPECT_EQ (left, inLeft);
                EXPECT_EQ (right, inRight);
            }
    }

    // The response prepare builds is the one in play once prepare returns: a
    // build the timer may start meanwhile cannot leave the first blocks on the
    // convolver's silent initial response.
    TEST (CabinetModule, ThePreparedResponsePlaysFromTheFirstBlock)
    {
        auto m = makeCabinet (48000.0f, 128, 1);
        set (*m, Cabinet::cabOnA, 1.0f);
        m->prepare();
        EXPECT_EQ (m->getConvolver().getHandOverState(), ImpulseHandOverState::idle);
        double sum = 0.0;
        for (int i = 0; i < ZeroLatencyConvolver::impulseLength; ++i)
            sum += std::abs (m->getConvolver().getActiveImpulse (0)[i]);
        EXPECT_GT (sum, 0.1);
    }

    // Routing with slot A on (a unit impulse, panned hard left at full volume in
    // the stereo mix; the mono mix has MicVolumeAB 0.5), at 96 kHz where the
    // response is used as built: the outputs are the inputs times the gains.
    TEST (CabinetModule, MonoAndStereoRouting)
    {
        struct Case
        {
            int inputs;
            bool stereo;
            float leftFromLeft, rightFromLeft, rightFromRight;
            int outputsUsed;
        };
        const Case cases[] = {
            { 2, true, 0.2f, 0.0f, 0.0f, 2 },  // each channel its own response: right's is silent
            { 2, false, 0.1f, 0.0f, 0.1f, 2 }, // both channels the same mono response
            { 1, true, 0.2f, 0.0f, 0.0f, 2 },  // left copied to right before the stereo response
            { 1, false, 0.1f, 0.1f, 0.0f, 1 }, // mono, then copied to the right
            { 0, true, 1.0f, 0.0f, 1.0f, 0 },  // no input: nothing happens
        };
        for (const auto& c : cases)
        {
            auto m = makeCabinet (96000.0f, 256, c.inputs);
            set (*m, Cabinet::micPanningA, 0.0f);
            set (*m, Cabinet::micVolumeA, 1.0f);
            set (*m, Cabinet::stereoOn, c.stereo ? 1.0f : 0.0f);
            set (*m, Cabinet::cabOnA, 1.0f);
            EXPECT_EQ (m->getNumOutputsUsed(), c.outputsUsed);

            auto left = noise (3000, 3u), right = noise (3000, 4u);
            const auto inLeft = left, inRight = right;
            for (int start = 0; start < 3000; start += 256)
                m->process (left.data() + start, right.data() + start, std::min (256, 3000 - start));
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_NEAR (left[i], c.leftFromLeft * inLeft[i], 1e-7) << c.inputs << " " << c.stereo << " at " << i;
                ASSERT_NEAR (right[i], c.rightFromLeft * inLeft[i] + c.rightFromRight * inRight[i], 1e-7)
                    << c.inputs << " " << c.stereo << " at " << i;
            }
        }
    }

    // The synthetic test cabinet sounds, and moving the microphone changes the
    // sound from the next block on.
    TEST (CabinetModule, ASlotSoundsAndFollowsItsParameters)
    {
        auto m = makeCabinet (48000.0f, 128, 2, false);
        set (*m, Cabinet::cabOnA, 1.0f);
        EXPECT_FALSE (m->hasMissingData());
        auto run = [&m] {
            auto left = noise (4096, 5u), right = noise (4096, 6u);
            m->clearState();
            for (int start = 0; start < 4096; start += 128)
                m->process (left.data() + start, right.data() + start, 128);
            return left;
        };
        const auto first = run();
        double energy = 0.0;
        for (float v : first)
            energy += (double) v * v;
        EXPECT_GT (energy, 1.0);
        set (*m, Cabinet::micAxisA, 1.0f);
        EXPECT_NE (run(), first);
        set (*m, Cabinet::micAxisA, 0.0f);
        EXPECT_EQ (run(), first);
    }

    //==============================================================================
    // Mono input: one announcement per change of the effective stereo state, sent
    // on the message thread; from another thread it waits for the timer.
    TEST (CabinetModule, StereoAnnouncements)
    {
        auto m = makeCabinet (48000.0f, 128, 1);
        Listener listener;
        listener.listenFromNow (*m);

        m->setParameter (Cabinet::stereoOn, 1.0f);
        m->setParameter (Cabinet::stereoOn, 1.0f);
        pump();
        ASSERT_EQ (listener.messages.size(), 1);
        EXPECT_EQ (listener.messages[0], "ModuleViewController arrangeModelInputsOutputs");
        EXPECT_EQ (m->getNumOutputsUsed(), 2);

        m->setParameter (Cabinet::stereoOn, 0.0f);
        m->setParameter (Cabinet::stereoOn, 0.2f);
        pump();
        EXPECT_EQ (listener.messages.size(), 2);
        EXPECT_EQ (m->getNumOutputsUsed(), 1);

        // From the audio thread: nothing sent there, the module's timer sends it.
        const size_t allocations = ModuleTestKit::allocationsOnAnotherThread ([&] { m->setParameter (Cabinet::stereoOn, 1.0f); });
        EXPECT_EQ (allocations, 0u); // sending would have allocated
        for (int wait = 0; wait < 40 && listener.messages.size() < 3; ++wait)
            pump (10);
        EXPECT_EQ (listener.messages.size(), 3);
        pump (120);
        EXPECT_EQ (listener.messages.size(), 3);
        m->removeActionListener (&listener);
    }

    //==============================================================================
    // OnBypass fades linearly over fs 0.0045 samples (single precision,
    // truncated), from processed (0.1 x with the unit cabinet in mono) to dry and
    // back; the convolution is cleared when the fade-out ends.
    TEST (CabinetModule, BypassFadeLengthsAndShape)
    {
        struct Case
        {
            float rate;
            int length;
        };
        for (const auto& c : { Case { 44100.0f, 198 }, Case { 48000.0f, 215 }, Case { 96000.0f, 431 }, Case { 192000.0f, 863 } })
        {
            EXPECT_EQ (Cabinet::bypassFadeLength (c.rate), c.length);
            auto m = makeCabinet (c.rate, 64, 1);
            set (*m, Cabinet::cabOnA, 1.0f);
            std::vector<float> left (64, 1.0f), right (64);
            m->process (left.data(), right.data(), 64);

            const int builds = m->getRebuildCount();
            set (*m, Cabinet::onBypass, 0.0f);
            EXPECT_EQ (m->getRebuildCount(), builds); // switching OnBypass builds nothing
            std::vector<float> out;
            for (int k = 0; k < c.length / 64 + 3; ++k)
            {
                std::fill (left.begin(), left.end(), 1.0f);
                m->process (left.data(), right.data(), 64);
                out.insert (out.end(), left.begin(), left.end());
            }
            EXPECT_EQ (m->getFadeLength(), c.length);
            EXPECT_EQ (m->getFadeState(), BypassFadeState::bypassed);
            // The processed level depends on the rate's conversion of the impulse;
            // the fade is linear from it to 1 in `length` steps.
            const float wet = out[0];
            for (int i = 0; i < c.length; ++i)
                ASSERT_NEAR (out[(size_t) i], wet + (1.0f - wet) * (float) i / (float) c.length, 2e-4f) << c.rate << " at " << i;
            for (size_t i = (size_t) c.length + 2; i < out.size(); ++i)
                ASSERT_EQ (out[i], 1.0f) << c.rate << " at " << i;

            // Cleared: back on, silence in gives silence out from the first sample.
            set (*m, Cabinet::onBypass, 1.0f);
            std::vector<float> zeros (64, 0.0f);
            for (int k = 0; k < 20; ++k)
            {
                std::fill (zeros.begin(), zeros.end(), 0.0f);
                m->process (zeros.data(), right.data(), 64);
                for (float v : zeros)
                    ASSERT_EQ (v, 0.0f);
            }
        }
    }

    // A toggle during a fade turns it round from the gains it reached: the
    // output never jumps by more than one fade step.
    TEST (CabinetModule, BypassReversalWithoutAJump)
    {
        // At 96 kHz the unit cabinet's response is an impulse: processed = 0.1 x.
        auto m = makeCabinet (96000.0f, 32, 1);
        set (*m, Cabinet::cabOnA, 1.0f);
        std::vector<float> block (32), right (32), out;
        auto run = [&] (int blocks) {
            for (int k = 0; k < blocks; ++k)
            {
                std::fill (block.begin(), block.end(), 1.0f);
                m->process (block.data(), right.data(), 32);
                out.insert (out.end(), block.begin(), block.end());
            }
        };
        run (2);
        set (*m, Cabinet::onBypass, 0.0f);
        run (6); // 192 of 431 samples of the fade-out
        const float wetReached = m->getWetGain();
        EXPECT_GT (wetReached, 0.4f);
        EXPECT_LT (wetReached, 0.7f);
        set (*m, Cabinet::onBypass, 1.0f);
        run (1);
        EXPECT_GT (m->getWetGain(), wetReached);
        set (*m, Cabinet::onBypass, 0.0f);
        set (*m, Cabinet::onBypass, 1.0f); // two requests in one block: the last counts
        run (24);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);

        const float step = (1.0f - 0.1f) / 431.0f;
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (std::abs (out[i] - out[i - 1]), step * 1.01f) << "at " << i;
    }

    //==============================================================================
    // A change made on another thread (a macro on the audio thread) allocates
    // nothing there and builds nothing there: the timer builds it on the message
    // thread, and the next block takes it over.
    TEST (CabinetModule, ChangesFromAnotherThreadBuildOnTheMessageThread)
    {
        auto m = makeCabinet (48000.0f, 128, 2, false);
        set (*m, Cabinet::cabOnA, 1.0f);
        const int builds = m->getRebuildCount();

        auto input = noise (1024, 7u);
        std::vector<float> before (input), beforeRight (input);
        m->clearState();
        for (int s = 0; s < 1024; s += 128)
            m->process (before.data() + s, beforeRight.data() + s, 128);

        std::vector<float> l (input), r (input);
        m->setMacroIndex (Cabinet::micAxisA, 9);
        const size_t allocations = ModuleTestKit::allocationsOnAnotherThread ([&] {
            m->applyMacro (9, 1.0f);
            m->parameterChanged (Cabinet::micDistanceA);
            for (int s = 0; s < 1024; s += 128)
                m->process (l.data() + s, r.data() + s, 128);
        });
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (m->getRebuildCount(), builds);
        EXPECT_TRUE (m->isRebuildPending());

        m->timerCallback();
        EXPECT_EQ (m->getRebuildCount(), builds + 1);
        EXPECT_FALSE (m->isRebuildPending());

        std::vector<float> after (input), afterRight (input);
        m->clearState();
        for (int s = 0; s < 1024; s += 128)
            m->process (after.data() + s, afterRight.data() + s, 128);
        EXPECT_NE (after, before);
    }

    // Buffers by capacity: prepared for 1024, then 256, then 512 without
    // reallocation, the module takes blocks of 512 and 4096 (in pieces) without
    // allocating or overrunning (run it under AddressSanitizer too).
    TEST (CabinetModule, BuffersByCapacity)
    {
        auto m = makeCabinet (48000.0f, 1024, 2);
        set (*m, Cabinet::cabOnA, 1.0f);
        m->setBlockSize (256, true);
        m->prepare();
        m->setBlockSize (512, false);
        m->prepare();
        EXPECT_GE (m->getBufferCapacity(), 512); // at least the block size prepared last

        auto reference = makeCabinet (48000.0f, 8192, 2);
        set (*reference, Cabinet::cabOnA, 1.0f);
        for (auto* module : { m.get(), reference.get() })
        {
            set (*module, Cabinet::onBypass, 0.0f);
            set (*module, Cabinet::onBypass, 1.0f); // a fade runs: the dry buffers are used
        }
        for (int n : { 512, 4096, 3000 })
        {
            auto left = noise ((size_t) n, (unsigned) n), right = noise ((size_t) n, (unsigned) n + 1u);
            auto refLeft = left, refRight = right;
            AllocationCounter::Scope scope;
            m->process (left.data(), right.data(), n);
            EXPECT_EQ (scope.count(), 0u);
            reference->process (refLeft.data(), refRight.data(), n);
            EXPECT_EQ (left, refLeft) << n;
            EXPECT_EQ (right, refRight) << n;
        }
    }

    // Names that are refused or name a missing, short or damaged file raise the flag;
    // empty names do not (the slot is silent by choice).
    TEST (CabinetModule, MissingDataFlag)
    {
        const auto shortFile = Platform::cabinetFolder().getChildFile (impulseCabinet).getChildFile ("Short.dat");
        CabinetFiles::write (shortFile, CabinetFiles::syntheticSample, 1000);
        const auto brokenFile = shortFile.getSiblingFile ("Broken.dat");
        CabinetFiles::write (brokenFile, [] (int s, int r, int i) {
            return s == 0 && r == 2 && i == 100 ? 9.8e34f : CabinetFiles::syntheticSample (s, r, i);
        });

        auto m = makeCabinet (48000.0f, 128, 2);
        EXPECT_FALSE (m->hasMissingData());
        struct Case
        {
            const char* cabinet;
            const char* microphone;
            bool missing;
        };
        for (const auto& c : { Case { impulseCabinet, "No Such Mic", true }, Case { impulseCabinet, impulseMic, false },
                               Case { "..", impulseMic, true }, Case { impulseCabinet, "Short", true },
                               Case { "", "", false }, Case { impulseCabinet, "", true }, Case { "~", "secret", true },
                               Case { impulseCabinet, "~", true }, Case { impulseCabinet, "Broken", true } })
        {
            m->setText (Cabinet::cabTypeB, c.cabinet);
            m->setText (Cabinet::micTypeB, c.microphone);
            m->textChanged (Cabinet::micTypeB);
            EXPECT_EQ (m->hasMissingData(), c.missing) << c.cabinet << " / " << c.microphone;
        }
        shortFile.deleteFile();
        brokenFile.deleteFile();
    }

    //==============================================================================
    // MODULESTATE: the order with each slot's names after its switch, the forms
    // of switches and numbers, texts as stored.
    TEST (CabinetModule, ModuleStateOrderAndForms)
    {
        Cabinet m;
        m.setParameter (Cabinet::stereoOn, 1.0f);
        m.setParameter (Cabinet::micAxisA, 0.123456f);
        m.setParameter (Cabinet::micDelayB, 1.0f);
        m.setParameter (Cabinet::micAngleB, 0.51f);
        m.setText (Cabinet::cabTypeA, "4x12 <Green> & \"Co\"");
        m.setText (Cabinet::micTypeB, "Dyn 57");
        const juce::String expected =
            "<MODULESTATE>"
            "<Value property=\"OnBypass\" type=\"boolean\">true</Value>"
            "<Value property=\"StereoOn\" type=\"boolean\">true</Value>"
            "<Value property=\"CabOnA\" type=\"boolean\">false</Value>"
            "<Text property=\"CabTypeA\" type=\"text\">4x12 &lt;Green&gt; &amp; &quot;Co&quot;</Text>"
            "<Text property=\"MicTypeA\" type=\"text\"></Text>"
            "<Value property=\"MicPhaseOnA\" type=\"boolean\">false</Value>"
            "<Value property=\"MicAngleA\" type=\"boolean\">false</Value>"
            "<Value property=\"MicAxisA\" type=\"number\">0.12346</Value>"
            "<Value property=\"MicDistanceA\" type=\"number\">0.00000</Value>"
            "<Value property=\"MicDelayA\" type=\"number\">0.00000</Value>"
            "<Value property=\"MicPanningA\" type=\"number\">0.50000</Value>"
            "<Value property=\"MicVolumeA\" type=\"number\">0.50000</Value>"
            "<Value property=\"CabOnB\" type=\"boolean\">false</Value>"
            "<Text property=\"CabTypeB\" type=\"text\"></Text>"
            "<Text property=\"MicTypeB\" type=\"text\">Dyn 57</Text>"
            "<Value property=\"MicPhaseOnB\" type=\"boolean\">false</Value>"
            "<Value property=\"MicAngleB\" type=\"boolean\">true</Value>"
            "<Value property=\"MicAxisB\" type=\"number\">0.00000</Value>"
            "<Value property=\"MicDistanceB\" type=\"number\">0.00000</Value>"
            "<Value property=\"MicDelayB\" type=\"number\">1.00000</Value>"
            "<Value property=\"MicPanningB\" type=\"number\">0.50000</Value>"
            "<Value property=\"MicVolumeB\" type=\"number\">0.50000</Value>"
            "<Value property=\"MicMixAB\" type=\"number\">0.50000</Value>"
            "<Value property=\"MicVolumeAB\" type=\"number\">0.50000</Value>"
            "</MODULESTATE>";
        EXPECT_EQ (toText (*m.createModuleStateXml()), expected);
    }

    // Reading: "TRUE" is off, numbers are limited to 0..1, unknown elements are
    // skipped; without notify nothing is built, with notify one build serves all.
    TEST (CabinetModule, ReadingStates)
    {
        auto m = makeCabinet (48000.0f, 128, 2);
        const int builds = m->getRebuildCount();
        auto state = juce::parseXML ("<MODULESTATE>"
                                     "<Value property=\"CabOnA\" type=\"boolean\">TRUE</Value>"
                                     "<Value property=\"CabOnB\" type=\"boolean\">true</Value>"
                                     "<Value property=\"MicDelayA\" type=\"number\">85.4</Value>"
                                     "<Value property=\"MicAxisB\" type=\"number\">-2</Value>"
                                     "<Value property=\"MicPanningB\" type=\"number\">nan</Value>"
                                     "<Value property=\"MicDistanceB\" type=\"number\">0.25</Value>"
                                     "<Other property=\"MicDistanceA\">1</Other>"
                                     "<Text property=\"MicTypeB\" type=\"text\">Unit Mic</Text>"
                                     "<Text property=\"Nothing\" type=\"text\">x</Text>"
                                     "</MODULESTATE>");
        m->readModuleStateXml (state->getFirstChildElement(), nullptr, false);
        EXPECT_EQ (m->getParameter (Cabinet::cabOnA), 0.0f);
        EXPECT_EQ (m->getParameter (Cabinet::cabOnB), 1.0f);
        EXPECT_EQ (m->getParameter (Cabinet::micDelayA), 1.0f);
        EXPECT_EQ (m->getParameter (Cabinet::micAxisB), 0.0f);
        EXPECT_EQ (m->getParameter (Cabinet::micPanningB), 0.5f);
        EXPECT_EQ (m->getParameter (Cabinet::micDistanceB), 0.25f);
        EXPECT_EQ (m->getParameter (Cabinet::micDistanceA), 0.0f);
        EXPECT_EQ (m->getText (Cabinet::micTypeB), "Unit Mic");
        EXPECT_EQ (m->getRebuildCount(), builds);

        m->readModuleStateXml (state->getFirstChildElement(), nullptr, true);
        EXPECT_EQ (m->getRebuildCount(), builds + 1);
    }

    // A floor with the cabinet written, read and written again: the same bytes,
    // and the second floor sounds as the first.
    TEST (CabinetModule, FloorRoundTripsByteForByte)
    {
        installCabinets();
        FloorModel a;
        a.setSampleRate (48000.0f);
        a.setBlockSize (128, true);
        auto* m = dynamic_cast<Cabinet*> (a.addModule (0, 200, nullptr));
        ASSERT_NE (m, nullptr);
        for (int p = 1; p < 20; ++p)
            m->setParameter (p, (float) ((p * 5) % 16) / 16.0f);
        m->setParameter (Cabinet::cabOnA, 1.0f);
        m->setParameter (Cabinet::cabOnB, 1.0f);
        m->setText (Cabinet::cabTypeA, impulseCabinet);
        m->setText (Cabinet::micTypeA, impulseMic);
        m->setText (Cabinet::cabTypeB, CabinetFiles::testCabinet);
        m->setText (Cabinet::micTypeB, CabinetFiles::testMicrophone);
        m->setMacroIndex (5, 10);
        m->setLiveSwitch (3, true);
        a.setNumInputs (2);
        a.arrangeChannels();
        const auto first = toText (*a.createFloorXml (0));
        EXPECT_TRUE (first.contains ("Unit Mic"));

        FloorModel b;
        b.setSampleRate (48000.0f);
        b.setBlockSize (128, true);
        b.readFloorXml (*juce::parseXML (first), nullptr);
        ASSERT_EQ (b.getNumModules(), 1);
        EXPECT_EQ (toText (*b.createFloorXml (0)), first);

        a.prepare();
        b.setNumInputs (2);
        b.arrangeChannels();
        b.prepare();
        auto la = noise (2048, 9u), ra = noise (2048, 10u);
        auto lb = la, rb = ra;
        for (int s = 0; s < 2048; s += 128)
        {
            a.process (la.data() + s, ra.data() + s, 128);
            b.process (lb.data() + s, rb.data() + s, 128);
        }
        EXPECT_EQ (la, lb);
        EXPECT_EQ (ra, rb);
    }

    // A main preset with the cabinet written to a file, loaded into a new
    // processor and written again: the same bytes.
    TEST (CabinetModule, PresetRoundTripsByteForByte)
    {
        using Processor = FerrocantoOneV2PluginAudioProcessor;
        auto source = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        auto* m = dynamic_cast<Cabinet*> (source->floorModel->addModule (0, 200, source->floorController.get()));
        ASSERT_NE (m, nullptr);
        for (int p = 1; p < 20; ++p)
            m->setParameter (p, (float) (p * 3 % 32) / 32.0f);
        m->setText (Cabinet::cabTypeA, CabinetFiles::testCabinet);
        m->setText (Cabinet::micTypeA, CabinetFiles::testMicrophone);
        m->setText (Cabinet::micTypeB, "Not Installed");
        m->setMacroIndex (7, 3);

        const auto written = PresetFiles::writtenText (*source);
        EXPECT_TRUE (written.contains ("Cabinet Modeler"));
        EXPECT_TRUE (written.contains ("Not Installed"));

        auto loaded = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        loaded->loadPatchXml (juce::parseXML (written).get(), true);
        ASSERT_EQ (loaded->floorModel->getNumModules(), 1);
        EXPECT_EQ (PresetFiles::writtenText (*loaded), written);
    }

    // Rebuilds on the message thread while an audio thread runs blocks (run it
    // under ThreadSanitizer too): every block is finite, the audio thread never
    // allocates, and the last build is the one that sounds in the end.
    TEST (CabinetModule, RebuildsWhileBlocksRun)
    {
        auto m = makeCabinet (48000.0f, 64, 2, false);
        set (*m, Cabinet::cabOnA, 1.0f);
        set (*m, Cabinet::cabOnB, 1.0f);
        set (*m, Cabinet::stereoOn, 1.0f);

        ModuleTestKit::AudioThreadRun audio (*m);

        for (int k = 0; k < 40; ++k)
        {
            set (*m, Cabinet::micAxisA, (float) (k % 5) / 4.0f);
            set (*m, Cabinet::micPanningB, (float) (k % 3) / 2.0f);
            m->setText (Cabinet::micTypeB, k % 2 == 0 ? juce::String (impulseMic) : juce::String (CabinetFiles::testMicrophone));
            m->setText (Cabinet::cabTypeB, k % 2 == 0 ? juce::String (impulseCabinet) : juce::String (CabinetFiles::testCabinet));
            m->textChanged (Cabinet::cabTypeB);
        }
        audio.stop();
        EXPECT_TRUE (audio.allFinite());
        EXPECT_EQ (audio.allocations(), 0u);
        EXPECT_EQ (m->getConvolver().getHandOverState(), ImpulseHandOverState::idle);
    }
}

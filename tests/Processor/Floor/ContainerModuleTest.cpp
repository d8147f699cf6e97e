/*
 * Checks the container module, whose two lines run in series, side by side or as the bands of a
 * crossover. Most tests put one container on a real floor through ContainerRig, change parameters
 * with set, push constant blocks through run and compare single samples with values worked out by
 * hand. Mixes, volumes and the on switch move in ramps, so a test either uses the first value,
 * which applies at once, or runs enough blocks to get past the ramp. The tests of stored values,
 * type messages and defaults use a bare ModuleContainerModel without a floor.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // The 198-sample switching fade fits into one such block, while a 2048-sample ramp takes eight
    // of them. Tests that count blocks or index into rig.l depend on this.
    constexpr int blockLength = 256;

    // A floor holding one container, set up like the processor sets up its floor.
    struct ContainerRig
    {
        // The factory has to be there before addModule asks for a container by id, and rate and
        // block size are set first so that the container is configured when it joins the floor.
        explicit ContainerRig (float rate = 44100.0f, int inputs = 2)
        {
            floor.setModuleFactory (FloorTest::factory());
            floor.setSampleRate (rate);
            floor.setBlockSize (blockLength, true);
            container = dynamic_cast<ModuleContainerModel*> (floor.addModule (0, ModuleCatalogue::containerId, nullptr));
            floor.setNumInputs (inputs);
        }

        // Works only while the container is the only one on the main floor: its lines are then
        // floors 1 and 2, hence line + 1. The module's parameter holds half the gain, so a gain of
        // 1.5 is stored as 0.75, and 2 is the largest gain that fits into 0 to 1.
        TestGainModule* addGain (int line, float gain)
        {
            auto* m = dynamic_cast<TestGainModule*> (floor.addModule (line + 1, FloorTest::gainId, nullptr));
            m->setParameter (1, gain / 2.0f);
            return m;
        }

        void set (int parameter, float value)
        {
            container->setParameter (parameter, value);
            container->parameterChanged (parameter);
            floor.arrangeChannels();
        }

        // Processes a block of constant input; returns the last left and right samples.
        std::pair<float, float> run (float left, float right, int blocks = 1)
        {
            floor.arrangeChannels();
            for (int b = 0; b < blocks; ++b)
            {
                // process works in place, so both buffers are filled again for each block;
                // otherwise the second block would be fed the output of the first. After the
                // return they still hold the last output block, which several tests read sample by
                // sample.
                l.assign (blockLength, left);
                r.assign (blockLength, right);
                floor.process (l.data(), r.data(), blockLength);
            }
            return { l.back(), r.back() };
        }

        FloorModel floor;
        // Owned by the floor; this pointer is good only as long as the container stays on it.
        ModuleContainerModel* container = nullptr;
        std::vector<float> l, r;
    };

    TEST (ContainerModule, CrossoverFrequencyCurve)
    {
        ModuleContainerModel c;
        // The curve bends upwards: half way along the control only a tenth of the 7920 Hz span is
        // reached, 80 + 792 = 872 Hz.
        const std::pair<float, float> cases[] = { { 0.0f, 80.0f }, { 0.5f, 872.0f }, { 1.0f, 8000.0f } };
        for (auto [x, hz] : cases)
        {
            c.setCrossoverFrequency (x);
            EXPECT_NEAR (c.getCrossoverFrequency(), hz, 0.01f) << x;
        }
    }

    TEST (ContainerModule, SerialParallelAndMixOutputs)
    {
        struct Case
        {
            int type;
            // The expected overall gain. In parallel it is (1 - mix) x 2 + mix x 1.5, so a mix of
            // 0.25 gives 1.5 + 0.375 = 1.875. In series the gains multiply and the mix has no say.
            float mix, expected;
        };
        // Line 0 doubles, line 1 multiplies by 1.5.
        const Case cases[] = {
            { 0, 0.5f, 3.0f },  // serial: 2 x 1.5
            { 1, 0.5f, 1.75f }, // parallel: the average
            { 1, 0.0f, 2.0f },  // only line 0
            { 1, 1.0f, 1.5f },  // only line 1
            { 1, 0.25f, 1.875f },
        };
        for (const auto& c : cases)
        {
            // A fresh rig for each case, because the first mix applies at once. On a reused rig
            // the new mix would still be ramping at the end of the single block.
            ContainerRig rig;
            rig.addGain (0, 2.0f);
            rig.addGain (1, 1.5f);
            // The three types are spread evenly over 0 to 1: serial is 0, parallel 0.5, crossover
            // 1.
            rig.set (ModuleContainerModel::typeParam, (float) c.type / 2.0f);
            rig.set (ModuleContainerModel::parallelMixParam, c.mix);
            // Different values of opposite sign on the two sides would show up swapped or summed
            // channels.
            auto [left, right] = rig.run (0.1f, -0.2f);
            EXPECT_NEAR (left, 0.1f * c.expected, 1e-6f) << "type " << c.type << " mix " << c.mix;
            EXPECT_NEAR (right, -0.2f * c.expected, 1e-6f);
        }
    }

    TEST (ContainerModule, VolumesScaleInputAndOutput)
    {
        ContainerRig rig;
        // A volume parameter of v scales by 2v, so the default of 0.5 leaves the level alone.
        // Together with the gain module this makes 0.5 x 1.5 x 2 = 1.5, and 0.1 becomes 0.15.
        // Twenty blocks are 5120 samples.
        rig.set (ModuleContainerModel::inputVolumeParam, 0.25f); // x0.5
        rig.set (ModuleContainerModel::outputVolumeParam, 1.0f); // x2
        rig.addGain (0, 1.5f);
        auto [left, right] = rig.run (0.1f, 0.1f, 20); // past the 2048-sample gain ramps
        EXPECT_NEAR (left, 0.15f, 1e-6f);
    }

    TEST (ContainerModule, MixChangesRampOverTheBandLength)
    {
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        {
            ContainerRig rig (rate);
            rig.addGain (0, 0.0f); // line 0 silent: the output is the mix times the input
            rig.set (ModuleContainerModel::typeParam, 0.5f);
            rig.set (ModuleContainerModel::parallelMixParam, 0.2f);
            rig.run (1.0f, 1.0f);
            EXPECT_FLOAT_EQ (rig.l[0], 0.2f) << "the first mix applies at once";

            rig.set (ModuleContainerModel::parallelMixParam, 1.0f);
            // The ramp is counted in samples and has two lengths: 44100 and 48000 Hz use 2048,
            // 96000 Hz uses 4096.
            const int length = rate < 68000.0f ? 2048 : 4096;
            // run overwrites the rig's buffers, so the output is collected here to be indexed
            // across block borders. One block more than the ramp needs is run: 9 blocks, or 17 at
            // 96000 Hz.
            std::vector<float> out;
            for (int b = 0; b < length / blockLength + 1; ++b)
            {
                rig.run (1.0f, 1.0f);
                out.insert (out.end(), rig.l.begin(), rig.l.end());
            }
            // Half way from 0.2 to 1.0 is 0.6. The next two checks pin the end to the sample: the
            // last but one is still below 1, the last is exactly 1, so a ramp one step too short
            // or too long fails.
            EXPECT_NEAR (out[(size_t) length / 2 - 1], 0.6f, 1e-3f);
            EXPECT_LT (out[(size_t) length - 2], 1.0f);
            EXPECT_FLOAT_EQ (out[(size_t) length - 1], 1.0f);
        }
    }

    // The two bands of a Linkwitz-Riley crossover add up to the input's level but with its phase
    // shifted. Samples can't be compared for that reason, so the test compares the energy of a
    // 1000 Hz sine before and after, with the crossover below, near and above it.
    TEST (ContainerModule, CrossoverWithEmptyLinesSumsFlat)
    {
        for (float x : { 0.0f, 0.5f, 1.0f })
        {
            ContainerRig rig (48000.0f);
            rig.set (ModuleContainerModel::typeParam, 1.0f);
            rig.set (ModuleContainerModel::crossoverFrequencyParam, x);
            const double f0 = 1000.0;
            double inEnergy = 0.0, outEnergy = 0.0;
            double phase = 0.0;
            for (int b = 0; b < 200; ++b)
            {
                // The buffers are filled by hand because run can only feed a constant. The phase
                // carries on from block to block, since a jump at each border would add other
                // frequencies.
                rig.l.resize (blockLength);
                rig.r.resize (blockLength);
                std::vector<float> in (blockLength);
                for (int i = 0; i < blockLength; ++i, phase += 2.0 * M_PI * f0 / 48000.0)
                    rig.l[(size_t) i] = rig.r[(size_t) i] = in[(size_t) i] = (float) std::sin (phase);
                rig.floor.process (rig.l.data(), rig.r.data(), blockLength);
                // The first 100 blocks only let the filters settle; their start-up would distort
                // the energy sum.
                if (b >= 100)
                    for (int i = 0; i < blockLength; ++i)
                    {
                        inEnergy += in[(size_t) i] * in[(size_t) i];
                        outEnergy += rig.l[(size_t) i] * rig.l[(size_t) i];
                    }
            }
            // Energy is already squared, so the factor is 10 and not 20. The tolerance of 0.02 dB
            // is a difference of about 0.5 percent in energy.
            EXPECT_NEAR (10.0 * std::log10 (outEnergy / inEnergy), 0.0, 0.02) << "crossover " << x;
        }
    }

    TEST (ContainerModule, CrossoverBandsMatchTheFilters)
    {
        // Line 0 muted: the output is twice half of the low band, i.e. the low band.
        ContainerRig rig (48000.0f);
        rig.addGain (0, 0.0f);
        rig.set (ModuleContainerModel::typeParam, 1.0f);
        LinkwitzRiley4th reference;
        reference.setSampleRate (48000.0f);
        reference.setLowpass (true);
        // The reference takes its frequency from the container itself, so the test holds whatever
        // the parameter's default is.
        reference.setFrequency (rig.container->getCrossoverFrequency());
        reference.update();

        std::vector<float> expected (blockLength), right (blockLength);
        for (int b = 0; b < 4; ++b)
        {
            // The 0.5 clicks on each seventeenth sample add high frequencies to the slow sine.
            // With the sine alone, a wrong filter slope would hardly be noticed.
            for (int i = 0; i < blockLength; ++i)
                expected[(size_t) i] = (float) std::sin (0.05 * (b * blockLength + i)) + ((i % 17) == 0 ? 0.5f : 0.0f);
            rig.l = expected;
            rig.r = expected;
            rig.floor.process (rig.l.data(), rig.r.data(), blockLength);
            // Filters expected in place, turning it from input into the wanted output. The copies
            // into the rig's buffers must therefore be made before this. Both sides see the same
            // four blocks in a row, so their filter states stay in step.
            reference.processMono (expected.data(), blockLength);
            for (int i = 0; i < blockLength; ++i)
                ASSERT_NEAR (rig.l[(size_t) i], expected[(size_t) i], 1e-5f) << b << ":" << i;
        }
    }

    // A loud block, then silence: at the highest crossover the bands ring
    // down within a few dozen samples, through the whole subnormal range,
    // and must end in zeros, also when the calling thread has flush-to-zero
    // off (a host's thread, a test).
    TEST (ContainerModule, CrossoverTailHandsOutNoSubnormalsWhateverTheCallersFlushMode)
    {
        // The flush mode belongs to the thread and outlives the test, so it is remembered here and
        // put back before the checks.
        const bool wasDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        ContainerRig rig (44100.0f);
        rig.set (ModuleContainerModel::typeParam, 1.0f);
        rig.set (ModuleContainerModel::crossoverFrequencyParam, 1.0f);
        int subnormals = 0;
        for (int b = 0; b < 4; ++b)
        {
            // One block of signal, then three of silence, which is 768 samples for the bands to
            // die away.
            rig.run (b == 0 ? 1.0f : 0.0f, b == 0 ? -0.5f : 0.0f);
            for (const auto* channel : { &rig.l, &rig.r })
                for (float v : *channel)
                    subnormals += std::fpclassify (v) == FP_SUBNORMAL ? 1 : 0;
        }
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (wasDisabled);
        EXPECT_EQ (subnormals, 0);
        EXPECT_EQ (rig.l.back(), 0.0f);
        EXPECT_EQ (rig.r.back(), 0.0f);
    }

    TEST (ContainerModule, MonoInputIsCopiedAndMonoLineSpreads)
    {
        // Parallel, line 0 ends mono, line 1 ends stereo (a widener): line 0's
        // left channel goes to both sides.
        ContainerRig rig (44100.0f, 1);
        rig.set (ModuleContainerModel::typeParam, 0.5f);
        rig.set (ModuleContainerModel::parallelMixParam, 0.0f);
        rig.floor.addModule (2, FloorTest::widenerId, nullptr);
        rig.floor.arrangeChannels();
        EXPECT_EQ (rig.container->getLine (0)->getNumOutputs(), 1);
        EXPECT_EQ (rig.container->getLine (1)->getNumOutputs(), 2);

        auto [left, right] = rig.run (0.5f, 123.0f); // the right input is ignored: fed one channel
        EXPECT_FLOAT_EQ (left, 0.5f);
        EXPECT_FLOAT_EQ (right, 0.5f);

        rig.set (ModuleContainerModel::parallelMixParam, 1.0f);
        rig.container->initialise(); // the next mix applies at once
        std::tie (left, right) = rig.run (0.5f, 123.0f);
        EXPECT_FLOAT_EQ (left, 0.5f);
        EXPECT_FLOAT_EQ (right, 0.25f);
    }

    TEST (ContainerModule, SwitchingOffFadesThenClearsTheLines)
    {
        ContainerRig rig (44100.0f);
        auto* inside = rig.addGain (0, 2.0f);
        rig.run (1.0f, 1.0f);
        // Reset after the first block, so that finding it true later can only come from the
        // switch-off.
        inside->cleared = false;

        rig.set (ModuleContainerModel::onBypassParam, 0.0f);
        rig.run (1.0f, 1.0f);
        // 198 samples at 44100 Hz: the output moves from 2 (processed) to 1 (dry).
        EXPECT_NEAR (rig.l[0], 2.0f, 1e-6f);
        EXPECT_NEAR (rig.l[99], 2.0f - 99.0f / 198.0f, 1e-4f);
        EXPECT_GT (rig.l[196], 1.0f);
        EXPECT_FLOAT_EQ (rig.l[198], 1.0f);
        // State 0 is fully off and state 2 fully on. The fade is shorter than the block, so the
        // state is reached and the inner module cleared within this same block.
        EXPECT_EQ (rig.container->getBypassState(), 0);
        EXPECT_TRUE (inside->cleared.load());

        auto [left, right] = rig.run (0.3f, -0.4f);
        EXPECT_FLOAT_EQ (left, 0.3f);
        EXPECT_FLOAT_EQ (right, -0.4f);

        // Switching on fades the other way: the first sample is still dry and sample 200 is past
        // the fade.
        rig.set (ModuleContainerModel::onBypassParam, 1.0f);
        rig.run (1.0f, 1.0f);
        EXPECT_FLOAT_EQ (rig.l[0], 1.0f);
        EXPECT_FLOAT_EQ (rig.l[200], 2.0f);
        EXPECT_EQ (rig.container->getBypassState(), 2);
    }

    TEST (ContainerModule, ClearingASwitchedOffContainerSwitchesItOn)
    {
        ContainerRig rig (44100.0f);
        rig.addGain (0, 2.0f);
        rig.set (ModuleContainerModel::onBypassParam, 0.0f);
        rig.run (1.0f, 1.0f, 3);
        ASSERT_EQ (rig.container->getBypassState(), 0);

        // The on switch is back at its default of 1 without a call to set, and the following
        // blocks must pick that up. The gain of 2 is still heard afterwards, because a reset
        // leaves the modules on the lines.
        rig.container->resetToDefaults();
        rig.run (1.0f, 1.0f, 3);
        EXPECT_EQ (rig.container->getBypassState(), 2);
        EXPECT_FLOAT_EQ (rig.l.back(), 2.0f);
    }

    TEST (ContainerModule, LoadingOutputsSilence)
    {
        // Loading must also silence a switched-off container, which would otherwise pass its input
        // through.
        for (float on : { 1.0f, 0.0f })
        {
            ContainerRig rig;
            rig.set (ModuleContainerModel::onBypassParam, on);
            rig.run (1.0f, 1.0f);
            rig.container->setLoading (true);
            auto [left, right] = rig.run (1.0f, 1.0f);
            EXPECT_EQ (left, 0.0f);
            EXPECT_EQ (right, 0.0f);
            // Looks at the whole block: silence must start at its first sample, with no fade.
            EXPECT_EQ (*std::max_element (rig.l.begin(), rig.l.end()), 0.0f);
            rig.container->setLoading (false);
            EXPECT_NE (rig.run (1.0f, 1.0f).first, 0.0f);
        }
    }

    TEST (ContainerModule, StoredValuesAreReadAndClamped)
    {
        struct Case
        {
            const char* property;
            const char* text;
            int parameter;
            // Type is stored as a step index and read as index / 2, after limiting it to 0 to 2: 7
            // becomes 2 and thus 1.0. Text that is no number counts as 0, and the switch accepts
            // only lower-case true.
            float expected;
        };
        const Case cases[] = {
            { "Type", "2", 1, 1.0f },
            { "Type", "1", 1, 0.5f },
            { "Type", "7", 1, 1.0f },
            { "Type", "-3", 1, 0.0f },
            { "Type", "x", 1, 0.0f },
            { "OnBypass", "True", 0, 0.0f },
            { "OnBypass", "true", 0, 1.0f },
            { "ParallelMix", "1e9", 5, 1.0f },
            { "ParallelMix", "-4", 5, 0.0f },
            { "InputVolume", "nan", 2, 0.5f },
            { "CrossoverFrequency", "0.25", 3, 0.25f },
        };
        for (const auto& c : cases)
        {
            ModuleContainerModel m;
            // Starts from the middle so that an expected 0 or 1 must come from the stored text.
            m.setParameter (c.parameter, 0.5f);
            juce::XmlElement value ("Value");
            value.setAttribute ("property", c.property);
            value.addTextElement (c.text);
            m.readModuleStateXml (&value, nullptr, false);
            EXPECT_FLOAT_EQ (m.getParameter (c.parameter), c.expected) << c.property << "=" << c.text;
        }

        ModuleContainerModel m;
        juce::XmlElement value ("Value");
        value.setAttribute ("property", "Type");
        value.addTextElement ("2");
        m.readModuleStateXml (&value, nullptr, false);
        EXPECT_EQ (m.getType(), ModuleContainerModel::crossover);
        // Numbers outside the range end at the nearest type, 9 at crossover and -2 at serial.
        m.setType (9);
        EXPECT_EQ (m.getType(), ModuleContainerModel::crossover);
        m.setType (-2);
        EXPECT_EQ (m.getType(), ModuleContainerModel::serial);
    }

    TEST (ContainerModule, TypeChangeAsksForANewArrangementOnce)
    {
        struct Listener : juce::ActionListener
        {
            void actionListenerCallback (const juce::String& message) override { messages.add (message); }
            juce::StringArray messages;
        } listener;

        // Declared after the listener, so the model is destroyed first.
        ModuleContainerModel m;
        m.addActionListener (&listener);
        m.setParameter (ModuleContainerModel::typeParam, 0.5f);
        // The same value again must not send a second message. Action messages are delivered by
        // the message loop, so nothing arrives until it runs below.
        m.setParameter (ModuleContainerModel::typeParam, 0.5f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        ASSERT_EQ (listener.messages.size(), 1);
        EXPECT_EQ (listener.messages[0], "ModuleViewController arrangeModelInputsOutputs");

        // From another thread (a macro on the audio thread): handed over to the message thread.
        std::thread other ([&m] { m.setParameter (ModuleContainerModel::typeParam, 1.0f); });
        // The join makes sure that the value has been set before the loop starts waiting for its
        // message.
        other.join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        ASSERT_EQ (listener.messages.size(), 2);
        EXPECT_EQ (listener.messages[1], "ModuleViewController arrangeModelInputsOutputs");
        m.removeActionListener (&listener);
    }

    TEST (ContainerModule, StateWithTwoLinesRoundTrips)
    {
        ContainerRig rig;
        rig.addGain (0, 1.2f);
        rig.addGain (1, 0.4f);
        rig.floor.addModule (2, 1900, nullptr);
        rig.set (ModuleContainerModel::typeParam, 1.0f);
        rig.set (ModuleContainerModel::crossoverFrequencyParam, 0.125f);
        rig.container->setText (0, "My Preset.hfdkcntr");
        rig.container->setMacroIndex (4, 12);
        auto filter = rig.container->createFilterXml();

        auto* state = filter->getChildByName ("MODULESTATE");
        ASSERT_NE (state, nullptr);
        // One Text, seven parameters and two lines. Child 2 is therefore parameter 1, the type,
        // and the lines are children 8 and 9.
        ASSERT_EQ (state->getNumChildElements(), 10);
        EXPECT_TRUE (state->getChildElement (0)->hasTagName ("Text"));
        EXPECT_EQ (state->getChildElement (2)->getAllSubText(), "2"); // Type as a step index
        EXPECT_EQ (state->getChildElement (8)->getStringAttribute ("lineId"), "0");
        EXPECT_EQ (state->getChildElement (9)->getStringAttribute ("lineId"), "1");
        EXPECT_EQ (state->getChildElement (9)->getNumChildElements(), 2);

        FloorModel other;
        other.setModuleFactory (FloorTest::factory());
        other.addModule (0, ModuleCatalogue::containerId, nullptr);
        // Inserted in front of the container already there, which makes 1 + 2 x 2 = 5 floors. The
        // copy comes first in the chain, so its lines are floors 1 and 2.
        auto* copy = dynamic_cast<ModuleContainerModel*> (other.insertModuleFromXml (0, 0, ModuleCatalogue::containerId,
                                                                                     *filter, nullptr));
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->getText (0), "My Preset.hfdkcntr");
        EXPECT_EQ (copy->getType(), ModuleContainerModel::crossover);
        EXPECT_EQ (copy->getMacroIndex (4), 12);
        EXPECT_EQ (other.getNumFloors(), 5);
        EXPECT_EQ (copy->getLine (1)->getModule (1)->getFloorId(), 2);
        // Passing false makes the order of attributes count as well.
        EXPECT_TRUE (copy->createFilterXml()->isEquivalentTo (filter.get(), false));
    }

    TEST (ContainerModule, LinesAreToldBlockSizeAndRate)
    {
        ContainerRig rig (88200.0f);
        auto* inside = rig.addGain (1, 1.0f);
        EXPECT_EQ (inside->getBlockSize(), blockLength);
        EXPECT_EQ (inside->getSampleRate(), 88200.0f);
        // Called on the container directly, to see that it hands the size on to its lines by
        // itself.
        rig.container->setBlockSize (1024, true);
        EXPECT_EQ (inside->getBlockSize(), 1024);

        // A longer block than prepared grows the container's buffers and its lines.
        std::vector<float> l (4096, 0.1f), r (4096, 0.1f);
        rig.set (ModuleContainerModel::typeParam, 0.5f);
        // The floor was prepared for 256 samples and the container for 1024. The level stays at
        // 0.1 because an empty line and a line with gain 1 are averaged.
        rig.floor.process (l.data(), r.data(), 4096);
        EXPECT_EQ (inside->getBlockSize(), 4096);
        EXPECT_NEAR (l[4095], 0.1f, 1e-6f);
    }

    TEST (ContainerModule, ResetToDefaults)
    {
        ModuleContainerModel m;
        // 0.9 is nobody's default, so a parameter that the reset misses is found.
        for (int i = 0; i < m.getNumParameters(); ++i)
            m.setParameter (i, 0.9f);
        m.setText (0, "x");
        m.resetToDefaults();
        const float defaults[] = { 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (m.getParameter (i), defaults[i]) << i;
        EXPECT_EQ (m.getText (0), "Init.hfdkcntr");
        EXPECT_EQ (m.getTextName (1), "");
        // Indices just outside 0 to 6 are ignored when written and give 0 when read.
        m.setParameter (7, 0.3f); // no such parameter
        m.setParameter (-1, 0.3f);
        EXPECT_EQ (m.getParameter (7), 0.0f);
        EXPECT_TRUE (m.isMarked());
    }
} // namespace

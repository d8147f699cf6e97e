/*
 * Exercises the plugin processor through its host parameters and its saved state. A value can
 * enter three ways: setParameterValue with a normalised number, a host write on the JUCE parameter
 * object, or a direct applyParameter call. The tests then compare the applied state, such as gain,
 * tempo or scene, with what the parameter object shows. They address parameters by bare index, and
 * the table in the first test ties each index to its ID. Each test builds its own processor,
 * because change flags, the live switch lock-out and applied values persist inside an instance.
 */
#include <gtest/gtest.h>
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <limits>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    // The factory hands back a raw pointer that the caller owns, so it goes straight into the
    // unique_ptr. The downcast is unchecked and relies on the factory building this processor
    // class.
    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    // The index is the position in the processor's parameter list. The cast result is dereferenced
    // without a check, so the index must exist and its parameter must be a ranged one.
    juce::RangedAudioParameter& hostParameter (Processor& p, int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
    }

    // The channel layout, rate and block size are set first, as a host wrapper would do, because
    // JUCE's getSampleRate and getBlockSize read those stored values and prepareToPlay alone does
    // not store them.
    void prepare (Processor& p, double fs = 48000.0, int blockSize = 512, int ins = 2, int outs = 2)
    {
        p.setPlayConfigDetails (ins, outs, fs, blockSize);
        p.prepareToPlay (fs, blockSize);
    }

    // Runs exactly numSamples through processBlock, shortening the last block when the total is
    // not a multiple of blockSize: 1200 samples in blocks of 512 become 512, 512 and 176. Tests
    // use it to let sample-counted time pass.
    void processSilence (Processor& p, int numSamples, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < numSamples; done += blockSize)
        {
            // The final true reuses the existing allocation when the block shrinks. The contents
            // are not kept, and processBlock writes its output in place, so the buffer is cleared
            // before each call.
            buffer.setSize (2, juce::jmin (blockSize, numSamples - done), false, false, true);
            buffer.clear();
            p.processBlock (buffer, midi);
        }
    }

    TEST (ProcessorParameters, TableOfTheThirtyHostParameters)
    {
        struct Row
        {
            // The ID is what hosts use to recognise a parameter in saved automation, so a changed
            // ID breaks existing sessions even when the name stays the same.
            const char* id;
            const char* name;
            float normalisedDefault;
            // Zero means the step count is not checked for that row.
            int numSteps;
        };
        // JUCE's default step count, which stands for a parameter without discrete steps.
        const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
        // The row number is the host index used throughout the tests: 9 to 16 are the macro
        // toggles, 17 to 28 the macro parameters and 29 the dummy. Defaults are normalised, so the
        // BPM entry is (120 - 20) / 460 = 0.2173913, that is 120 BPM.
        const Row rows[30] = {
            { "FDek_000000", "OnBypass", 1.0f, 2 },
            { "FDek_000100", "InputChannel", 0.0f, 4 },
            { "FDek_000110", "InputVolume", 0.5f, 0 },
            { "FDek_000300", "OutputVolume", 0.5f, 0 },
            { "FDek_000310", "LimiterOn", 0.0f, 2 },
            { "FDek_000500", "BPMSyncOn", 0.0f, 2 },
            { "FDek_000510", "BPM", 0.2173913f, continuous },
            { "FDek_010000", "MacroSwitchType", 0.0f, 3 },
            { "FDek_010100", "LiveSwitchController", 0.0f, 8 },
            { "FDek_011001", "MacroToggle1", 0.0f, 2 },
            { "FDek_011002", "MacroToggle2", 0.0f, 2 },
            { "FDek_011003", "MacroToggle3", 0.0f, 2 },
            { "FDek_011004", "MacroToggle4", 0.0f, 2 },
            { "FDek_011005", "MacroToggle5", 0.0f, 2 },
            { "FDek_011006", "MacroToggle6", 0.0f, 2 },
            { "FDek_011007", "MacroToggle7", 0.0f, 2 },
            { "FDek_011008", "MacroToggle8", 0.0f, 2 },
            { "FDek_012001", "MacroParameter1", 0.0f, 0 },
            { "FDek_012002", "MacroParameter2", 0.0f, 0 },
            { "FDek_012003", "MacroParameter3", 0.0f, 0 },
            { "FDek_012004", "MacroParameter4", 0.0f, 0 },
            { "FDek_012005", "MacroParameter5", 0.0f, 0 },
            { "FDek_012006", "MacroParameter6", 0.0f, 0 },
            { "FDek_012007", "MacroParameter7", 0.0f, 0 },
            { "FDek_012008", "MacroParameter8", 0.0f, 0 },
            { "FDek_012009", "MacroParameter9", 0.0f, 0 },
            { "FDek_012010", "MacroParameter10", 0.0f, 0 },
            { "FDek_012011", "MacroParameter11", 0.0f, 0 },
            { "FDek_012012", "MacroParameter12", 0.0f, 0 },
            { "FDek_999999", "DummyParameter", 0.0f, continuous },
        };

        auto p = makeProcessor();
        // An ASSERT rather than an EXPECT, since the loop below indexes the list up to 29 and
        // would dereference a null pointer if it were shorter.
        ASSERT_EQ (p->getParameters().size(), 30);
        EXPECT_EQ (p->getName(), "Ferrocanto Deck");
        for (int i = 0; i < 30; ++i)
        {
            auto& parameter = hostParameter (*p, i);
            SCOPED_TRACE (rows[i].name);
            EXPECT_EQ (parameter.getParameterID(), rows[i].id);
            EXPECT_EQ (parameter.getName (100), rows[i].name);
            // The static lookups must agree with the live parameter objects, as they can be called
            // without a processor.
            EXPECT_EQ (Processor::getHostParameterId (i), rows[i].id);
            EXPECT_EQ (Processor::getHostParameterName (i), rows[i].name);
            EXPECT_TRUE (parameter.getLabel().isEmpty());
            EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
            EXPECT_TRUE (parameter.isAutomatable());
            // Default, object value and applied value are compared separately, so a new processor
            // has to start with all three in agreement.
            EXPECT_NEAR (parameter.getDefaultValue(), rows[i].normalisedDefault, 1e-6);
            EXPECT_NEAR (parameter.getValue(), rows[i].normalisedDefault, 1e-6);
            EXPECT_NEAR (p->getParameterValue (i), rows[i].normalisedDefault, 1e-6);
            if (rows[i].numSteps > 0) // steps of the switches and choices; the real ones are JUCE's count
                EXPECT_EQ (parameter.getNumSteps(), rows[i].numSteps);
        }
        // One past the end and one before the start both yield an empty string.
        EXPECT_EQ (Processor::getHostParameterId (30), "");
        EXPECT_EQ (Processor::getHostParameterName (-1), "");
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (hostParameter (*p, 1)).choices,
                   juce::StringArray ({ "Input L", "Input R", "Sum L+R", "Stereo" }));
        // This range gives the 460 BPM span used in the tempo conversions: normalised = (BPM - 20)
        // / 460.
        EXPECT_EQ (hostParameter (*p, 6).getNormalisableRange().start, 20.0f);
        EXPECT_EQ (hostParameter (*p, 6).getNormalisableRange().end, 480.0f);
        // Construction alone must not leave a change pending. Later tests rely on this when they
        // expect the flag to rise.
        EXPECT_FALSE (p->parametersChanged.load());
    }

    // setParameterValue: the applied value, with steps rounded half to even, and
    // what the host's parameter object shows afterwards.
    TEST (ProcessorParameters, NormalisedConversionsRoundHalfToEven)
    {
        struct Case
        {
            // The value is normalised, 0 to 1, while objectValue is in the parameter's own units:
            // a step number, BPM, or the plain 0 to 1 of the volumes.
            int index;
            float value;
            float objectValue;
        };
        // A parameter with n choices scales by n - 1, so index 1 multiplies by 3 and index 8 by 7.
        // The exact halves matter: 2.5 must give 2 where rounding halves up would give 3, and 0.5
        // must give 0 where it would give 1.
        const Case cases[] = {
            { 1, 0.5f, 2.0f },        // 1.5 -> 2
            { 1, 1.0f / 6.0f, 0.0f }, // 0.5 -> 0
            { 1, 2.5f / 3.0f, 2.0f }, // 2.5 -> 2
            { 1, 0.9f, 3.0f },
            { 7, 0.25f, 0.0f },       // 0.5 -> 0
            { 7, 0.75f, 2.0f },       // 1.5 -> 2
            { 8, 0.5f, 4.0f },        // 3.5 -> 4
            { 8, 1.5f / 7.0f, 2.0f }, // 1.5 -> 2
            { 8, 2.5f / 7.0f, 2.0f }, // 2.5 -> 2
            { 6, 0.0f, 20.0f },
            { 6, 1.0f, 480.0f },
            { 6, 0.5f, 250.0f },
            { 2, 0.5f, 0.5f },
            { 3, 1.0f, 1.0f },
            { 2, 0.0f, 0.0f },
            { 0, 0.5f, 0.0f },
            { 0, 0.51f, 1.0f },
            { 4, 0.7f, 1.0f },
        };
        for (const auto& c : cases)
        {
            // A new processor per case keeps the scene lock-out and the change flag of one case
            // from affecting the next.
            auto p = makeProcessor();
            SCOPED_TRACE (juce::String (c.index) + " <- " + juce::String (c.value));
            p->setParameterValue (c.index, c.value);
            auto& parameter = hostParameter (*p, c.index);
            // A stepped parameter reads back as the step it applies.
            const bool stepped = c.index == 0 || c.index == 1 || c.index == 4 || c.index == 7 || c.index == 8;
            // Example: 0.5 on index 8 is step 3.5, which applies scene 4, so the read-back is 4/7
            // = 0.571 and not 0.5. Continuous parameters return the value as it was given.
            EXPECT_FLOAT_EQ (p->getParameterValue (c.index), stepped ? parameter.convertTo0to1 (c.objectValue) : c.value);
            EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), c.objectValue, 1e-4);

            // Checks the typed getter behind each index as well. The volumes map to twice the
            // normalised value, so 0.5 is a gain of 1.
            switch (c.index)
            {
                case 1: EXPECT_EQ (p->getInputChannelMode(), (int) c.objectValue); break;
                case 7: EXPECT_EQ (p->getMacroSwitchType(), (int) c.objectValue); break;
                case 8: EXPECT_EQ (p->getLiveSwitchScene(), (int) c.objectValue); break;
                case 6: EXPECT_FLOAT_EQ (p->getManualTempo(), c.objectValue); break;
                case 2: EXPECT_FLOAT_EQ (p->getInputGain(), 2.0f * c.value); break;
                case 3: EXPECT_FLOAT_EQ (p->getOutputGain(), 2.0f * c.value); break;
                case 0: EXPECT_EQ (p->getOnOffTarget(), c.objectValue > 0.5f); break;
                case 4: EXPECT_EQ (p->isLimiterOn(), c.objectValue > 0.5f); break;
                default: break;
            }
            // Some cases, such as 0.5 on index 2, send the default the parameter already has. The
            // flag rises for those too, unlike a repeated host write, which leaves it alone.
            EXPECT_TRUE (p->parametersChanged.load());
        }
    }

    // Writes go through the JUCE objects here, as a host's automation does, so the result depends
    // on the processor listening to them.
    TEST (ProcessorParameters, HostAutomationReachesTheAppliedState)
    {
        auto p = makeProcessor();
        prepare (*p, 44100.0);

        hostParameter (*p, 2).setValueNotifyingHost (0.25f);
        EXPECT_FLOAT_EQ (p->getInputGain(), 0.5f);
        EXPECT_FLOAT_EQ (p->getParameterValue (2), 0.25f);
        // The exchange clears the flag while reading it, the way a consumer would take the
        // notification.
        EXPECT_TRUE (p->parametersChanged.exchange (false));

        hostParameter (*p, 1).setValueNotifyingHost (1.0f);
        EXPECT_EQ (p->getInputChannelMode(), 3);
        EXPECT_FLOAT_EQ (p->getParameterValue (1), 1.0f);

        hostParameter (*p, 6).setValueNotifyingHost (hostParameter (*p, 6).convertTo0to1 (90.0f));
        EXPECT_NEAR (p->getManualTempo(), 90.0f, 1e-3);

        hostParameter (*p, 7).setValueNotifyingHost (0.5f);
        EXPECT_EQ (p->getMacroSwitchType(), 1);
        EXPECT_FLOAT_EQ (p->getParameterValue (7), 0.5f);

        hostParameter (*p, 0).setValueNotifyingHost (0.0f);
        EXPECT_FALSE (p->getOnOffTarget());
        EXPECT_EQ (p->getParameterValue (0), 0.0f);

        // The limiter's window delay is reported to the host while it is on.
        hostParameter (*p, 4).setValueNotifyingHost (1.0f);
        EXPECT_TRUE (p->isLimiterOn());
        // The delay is checked at the 44100 Hz of the prepare above, and has to return to 0 when
        // the limiter goes off so that the host stops compensating for it.
        EXPECT_EQ (p->getLatencySamples(), 21);
        hostParameter (*p, 4).setValueNotifyingHost (0.0f);
        EXPECT_EQ (p->getLatencySamples(), 0);

        // The same value again reports nothing new.
        p->parametersChanged.store (false);
        // Index 2 still holds 0.25 from the first write of this test. The flag was cleared just
        // before, because the writes in between had raised it.
        hostParameter (*p, 2).setValueNotifyingHost (0.25f);
        EXPECT_FALSE (p->parametersChanged.load());

        // DummyParameter is not listened to.
        hostParameter (*p, 29).setValueNotifyingHost (0.3f);
        EXPECT_EQ (p->getParameterValue (29), 0.0f);
        // The dummy can still be set through the processor itself, and a value as small as 0.0001
        // is stored without being rounded away.
        p->setParameterValue (29, 0.0001f);
        EXPECT_FLOAT_EQ (p->getParameterValue (29), 0.0001f);
    }

    TEST (ProcessorParameters, ValuesOutsideTheRangeAreClampedAndNaNIsIgnored)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();

        auto p = makeProcessor();
        // Clamping happens on the normalised value, so 7 becomes 1 and the gain 2, not 14.
        p->setParameterValue (2, 7.0f);
        EXPECT_EQ (p->getParameterValue (2), 1.0f);
        EXPECT_EQ (p->getInputGain(), 2.0f);
        p->setParameterValue (2, -3.0f);
        EXPECT_EQ (p->getParameterValue (2), 0.0f);
        p->setParameterValue (2, 0.3f);
        // NaN has no nearest valid value, so the previous 0.3 stays. Infinity does have one and
        // lands on the end of the range, as the tempo checks below show.
        p->setParameterValue (2, nan);
        EXPECT_FLOAT_EQ (p->getParameterValue (2), 0.3f);
        p->applyParameter (3, nan);
        EXPECT_FLOAT_EQ (p->getOutputGain(), 1.0f);
        p->setParameterValue (6, inf);
        EXPECT_EQ (p->getManualTempo(), 480.0f);
        p->setParameterValue (6, -inf);
        EXPECT_EQ (p->getManualTempo(), 20.0f);
        // The direct route has to clamp as well: a huge value ends on the last scene, 7.
        p->applyParameter (8, 1e9f);
        EXPECT_EQ (p->getLiveSwitchScene(), 7);

        // Out-of-range indices.
        p->applyParameter (30, 1.0f);
        // The out-of-range writes have no result to read, so the test is that they return without
        // harm. Reading index 30 gives 0.
        p->applyParameter (-1, 1.0f);
        p->setParameterValue (31, 1.0f);
        EXPECT_EQ (p->getParameterValue (30), 0.0f);

        // A host writing NaN or infinity into the parameter objects: the objects are
        // repaired, the processor keeps finite values.
        for (int i = 0; i < 29; ++i)
        {
            SCOPED_TRACE (i);
            auto& parameter = hostParameter (*p, i);
            // Taken before the NaN write, because the processor must keep precisely this value
            // while the object replaces its NaN with a number.
            const float before = p->getParameterValue (i);
            parameter.setValueNotifyingHost (nan);
            EXPECT_FALSE (std::isnan (parameter.getValue()));
            EXPECT_EQ (p->getParameterValue (i), before);
            parameter.setValueNotifyingHost (inf);
            EXPECT_TRUE (parameter.getValue() >= 0.0f && parameter.getValue() <= 1.0f);
            // Only the range is required after infinity. The test leaves open which value inside
            // it the processor holds.
            EXPECT_TRUE (p->getParameterValue (i) >= 0.0f && p->getParameterValue (i) <= 1.0f);
        }
        EXPECT_TRUE (std::isfinite (p->getInputGain()));
        EXPECT_TRUE (std::isfinite (p->getManualTempo()));
    }

    // Follows the normalised input volume into the audio: a constant 0.25 comes out as 0.25, 0.5
    // or 0 for settings of 0.5, 1 and 0.
    TEST (ProcessorParameters, UnityAtTheDefaultGain)
    {
        struct Case
        {
            float value;
            float gain;
        };
        for (const auto c : { Case { 0.5f, 1.0f }, Case { 1.0f, 2.0f }, Case { 0.0f, 0.0f } })
        {
            auto p = makeProcessor();
            p->setParameterValue (2, c.value);
            prepare (*p, 48000.0, 64);
            juce::AudioBuffer<float> buffer (2, 64);
            for (int i = 0; i < 64; ++i)
            {
                buffer.setSample (0, i, 0.25f);
                buffer.setSample (1, i, 0.25f);
            }
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            // Only the last sample of the left channel is compared, so the full gain has to be in
            // effect by the end of a 64-sample block.
            EXPECT_FLOAT_EQ (buffer.getSample (0, 63), 0.25f * c.gain) << c.value;
        }
    }

    TEST (ProcessorParameters, LiveSwitchLockOut)
    {
        auto p = makeProcessor();

        // Before the first prepare a change is accepted at once.
        p->setParameterValue (8, 3.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchScene(), 3);

        prepare (*p, 48000.0, 480);
        ASSERT_EQ (p->getLiveSwitchLockoutLength(), 16800); // ceil (48000 x 0.35)
        // The scene chosen before the prepare survives it.
        EXPECT_EQ (p->getLiveSwitchScene(), 3);

        // Accepted at once after a prepare; a second change within 0.35 s is dropped.
        p->setParameterValue (8, 5.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchScene(), 5);
        // The counter runs upwards in processed samples: 0 right after an accepted change, and the
        // lock-out length once the next change is allowed.
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 0);
        processSilence (*p, 4800, 480);
        // Only 4800 of the 16800 samples have passed, so the scene stays at 5.
        p->setParameterValue (8, 1.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchScene(), 5);
        EXPECT_FLOAT_EQ (p->getParameterValue (8), 1.0f / 7.0f); // the host parameter shows it

        // The same scene again neither switches nor restarts the lock-out.
        processSilence (*p, 12000 - 480, 480); // 16320 samples so far
        // The host parameter moves from 1/7 back to 5/7 here, but scene 5 is already the applied
        // one, so the counter keeps its 16320.
        p->setParameterValue (8, 5.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 16320);
        processSilence (*p, 480, 480);
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 16800);
        // Even with the lock-out over, asking for the current scene must not restart it, or the
        // real change to scene 6 below would be dropped.
        p->setParameterValue (8, 5.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 16800);
        p->setParameterValue (8, 6.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchScene(), 6);
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 0);

        // The lock-out counts down while bypassed too.
        p->setParameterValue (0, 0.0f);
        // 48000 samples is far more than the lock-out needs, so this also shows that the counter
        // stops at its length.
        processSilence (*p, 48000, 480);
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 16800);

        // With MacroSwitchType 1 the scene is still recorded and the lock-out restarts.
        p->setParameterValue (7, 0.5f);
        p->setParameterValue (8, 2.0f / 7.0f);
        EXPECT_EQ (p->getLiveSwitchScene(), 2);
        EXPECT_EQ (p->getLiveSwitchLockoutCounter(), 0);
    }

    TEST (ProcessorParameters, MacrosReachTheControllerOnlyOnChange)
    {
        auto p = makeProcessor();
        // The controller records the last macro it was given, which lets the test observe delivery
        // with no modules on the floor.
        auto& controller = *p->floorController;

        for (int m = 1; m <= 12; ++m)
        {
            SCOPED_TRACE (m);
            // Two numberings meet here: macro parameter m has host index 16 + m but controller
            // index m + 8, since controller indices 1 to 8 belong to the toggles.
            const int index = 16 + m;
            // A value on the parameter's 1/127 grid, as its object holds it.
            const float value = hostParameter (*p, index).convertFrom0to1 ((float) (3 * m) / 127.0f);
            controller.macroViewsDirty.store (false);
            p->setParameterValue (index, value);
            EXPECT_EQ (controller.lastMacroIndex.load(), m + 8);
            EXPECT_FLOAT_EQ (controller.lastMacroValue.load(), value);
            EXPECT_TRUE (controller.macroViewsDirty.load());

            controller.macroViewsDirty.store (false);
            // Zero serves as the "nothing arrived" mark, because controller indices start at 1.
            controller.lastMacroIndex.store (0);
            p->setParameterValue (index, value); // the value it already has
            // The repeat is sent by both routes, through the processor and through the host
            // object, and neither may reach the controller.
            hostParameter (*p, index).setValueNotifyingHost (hostParameter (*p, index).getValue());
            EXPECT_EQ (controller.lastMacroIndex.load(), 0);
            EXPECT_FALSE (controller.macroViewsDirty.load());
        }

        for (int k = 1; k <= 8; ++k)
        {
            SCOPED_TRACE (k);
            controller.lastMacroIndex.store (0);
            p->setParameterValue (8 + k, 0.9f); // the switch object turns on first and applies 1
            EXPECT_EQ (controller.lastMacroIndex.load(), k);
            EXPECT_FLOAT_EQ (controller.lastMacroValue.load(), 1.0f);
            controller.lastMacroIndex.store (0);
            p->setParameterValue (8 + k, 1.0f); // still on: nothing
            EXPECT_EQ (controller.lastMacroIndex.load(), 0);
            // Turning off is a change too, so the controller gets the same index again with the
            // value 0.
            hostParameter (*p, 8 + k).setValueNotifyingHost (0.0f);
            EXPECT_EQ (controller.lastMacroIndex.load(), k);
            EXPECT_EQ (controller.lastMacroValue.load(), 0.0f);
        }
    }

    // What MIDI mapping sends: k/127 as a float, off the parameter's grid for some
    // k. Each value is applied once, and sending it again applies nothing.
    TEST (ProcessorParameters, OffGridMacroValuesApplyOnce)
    {
        auto p = makeProcessor();
        auto& controller = *p->floorController;
        for (int k = 0; k <= 127; ++k)
        {
            SCOPED_TRACE (k);
            const float v = (float) k / 127.0f;
            p->setParameterValue (17, v);
            // Compared for exact equality: the applied value must be the float that was sent, not
            // the neighbour the parameter's grid would give. Otherwise the repeat below would
            // count as a change.
            EXPECT_EQ (p->getParameterValue (17), v); // the exact value, applied once
            controller.lastMacroIndex.store (0);
            p->setParameterValue (17, v);
            EXPECT_EQ (controller.lastMacroIndex.load(), 0);
        }
    }

    TEST (ProcessorParameters, SetCurrentProgramOnlyAsksTheEditorToRefresh)
    {
        auto p = makeProcessor();
        const auto before = p->getParameterValue (2);
        // There is a single program, so the requested 5 is not adopted. The call raises the change
        // flag and leaves the parameters alone.
        p->setCurrentProgram (5);
        EXPECT_TRUE (p->parametersChanged.load());
        EXPECT_EQ (p->getParameterValue (2), before);
        EXPECT_EQ (p->getNumPrograms(), 1);
        EXPECT_EQ (p->getCurrentProgram(), 0);
    }

    TEST (ProcessorParameters, SecondPrepareWithASmallerBlockKeepsTheBuffers)
    {
        auto p = makeProcessor();
        prepare (*p, 48000.0, 1024);
        EXPECT_EQ (p->floorModel->getBlockSize(), 1024);
        // The second prepare changes both rate and block size, and the floor must follow. The
        // lock-out length is recomputed from the new rate: 96000 x 0.35 = 33600.
        prepare (*p, 96000.0, 256);
        EXPECT_EQ (p->getBlockSize(), 256);
        EXPECT_EQ (p->floorModel->getBlockSize(), 256);
        EXPECT_EQ (p->floorModel->getSampleRate(), 96000.0f);
        EXPECT_EQ (p->getLiveSwitchLockoutLength(), 33600);
        // This block is larger than the 256 just prepared. The processor takes it and raises its
        // block size to 1024.
        processSilence (*p, 1024, 1024); // fits the buffers of the first prepare
        EXPECT_EQ (p->getBlockSize(), 1024);
    }

    //==============================================================================
    // State.

    TEST (ProcessorState, RoundTripRestoresParametersTextsAndPresetPath)
    {
        auto source = makeProcessor();
        // One normalised value per index, 0 to 28, leaving out the dummy. Stepped entries sit
        // exactly on a step, such as 2/3 for input mode 2 and 4/7 for scene 4, so they survive
        // rounding unchanged.
        const float values[29] = { 0.0f, 2.0f / 3.0f, 0.31f, 0.77f, 1.0f, 1.0f, (133.5f - 20.0f) / 460.0f, 1.0f, 4.0f / 7.0f,
                                   1, 0, 1, 0, 0, 1, 0, 1,
                                   0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.0f, 0.25f };
        for (int i = 0; i < 29; ++i)
            source->setParameterValue (i, values[i]);
        source->setText (0, "Verse");
        // These characters need escaping in XML, so the text only comes back intact if writing and
        // reading both handle them.
        source->setText (17, "Wah <&> \"pedal\"");
        source->currentPresetPath = "Live\\Set 1.hfdkp";
        source->lockInputChannel.store (true);

        juce::MemoryBlock state;
        source->getStateInformation (state);

        auto restored = makeProcessor();
        restored->setStateInformation (state.getData(), (int) state.getSize());
        for (int i = 0; i < 29; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (restored->getParameterValue (i), values[i], 1e-5);
            // The host objects are compared as well as the applied values, since a host displays
            // the objects after loading a session.
            EXPECT_NEAR (hostParameter (*restored, i).getValue(), hostParameter (*source, i).getValue(), 1e-5);
        }
        EXPECT_EQ (restored->getInputChannelMode(), 2);
        EXPECT_EQ (restored->getLiveSwitchScene(), 4);
        EXPECT_NEAR (restored->getManualTempo(), 133.5f, 1e-3);
        EXPECT_TRUE (restored->isLimiterOn());
        EXPECT_EQ (restored->getText (0), "Verse");
        EXPECT_EQ (restored->getText (17), "Wah <&> \"pedal\"");
        // A text that was never set comes back as its default.
        EXPECT_EQ (restored->getText (1), "B");
        EXPECT_EQ (restored->currentPresetPath, "Live\\Set 1.hfdkp");
        EXPECT_TRUE (restored->lockInputChannel.load());
        // Loading must leave the processor running, as a suspended one would stay silent.
        EXPECT_FALSE (restored->isSuspended());

        // The blob is the patch document in JUCE's envelope, "presetPath" second.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "halvexPatch");
        EXPECT_EQ (xml->getAttributeName (1), "presetPath");
        auto* properties = xml->getChildByName ("Properties");
        ASSERT_NE (properties, nullptr);
        EXPECT_NE (properties->getChildByName ("StaticParameterProperties"), nullptr);
        EXPECT_NE (properties->getChildByName ("FLOOR"), nullptr);
        // The document stores plain values, not normalised ones: the step number 2 for 2/3, and
        // BPM with five decimals.
        EXPECT_EQ (properties->getChildByAttribute ("property", "InputChannel")->getAllSubText(), "2");
        EXPECT_EQ (properties->getChildByAttribute ("property", "BPM")->getAllSubText(), "133.50000");
        // Toggles carry the type "number" although their text is "true", so a reader cannot rely
        // on the type attribute alone.
        EXPECT_EQ (properties->getChildByAttribute ("property", "MacroToggle1")->getStringAttribute ("type"), "number");
        EXPECT_EQ (properties->getChildByAttribute ("property", "MacroToggle1")->getAllSubText(), "true");
        EXPECT_EQ (properties->getChildByAttribute ("property", "DummyParameter"), nullptr);
        // Passing true leaves out the static parameter section that the host state above contains.
        EXPECT_EQ (source->createPatchXml (true)->getChildByName ("Properties")->getChildByName ("StaticParameterProperties"), nullptr);
    }

    TEST (ProcessorState, UnreadableOrForeignStateChangesNothing)
    {
        auto p = makeProcessor();
        p->setParameterValue (2, 0.8f);
        p->currentPresetPath = "Keep.hfdkp";

        // Neither arbitrary bytes nor a null pointer with size 0 may alter the parameters or the
        // preset path.
        const char garbage[] = "not a state blob at all";
        p->setStateInformation (garbage, (int) sizeof (garbage));
        p->setStateInformation (nullptr, 0);
        EXPECT_FLOAT_EQ (p->getParameterValue (2), 0.8f);
        EXPECT_EQ (p->currentPresetPath, "Keep.hfdkp");

        // A newer patch format is refused whole, and the editor is told.
        auto other = makeProcessor();
        // The rejected patch carries 0.1 against the 0.8 held here, so even a partial load would
        // show.
        other->setParameterValue (2, 0.1f);
        auto patch = other->createPatchXml (false);
        // Starting from a real patch and editing its attributes makes the version the reason for
        // the refusal, not a malformed document.
        patch->getChildByName ("Properties")->setAttribute ("presetVersion", "1.2");
        patch->getChildByName ("Properties")->setAttribute ("deviceVersion", "2.0.0");
        juce::MemoryBlock newer;
        juce::AudioProcessor::copyXmlToBinary (*patch, newer);
        p->setStateInformation (newer.getData(), (int) newer.getSize());
        EXPECT_FLOAT_EQ (p->getParameterValue (2), 0.8f);
        EXPECT_TRUE (p->presetTooNew.load());
        // The version kept for the message is the deviceVersion read from the refused patch.
        EXPECT_EQ (p->refusedDeviceVersion, "2.0.0");
        EXPECT_FALSE (p->isSuspended());

        // Another product's document is ignored.
        patch->getChildByName ("Properties")->setAttribute ("presetVersion", "1.1");
        patch->getChildByName ("Properties")->setAttribute ("deviceProductID", "com.example.other");
        juce::MemoryBlock foreign;
        juce::AudioProcessor::copyXmlToBinary (*patch, foreign);
        p->setStateInformation (foreign.getData(), (int) foreign.getSize());
        EXPECT_FLOAT_EQ (p->getParameterValue (2), 0.8f);
    }

    TEST (ProcessorState, InitPatchDefaults)
    {
        auto p = makeProcessor();
        for (int i = 0; i < 28; ++i)
            EXPECT_EQ (p->getText (i), p->getDefaultText (i));
        // Texts 16 to 27 label the twelve macro parameters, so 27 is the last valid index and 28
        // gives an empty name.
        EXPECT_EQ (p->getText (16), "Exp. 1");
        EXPECT_EQ (p->getTextName (27), "MacroParameterName12");
        EXPECT_EQ (p->getTextName (28), "");
        EXPECT_EQ (p->currentPresetPath, "Init.hfdkp");

        p->setParameterValue (1, 1.0f);
        p->setParameterValue (3, 0.9f);
        // The lock protects the input channel alone: the reset keeps mode 3 but returns the output
        // volume from 0.9 to 0.5, a gain of 1.
        p->lockInputChannel.store (true);
        p->resetToInitPatch();
        EXPECT_EQ (p->getInputChannelMode(), 3); // locked
        EXPECT_FLOAT_EQ (p->getParameterValue (3), 0.5f);
        EXPECT_FLOAT_EQ (p->getOutputGain(), 1.0f);
    }

    TEST (ProcessorParameters, CreateEditorGivesAnEditorOfThisProcessor)
    {
        auto p = makeProcessor();
        EXPECT_TRUE (p->hasEditor());
        // createEditor passes ownership to the caller. The editor holds a reference to its
        // processor, so it is declared after the processor and is destroyed first even if an
        // ASSERT returns early.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (&editor->processor, p.get());
        editor.reset();
        EXPECT_EQ (p->getActiveEditor(), nullptr);
    }
}

// The processor with modules on its floor: preparation, tempo and block size
// reach every module, the mono end, live scenes and macros from the host
// parameters, and the floor in the host state.

#include <gtest/gtest.h>
#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    std::unique_ptr<Processor> makeProcessorWithModules (int numModules, ModuleId id = FloorTest::gainId)
    {
        auto p = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        p->floorModel->setModuleFactory (FloorTest::factory());
        for (int i = 0; i < numModules; ++i)
            p->floorModel->addModule (0, id, p->floorController.get());
        return p;
    }

    TestGainModule& moduleAt (Processor& p, int column)
    {
        return *dynamic_cast<TestGainModule*> (p.floorModel->getModule (column));
    }

    void prepare (Processor& p, double fs = 48000.0, int blockSize = 256)
    {
        p.setPlayConfigDetails (2, 2, fs, blockSize);
        p.prepareToPlay (fs, blockSize);
    }

    juce::AudioBuffer<float> processConstant (Processor& p, int n, float left, float right)
    {
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return buffer;
    }

    TEST (ProcessorFloor, PrepareReachesEveryModule)
    {
        auto p = makeProcessorWithModules (3);
        p->setParameterValue (6, (90.0f - 20.0f) / 460.0f);
        prepare (*p, 96000.0, 300);
        for (int c = 0; c < 3; ++c)
        {
            auto& module = moduleAt (*p, c);
            EXPECT_EQ (module.getSampleRate(), 96000.0f);
            EXPECT_EQ (module.getBlockSize(), 300);
            EXPECT_FLOAT_EQ (module.getTempo(), 90.0f);
            EXPECT_GE (module.preparedCount.load(), 1);
            EXPECT_EQ (module.getNumInputsUsed(), 1);
        }

        // A larger block: every module is told before it processes; a tempo change reaches them once.
        p->setParameterValue (6, (132.0f - 20.0f) / 460.0f);
        processConstant (*p, 1200, 0.1f, 0.1f);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ (moduleAt (*p, c).getBlockSize(), 1200);
            EXPECT_FLOAT_EQ (moduleAt (*p, c).getTempo(), 132.0f);
            EXPECT_EQ (moduleAt (*p, c).processed.load(), 1);
        }
    }

    TEST (ProcessorFloor, ModulesProcessAndTheMonoEndCopiesLeft)
    {
        auto p = makeProcessorWithModules (2);
        moduleAt (*p, 1).setParameter (1, 0.25f); // gain 0.5
        prepare (*p);
        auto out = processConstant (*p, 256, 0.8f, -0.3f);
        EXPECT_FLOAT_EQ (out.getSample (0, 255), 0.4f);
        EXPECT_FLOAT_EQ (out.getSample (1, 255), 0.4f); // one channel through the floor: right is a copy

        // A floor that turns mono into stereo delivers its own right channel.
        auto q = makeProcessorWithModules (1, FloorTest::widenerId);
        prepare (*q);
        EXPECT_EQ (q->floorModel->getNumOutputs(), 2);
        out = processConstant (*q, 256, 0.8f, -0.3f);
        EXPECT_FLOAT_EQ (out.getSample (0, 255), 0.8f);
        EXPECT_FLOAT_EQ (out.getSample (1, 255), 0.4f);

        // "Stereo" feeds both channels to the floor.
        p->setParameterValue (1, 1.0f);
        out = processConstant (*p, 256, 0.8f, -0.3f);
        EXPECT_EQ (p->floorModel->getNumInputs(), 2);
        EXPECT_EQ (moduleAt (*p, 0).getNumInputsUsed(), 2);
        EXPECT_FLOAT_EQ (out.getSample (1, 255), -0.15f);
    }

    // Scene 2 keeps modules 1 and 3 on. "LiveSwitchController" switches the
    // modules with "MacroSwitchType" 0 or 2, only records the scene with 1, and a
    // change within 0.35 s of the last is dropped.
    TEST (ProcessorFloor, LiveScenesFromTheHostParameter)
    {
        for (const int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (type);
            auto p = makeProcessorWithModules (4);
            for (int c = 0; c < 4; ++c)
                moduleAt (*p, c).setLiveSwitch (2, c == 0 || c == 2);
            p->setParameterValue (7, (float) type * 0.5f);
            prepare (*p, 48000.0, 480);

            p->setParameterValue (8, 2.0f / 7.0f);
            EXPECT_EQ (p->getLiveSwitchScene(), 2);
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ (moduleAt (*p, c).getParameter (0), type == 1 || c == 0 || c == 2 ? 1.0f : 0.0f) << c;

            // Within the lock-out: dropped, nothing changes.
            for (int c = 0; c < 4; ++c)
                moduleAt (*p, c).setLiveSwitch (5, false);
            processConstant (*p, 480, 0.0f, 0.0f);
            p->setParameterValue (8, 5.0f / 7.0f);
            EXPECT_EQ (p->getLiveSwitchScene(), 2);
            EXPECT_EQ (moduleAt (*p, 0).getParameter (0), 1.0f);
        }
    }

    TEST (ProcessorFloor, MacrosReachEveryAssignedParameter)
    {
        auto p = makeProcessorWithModules (3);
        moduleAt (*p, 0).setMacroIndex (1, 9); // Gain on the first expression knob
        moduleAt (*p, 2).setMacroIndex (1, 9);
        moduleAt (*p, 1).setMacroIndex (0, 3); // on/off on macro toggle 3
        prepare (*p);

        p->setParameterValue (17, 0.25f);
        EXPECT_FLOAT_EQ (moduleAt (*p, 0).getParameter (1), 0.25f);
        EXPECT_FLOAT_EQ (moduleAt (*p, 1).getParameter (1), 0.5f);
        EXPECT_FLOAT_EQ (moduleAt (*p, 2).getParameter (1), 0.25f);
        EXPECT_EQ (p->floorController->lastMacroIndex.load(), 9);

        p->setParameterValue (11, 0.0f); // MacroToggle3 already off: nothing
        EXPECT_EQ (moduleAt (*p, 1).getParameter (0), 1.0f);
        p->setParameterValue (11, 1.0f);
        EXPECT_EQ (moduleAt (*p, 1).getParameter (0), 1.0f);
        p->setParameterValue (11, 0.0f);
        EXPECT_EQ (moduleAt (*p, 1).getParameter (0), 0.0f);

        // Host automation of a macro reaches the modules as well.
        auto* macro2 = dynamic_cast<juce::RangedAudioParameter*> (p->getParameters()[18]);
        moduleAt (*p, 1).setMacroIndex (1, 10);
        macro2->setValueNotifyingHost (macro2->convertTo0to1 (64.0f / 127.0f));
        EXPECT_NEAR (moduleAt (*p, 1).getParameter (1), 64.0f / 127.0f, 1e-6);
    }

    TEST (ProcessorFloor, StateCarriesTheFloor)
    {
        auto source = makeProcessorWithModules (2);
        moduleAt (*source, 0).setParameter (1, 0.125f);
        moduleAt (*source, 1).setParameter (2, 1.0f);
        moduleAt (*source, 1).setLiveSwitch (4, true);
        moduleAt (*source, 0).setMacroIndex (1, 12);
        juce::MemoryBlock state;
        source->getStateInformation (state);

        auto restored = makeProcessorWithModules (5); // its own modules are replaced
        restored->setStateInformation (state.getData(), (int) state.getSize());
        FloorTest::drainTrash (*restored->floorModel);
        ASSERT_EQ (restored->floorModel->getNumModules(), 2);
        EXPECT_FLOAT_EQ (moduleAt (*restored, 0).getParameter (1), 0.125f);
        EXPECT_FLOAT_EQ (moduleAt (*restored, 1).getParameter (2), 1.0f);
        EXPECT_TRUE (moduleAt (*restored, 1).getLiveSwitch (4));
        EXPECT_EQ (moduleAt (*restored, 0).getMacroIndex (1), 12);

        // And it sounds like the source.
        prepare (*restored);
        const auto out = processConstant (*restored, 256, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ (out.getSample (0, 255), 0.5f * 0.25f);
    }
}

// The plug-in as a DAW sees it: the built VST3 bundle is loaded through JUCE's
// own VST3 hosting code, its parameters are listed, automated and its state
// is round-tripped into a fresh instance, and it processes audio at several
// rates and block sizes.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Platform/PlatformDisplay.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <memory>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#ifndef FDEK_VST3_BUNDLE_PATH
#error "FDEK_VST3_BUNDLE_PATH must name the built VST3 bundle"
#endif

namespace FDEK_FILE_NAMESPACE
{
    struct Expected
    {
        const char* id;
        const char* name;
        float normalisedDefault;
    };

    const Expected expectedParameters[30] = {
        { "FDek_000000", "OnBypass", 1.0f },
        { "FDek_000100", "InputChannel", 0.0f },
        { "FDek_000110", "InputVolume", 0.5f },
        { "FDek_000300", "OutputVolume", 0.5f },
        { "FDek_000310", "LimiterOn", 0.0f },
        { "FDek_000500", "BPMSyncOn", 0.0f },
        { "FDek_000510", "BPM", 100.0f / 460.0f },
        { "FDek_010000", "MacroSwitchType", 0.0f },
        { "FDek_010100", "LiveSwitchController", 0.0f },
        { "FDek_011001", "MacroToggle1", 0.0f },
        { "FDek_011002", "MacroToggle2", 0.0f },
        { "FDek_011003", "MacroToggle3", 0.0f },
        { "FDek_011004", "MacroToggle4", 0.0f },
        { "FDek_011005", "MacroToggle5", 0.0f },
        { "FDek_011006", "MacroToggle6", 0.0f },
        { "FDek_011007", "MacroToggle7", 0.0f },
        { "FDek_011008", "MacroToggle8", 0.0f },
        { "FDek_012001", "MacroParameter1", 0.0f },
        { "FDek_012002", "MacroParameter2", 0.0f },
        { "FDek_012003", "MacroParameter3", 0.0f },
        { "FDek_012004", "MacroParameter4", 0.0f },
        { "FDek_012005", "MacroParameter5", 0.0f },
        { "FDek_012006", "MacroParameter6", 0.0f },
        { "FDek_012007", "MacroParameter7", 0.0f },
        { "FDek_012008", "MacroParameter8", 0.0f },
        { "FDek_012009", "MacroParameter9", 0.0f },
        { "FDek_012010", "MacroParameter10", 0.0f },
        { "FDek_012011", "MacroParameter11", 0.0f },
        { "FDek_012012", "MacroParameter12", 0.0f },
        { "FDek_999999", "DummyParameter", 0.0f },
    };

    // The VST3 parameter id the plug-in wrapper derives from a parameter's text id.
    juce::String vst3IdFor (const char* id)
    {
        const auto hash = (juce::uint32) juce::String (id).hashCode();
        return juce::String (hash & 0x7fffffffu);
    }

    void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    struct Host
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;

        Host() { format.findAllTypesForFile (types, FDEK_VST3_BUNDLE_PATH); }

        std::unique_ptr<juce::AudioPluginInstance> load (double fs = 48000.0, int blockSize = 512)
        {
            if (types.isEmpty())
                return nullptr;
            juce::String error;
            auto instance = format.createInstanceFromDescription (*types[0], fs, blockSize, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }

        // A fresh instance given a saved state, as a host reopens a session.
        std::unique_ptr<juce::AudioPluginInstance> reopen (const juce::MemoryBlock& state)
        {
            auto instance = load();
            if (instance != nullptr)
            {
                instance->setStateInformation (state.getData(), (int) state.getSize());
                pumpMessages();
            }
            return instance;
        }
    };

    // The plug-in's own parameters, in order. The wrapper adds its bypass and,
    // since VST3 carries MIDI controllers as parameters, 16 x 130 controller
    // parameters after them; those are not the plug-in's.
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* parameter : instance.getParameters())
            if (parameter != instance.getBypassParameter() && result.size() < 30)
                result.add (parameter);
        return result;
    }

    // An instance and its own parameters (none when the bundle does not load).
    struct Loaded
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::Array<juce::AudioProcessorParameter*> parameters;
    };

    Loaded loadWithOwnParameters (Host& host)
    {
        Loaded loaded { host.load(), {} };
        if (loaded.instance != nullptr)
            loaded.parameters = ownParameters (*loaded.instance);
        return loaded;
    }

    void prepare (juce::AudioPluginInstance& instance, double fs, int blockSize)
    {
        instance.setPlayConfigDetails (2, 2, fs, blockSize);
        instance.prepareToPlay (fs, blockSize);
    }

    // Processes numSamples of a stereo test signal (a sine on the left, a
    // different sine on the right) in blocks; returns the last block.
    juce::AudioBuffer<float> run (juce::AudioPluginInstance& instance, double fs, int blockSize, int numSamples,
                                  float amplitude, bool& allFinite, int startSample = 0)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        allFinite = true;
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - done);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const double t = (double) (startSample + done + i) / fs;
                buffer.setSample (0, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
                buffer.setSample (1, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));
            }
            instance.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    allFinite = allFinite && std::isfinite (buffer.getSample (ch, i));
        }
        return buffer;
    }

    float inputLeft (double fs, int sampleIndex, float amplitude)
    {
        return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) sampleIndex / fs);
    }

    float inputRight (double fs, int sampleIndex, float amplitude)
    {
        return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * (double) sampleIndex / fs);
    }

    TEST (Vst3Host, BundleLoadsAsAnEffect)
    {
        Host host;
        ASSERT_EQ (host.types.size(), 1) << FDEK_VST3_BUNDLE_PATH;
        const auto& description = *host.types[0];
        EXPECT_EQ (description.pluginFormatName, "VST3");
        EXPECT_EQ (description.name, "FerrocantoDeck");
        EXPECT_EQ (description.manufacturerName, "Halvex");
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (description.numInputChannels, 2);
        EXPECT_EQ (description.numOutputChannels, 2);

        auto instance = host.load();
        ASSERT_NE (instance, nullptr);
        EXPECT_TRUE (instance->acceptsMidi());
        EXPECT_TRUE (instance->hasEditor());
    }

    TEST (Vst3Host, ThirtyParametersWithTheirIdsNamesAndDefaults)
    {
        Host host;
        const auto [instance, parameters] = loadWithOwnParameters (host);
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (parameters.size(), 30);
        for (int i = 0; i < 30; ++i)
        {
            SCOPED_TRACE (expectedParameters[i].name);
            auto* parameter = parameters[i];
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            ASSERT_NE (hosted, nullptr);
            EXPECT_EQ (hosted->getParameterID(), vst3IdFor (expectedParameters[i].id));
            EXPECT_EQ (parameter->getName (100), expectedParameters[i].name);
            EXPECT_NEAR (parameter->getDefaultValue(), expectedParameters[i].normalisedDefault, 1e-6);
            EXPECT_NEAR (parameter->getValue(), expectedParameters[i].normalisedDefault, 1e-6);
            EXPECT_TRUE (parameter->isAutomatable());
        }
        // Steps the host offers for the switches and choices.
        EXPECT_EQ (parameters[0]->getNumSteps(), 2);
        EXPECT_EQ (parameters[1]->getNumSteps(), 4);
        EXPECT_EQ (parameters[1]->getText (1.0f / 3.0f, 100), "Input R");
    }

    // At each rate and block size the default patch (on, unity gains, "Input L",
    // empty floor) puts the left input on both outputs.
    TEST (Vst3Host, ProcessesAtEveryRateAndBlockSize)
    {
        Host host;
        auto instance = host.load();
        ASSERT_NE (instance, nullptr);
        const float amplitude = 0.4f;

        for (const double fs : { 44100.0, 48000.0, 96000.0 })
            for (const int blockSize : { 1, 64, 512, 4096 })
            {
                SCOPED_TRACE (juce::String (fs) + " Hz, block " + juce::String (blockSize));
                prepare (*instance, fs, blockSize);
                const int length = juce::jmax (4 * blockSize, (int) (fs * 0.05));
                bool finite = false;
                const auto last = run (*instance, fs, blockSize, length, amplitude, finite);
                EXPECT_TRUE (finite);
                const int n = last.getNumSamples();
                const int firstOfLast = length - n;
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_NEAR (last.getSample (0, i), inputLeft (fs, firstOfLast + i, amplitude), 1e-6) << i;
                    ASSERT_NEAR (last.getSample (1, i), inputLeft (fs, firstOfLast + i, amplitude), 1e-6) << i;
                }
                instance->releaseResources();
            }

        // Blocks of changing size up to the announced maximum, as hosts send them
        // around loop points and automation. (A block larger than the announced
        // maximum breaks the VST3 contract and overflows the JUCE wrapper's own
        // scratch buffer before the processor is called; the processor's growth
        // for larger blocks is tested directly in the processor tests.)
        prepare (*instance, 48000.0, 512);
        juce::MidiBuffer midi;
        int position = 0;
        for (const int n : { 512, 1, 17, 511, 64, 3, 512, 200 })
        {
            juce::AudioBuffer<float> buffer (2, n);
            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, inputLeft (48000.0, position + i, amplitude));
                buffer.setSample (1, i, inputRight (48000.0, position + i, amplitude));
            }
            instance->processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (buffer.getSample (1, i), inputLeft (48000.0, position + i, amplitude), 1e-6) << n << " " << i;
            position += n;
        }
        instance->releaseResources();
    }

    TEST (Vst3Host, AutomatedParametersChangeTheSound)
    {
        Host host;
        auto instance = host.load();
        ASSERT_NE (instance, nullptr);
        const double fs = 48000.0;
        const int blockSize = 512;
        prepare (*instance, fs, blockSize);
        const auto parameters = ownParameters (*instance);
        ASSERT_EQ (parameters.size(), 30);
        const float amplitude = 0.4f;
        int position = 0;
        bool finite = false;
        auto advance = [&] (int numSamples, float a) {
            auto last = run (*instance, fs, blockSize, numSamples, a, finite, position);
            position += numSamples;
            return last;
        };

        // "InputChannel" to "Stereo", "OutputVolume" to half (-6 dB).
        parameters[1]->setValueNotifyingHost (1.0f);
        parameters[3]->setValueNotifyingHost (0.25f);
        auto last = advance (blockSize * 8, amplitude); // past the 2048-sample gain ramp
        EXPECT_TRUE (finite);
        const int first = position - blockSize;
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_NEAR (last.getSample (0, i), 0.5f * inputLeft (fs, first + i, amplitude), 1e-6) << i;
            ASSERT_NEAR (last.getSample (1, i), 0.5f * inputRight (fs, first + i, amplitude), 1e-6) << i;
        }

        // "LimiterOn": a loud signal stays within the ceiling, and the latency reaches the host.
        parameters[3]->setValueNotifyingHost (0.5f);
        parameters[4]->setValueNotifyingHost (1.0f);
        advance (blockSize * 8, 4.0f);
        last = advance (blockSize * 4, 4.0f);
        EXPECT_LE (last.getMagnitude (0, blockSize), std::pow (10.0f, -0.1f / 20.0f) * 1.0012f);
        EXPECT_GT (last.getMagnitude (0, blockSize), 0.9f);
        for (int i = 0; i < 40 && instance->getLatencySamples() != 23; ++i)
            pumpMessages (10);
        EXPECT_EQ (instance->getLatencySamples(), 23);
        parameters[4]->setValueNotifyingHost (0.0f);
        advance (blockSize * 4, amplitude);
        for (int i = 0; i < 40 && instance->getLatencySamples() != 0; ++i)
            pumpMessages (10);
        EXPECT_EQ (instance->getLatencySamples(), 0);

        // "OnBypass" off: after the fade the input passes untouched.
        parameters[0]->setValueNotifyingHost (0.0f);
        advance (blockSize * 8, amplitude);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (42);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        const juce::AudioBuffer<float> input (buffer);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
        instance->releaseResources();
    }

    TEST (Vst3Host, StateRoundTripsIntoAFreshInstance)
    {
        Host host;
        auto [source, sourceParameters] = loadWithOwnParameters (host);
        ASSERT_NE (source, nullptr);
        ASSERT_EQ (sourceParameters.size(), 30);

        const std::pair<int, float> changes[] = {
            { 1, 2.0f / 3.0f },
            { 2, 0.4f },
            { 3, 0.35f },
            { 5, 1.0f },
            { 6, (150.0f - 20.0f) / 460.0f },
            { 7, 1.0f },
            { 8, 3.0f / 7.0f },
            { 11, 1.0f },
            { 16, 1.0f },
            { 17, 64.0f / 127.0f },
            { 28, 1.0f },
        };
        for (const auto& change : changes)
            sourceParameters[change.first]->setValueNotifyingHost (change.second);
        prepare (*source, 48000.0, 256);
        bool finite = false;
        run (*source, 48000.0, 256, 1024, 0.1f, finite); // the changes reach the plug-in with the blocks
        pumpMessages();

        juce::MemoryBlock state;
        source->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        auto restored = host.reopen (state);
        ASSERT_NE (restored, nullptr);
        const auto parameters = ownParameters (*restored);
        ASSERT_EQ (parameters.size(), 30);
        for (int i = 0; i < 30; ++i)
            EXPECT_NEAR (parameters[i]->getValue(), sourceParameters[i]->getValue(), 1e-5) << expectedParameters[i].name;
        for (const auto& change : changes)
            EXPECT_NEAR (parameters[change.first]->getValue(), change.second, 1e-5) << expectedParameters[change.first].name;

        // The restored instance sounds like the source: "Sum L+R" at gains 0.8 x 0.7.
        prepare (*restored, 48000.0, 256);
        const auto last = run (*restored, 48000.0, 256, 256 * 16, 0.3f, finite);
        EXPECT_TRUE (finite);
        const int first = 256 * 15;
        for (int i = 0; i < 256; ++i)
        {
            const float sum = 0.5f * (inputLeft (48000.0, first + i, 0.3f) + inputRight (48000.0, first + i, 0.3f));
            ASSERT_NEAR (last.getSample (0, i), sum * 0.8f * 0.7f, 1e-5) << i;
            ASSERT_NEAR (last.getSample (1, i), sum * 0.8f * 0.7f, 1e-5) << i;
        }

        // A second round trip gives the same blob.
        juce::MemoryBlock again;
        restored->getStateInformation (again);
        auto third = host.reopen (again);
        ASSERT_NE (third, nullptr);
        juce::MemoryBlock thirdState;
        third->getStateInformation (thirdState);
        EXPECT_EQ (thirdState, again);
    }

    // "MacroSwitchType" and "LiveSwitchController" are whole numbers: the host sees
    // their steps, and a value set off the grid reads back as the step the
    // plug-in applied, before a save and after reopening alike.
    TEST (Vst3Host, SteppedParametersReadBackWhatASaveKeeps)
    {
        Host host;
        auto [source, sourceParameters] = loadWithOwnParameters (host);
        ASSERT_NE (source, nullptr);
        ASSERT_EQ (sourceParameters.size(), 30);

        struct Case
        {
            int index, steps;
            float offGrid, applied;
        };
        const Case cases[] = {
            { 7, 3, 0.25f, 0.0f },       // MacroSwitchType: 0.5 rounds to the even step 0
            { 7, 3, 0.8f, 1.0f },        // 1.6 -> 2
            { 8, 8, 0.3f, 2.0f / 7.0f }, // LiveSwitchController: 2.1 -> 2
            { 8, 8, 0.95f, 1.0f },       // 6.65 -> 7
        };
        prepare (*source, 48000.0, 256);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (expectedParameters[c.index].name) + " at " + juce::String (c.offGrid));
            auto* parameter = sourceParameters[c.index];
            EXPECT_TRUE (parameter->isDiscrete());
            EXPECT_EQ (parameter->getNumSteps(), c.steps);

            parameter->setValueNotifyingHost (c.offGrid);
            bool finite = false;
            run (*source, 48000.0, 256, 512, 0.1f, finite, 0); // the value reaches the plug-in with the blocks
            for (int i = 0; i < 100 && std::abs (parameter->getValue() - c.applied) > 1e-6f; ++i)
                pumpMessages (10);
            const float read = parameter->getValue();
            EXPECT_NEAR (read, c.applied, 1e-6f);

            juce::MemoryBlock state;
            source->getStateInformation (state);
            auto restored = host.reopen (state);
            ASSERT_NE (restored, nullptr);
            EXPECT_NEAR (ownParameters (*restored)[c.index]->getValue(), read, 1e-6f);
        }
        source->releaseResources();
    }

    // The plug-in's own editor (not a generic one) opened by a host in a window:
    // resized by the host, given a new state while open, closed; many times.
    TEST (Vst3Host, EditorOpensResizesRestoresAndCloses)
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        Host host;
        auto instance = host.load();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());
        prepare (*instance, 48000.0, 512);

        juce::MemoryBlock state;
        instance->getStateInformation (state);

        auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
        for (int cycle = 0; cycle < 20; ++cycle)
        {
            SCOPED_TRACE (cycle);
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            // The generic editor would be far smaller than our 1080-wide layout.
            EXPECT_GE (editor->getWidth(), 1080);
            EXPECT_GE (editor->getHeight(), 592);

            juce::DocumentWindow window ("host", juce::Colours::black, 0, false);
            window.setContentNonOwned (editor.get(), true);
            window.addToDesktop();
            window.setVisible (true);
            pump (20);

            // The host widens the window; the plug-in keeps its layout height.
            for (int width : { 1200, 1400, 1080 })
            {
                editor->setSize (width, editor->getHeight());
                pump (5);
            }
            instance->setStateInformation (state.getData(), (int) state.getSize());
            pump (5);

            window.clearContentComponent();
            window.removeFromDesktop();
            editor.reset();
        }
        bool finite = false;
        run (*instance, 48000.0, 512, 4096, 0.1f, finite);
        EXPECT_TRUE (finite);
    }

    //==============================================================================
    // A headless host (a render farm, a command-line export) opens no editor,
    // and has no use for an X server: the plug-in holds no connection to one
    // while it has no editor, and a server that goes away while an editor is
    // open does not end the host. Each case runs in a process of its own (this
    // program again, on the part below), with an X server of the test's own
    // whose audit log names every client that connects and leaves.

    // What the parent asks of a child (FDEK_VST3_CHILD_PART) and where the two
    // meet (FDEK_VST3_CHILD_DIR): "ready" from the child, "go" from the parent.
    juce::File childFolder() { return juce::File (juce::String (std::getenv ("FDEK_VST3_CHILD_DIR"))); }

    bool waitForFile (const juce::File& file, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! file.exists())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    struct AuditedServer
    {
        pid_t pid = -1;
        juce::String display;
        juce::File log;

        explicit AuditedServer (const juce::File& folder) : log (folder.getChildFile ("server.log"))
        {
            int fds[2];
            if (pipe (fds) != 0)
                return;
            pid = fork();
            if (pid == 0)
            {
                close (fds[0]);
                if (auto* err = std::freopen (log.getFullPathName().toRawUTF8(), "w", stderr); err == nullptr)
                    _exit (126);
                const auto fd = std::to_string (fds[1]);
                execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-audit", "4", "-nolisten", "tcp", "-noreset", "-screen",
                        "0", "1280x1024x24", (char*) nullptr);
                _exit (127);
            }
            close (fds[1]);
            std::string number;
            char c = 0;
            while (pid > 0 && read (fds[0], &c, 1) == 1 && c != '\n')
                number += c;
            close (fds[0]);
            if (! number.empty())
                display = ":" + juce::String (number);
        }

        ~AuditedServer() { stop(); }

        void stop()
        {
            if (pid > 0)
            {
                kill (pid, SIGTERM);
                waitpid (pid, nullptr, 0);
            }
            pid = -1;
        }

        // Connections from process `client` that have not been closed.
        int openConnections (pid_t client) const
        {
            juce::StringArray open;
            juce::StringArray lines;
            lines.addLines (log.loadFileAsString());
            for (const auto& line : lines)
            {
                const auto number = line.fromFirstOccurrenceOf ("client ", false, false).upToFirstOccurrenceOf (" ", false, false);
                if (line.contains (" connected from ") && line.contains ("pid=" + juce::String (client) + " "))
                    open.addIfNotAlreadyThere (number);
                else if (line.contains (" disconnected"))
                    open.removeString (number);
            }
            return open.size();
        }
    };

    // This program on the child part, with the server as its display; its pid.
    pid_t startChild (const char* part, bool untouched, const AuditedServer& server, const juce::File& folder)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        std::vector<std::string> env { "DISPLAY=" + server.display.toStdString(), std::string ("FDEK_VST3_CHILD_PART=") + part,
                                       "FDEK_VST3_CHILD_DIR=" + folder.getFullPathName().toStdString() };
        // Where connections are counted, the test program's own set-up leaves
        // the display alone (elsewhere it gives the bare server the window
        // manager's atoms and the program an X error handler, as a host has).
        if (untouched)
            env.emplace_back ("FDEK_TEST_X_UNTOUCHED=1");
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "DISPLAY=", 8) != 0 && std::strncmp (*e, "FDEK_TEST_OWN_DISPLAY=", 22) != 0)
                env.emplace_back (*e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        std::string filter = "--gtest_filter=Vst3HostChildPart.*";
        char* argv[] = { const_cast<char*> (self.toRawUTF8()), filter.data(), nullptr };
        pid_t child = -1;
        if (posix_spawn (&child, self.toRawUTF8(), nullptr, nullptr, argv, envp.data()) != 0)
            return -1;
        return child;
    }

    // The child's exit status (-1 when it had to be stopped after timeoutMs).
    int waitForChild (pid_t child, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            int status = 0;
            if (waitpid (child, &status, WNOHANG) == child)
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            if (juce::Time::getMillisecondCounter() >= end)
            {
                kill (child, SIGKILL);
                waitpid (child, nullptr, 0);
                return -1;
            }
            juce::Thread::sleep (20);
        }
    }

    struct Vst3HostHeadless : ::testing::Test
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("fdek-vst3-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        std::unique_ptr<AuditedServer> server;

        void SetUp() override
        {
            folder.createDirectory();
            server = std::make_unique<AuditedServer> (folder);
            if (server->display.isEmpty())
                GTEST_SKIP() << "no X server of the test's own could be started (Xvfb)";
        }
        void TearDown() override
        {
            server.reset();
            folder.deleteRecursively();
        }
    };

    TEST_F (Vst3HostHeadless, AnInstanceWithNoEditorHoldsNoXConnection)
    {
        const auto child = startChild ("noEditor", true, *server, folder);
        ASSERT_GT (child, 0);
        ASSERT_TRUE (waitForFile (folder.getChildFile ("ready"), 60000)) << "the child never got its instance running";
        // The instance made, run and its messages handled: nothing of it is
        // connected to the server.
        EXPECT_EQ (server->openConnections (child), 0) << server->log.loadFileAsString();
        folder.getChildFile ("go").create();
        EXPECT_EQ (waitForChild (child, 60000), 0);
    }

    TEST_F (Vst3HostHeadless, AServerThatGoesAwayWithAnEditorOpenDoesNotEndTheHost)
    {
        const auto child = startChild ("serverGoes", false, *server, folder);
        ASSERT_GT (child, 0);
        ASSERT_TRUE (waitForFile (folder.getChildFile ("ready"), 60000)) << "the child never opened its editor";
        EXPECT_GE (server->openConnections (child), 1) << "the editor is open: it has its connection";
        server->stop();
        folder.getChildFile ("go").create();
        EXPECT_EQ (waitForChild (child, 60000), 0) << "the host ended with the server";
        EXPECT_TRUE (folder.getChildFile ("survived").exists());
    }

    // The child's part: skipped in an ordinary run.
    TEST (Vst3HostChildPart, RunsWhatTheParentAsks)
    {
        const auto* part = std::getenv ("FDEK_VST3_CHILD_PART");
        if (part == nullptr)
            GTEST_SKIP() << "run by Vst3HostHeadless in a process of its own";
        const juce::String what (part);
        // The host's own side (JUCE's hosting code in this program) is kept
        // alive by the plug-in's guard as a careful host would keep itself.
        if (what == "serverGoes")
            Platform::openDisplayForEditor();

        Host host;
        auto instance = host.load();
        ASSERT_NE (instance, nullptr);
        prepare (*instance, 48000.0, 512);
        bool finite = false;
        run (*instance, 48000.0, 512, 8192, 0.1f, finite);
        EXPECT_TRUE (finite);
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (what == "serverGoes")
        {
            editor.reset (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
        }
        pumpMessages (500);
        ASSERT_TRUE (childFolder().getChildFile ("ready").create());
        ASSERT_TRUE (waitForFile (childFolder().getChildFile ("go"), 60000));

        // After the server went: the plug-in's message thread meets the broken
        // connection, the audio goes on, the editor and instance close.
        pumpMessages (500);
        run (*instance, 48000.0, 512, 8192, 0.1f, finite);
        EXPECT_TRUE (finite);
        editor.reset();
        instance.reset();
        pumpMessages (100);
        childFolder().getChildFile ("survived").create();
    }
}

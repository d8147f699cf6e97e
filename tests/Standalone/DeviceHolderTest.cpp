// The standalone program's device holder in-process, with a test-only
// device type (a thread that plays 2 in / 2 out blocks like a sound card):
// blocks reach the processor with their input, and the device set-up and
// the patch survive a restart through the properties.

#include "Gui/Standalone/StandaloneApplication.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <atomic>

namespace FDEK_FILE_NAMESPACE
{
    constexpr const char* testTypeName = "Test Sound Card";

    // Calls its callback from its own thread with a constant input.
    class TestDevice : public juce::AudioIODevice
        , private juce::Thread
    {
    public:
        explicit TestDevice (const juce::String& name) : juce::AudioIODevice (name, testTypeName), juce::Thread ("test audio") { }
        // Closing here joins the thread while the members that run() reads still exist; they are
        // gone by the time the base destructors run.
        ~TestDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
        juce::StringArray getInputChannelNames() override { return { "L", "R" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 128, 256 }; }
        int getDefaultBufferSize() override { return 256; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int block) override
        {
            // The masks are only reported back by the getters below; run() passes two channels
            // each way whatever they hold.
            inputs = ins;
            outputs = outs;
            // A rate or block size of zero or less falls back to 48000 Hz or 256 samples.
            sampleRate = rate > 0 ? rate : 48000.0;
            blockSize = block > 0 ? block : 256;
            opened = true;
            // An empty string is JUCE's sign for success.
            return {};
        }
        void close() override
        {
            stop();
            opened = false;
        }
        bool isOpen() override { return opened; }
        void start (juce::AudioIODeviceCallback* cb) override
        {
            // A null callback changes nothing: a device already playing goes on with its old one.
            if (cb == nullptr)
                return;
            // A restart ends the old thread and tells the old callback so before the new one is
            // stored.
            stop();
            callback = cb;
            // The callback prepares itself before the thread exists, so no block can reach it
            // unprepared.
            cb->audioDeviceAboutToStart (this);
            startThread();
        }
        void stop() override
        {
            // The thread has to end first, so that no block arrives after audioDeviceStopped. The
            // call also wakes the thread from its wait.
            stopThread (2000);
            // Taking the pointer out in one step means a second stop(), such as the one from
            // close(), notifies nobody twice.
            if (auto* cb = callback.exchange (nullptr))
                cb->audioDeviceStopped();
        }
        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outputs; }
        juce::BigInteger getActiveInputChannels() const override { return inputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        void run() override
        {
            // Sized once per run of the thread, so a new block size takes effect only after a stop
            // and a start.
            juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
            in.clear();
            // Every block repeats the same sine from phase zero. It reaches its peak of 0.5 near
            // sample 31 (0.05 * 31 = 1.55 rad), well above the 0.01 level the test waits for.
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    in.setSample (c, i, 0.5f * (float) std::sin (0.05 * i));
            while (! threadShouldExit())
            {
                if (auto* cb = callback.load())
                    cb->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                          blockSize, {});
                // Paces the blocks only roughly: 128 samples at 44100 Hz last about 2.9 ms, so
                // they may come faster than a real card's.
                wait (2);
            }
        }

        juce::BigInteger inputs, outputs;
        double sampleRate = 48000.0;
        int blockSize = 256;
        bool opened = false;
        // Atomic because start() and stop() write it while the device's own thread reads it.
        std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    };

    class TestDeviceType : public juce::AudioIODeviceType
    {
    public:
        TestDeviceType() : juce::AudioIODeviceType (testTypeName) { }
        void scanForDevices() override { }
        juce::StringArray getDeviceNames (bool) const override { return { "Card A", "Card B" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool) const override
        {
            // A null device or an unlisted name gives -1.
            return d == nullptr ? -1 : getDeviceNames (false).indexOf (d->getName());
        }
        // One card serves both directions, so a set-up names the same card for input and output.
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
        {
            // The output name wins; the input name counts only when there is no output. An
            // unlisted name gives no device, and the caller owns the one returned.
            const auto name = out.isNotEmpty() ? out : in;
            return getDeviceNames (false).contains (name) ? new TestDevice (name) : nullptr;
        }
    };

    bool waitUntil (const std::function<bool()>& condition, int ms = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (condition())
                return true;
            // Waiting by running the message loop lets messages posted to this thread be handled
            // meanwhile; a plain sleep would hold them up.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        // A last look, for a condition that came true during the final 10 ms of dispatching.
        return condition();
    }

    TEST (StandaloneDeviceHolder, BlocksReachTheProcessorAndStateSurvivesARestart)
    {
        // Outlives both holders and is all that passes from the first to the second. The inner
        // block destroys the first holder before the keys are checked.
        juce::PropertySet settings;
        {
            StandalonePluginHolder holder (&settings, std::make_unique<TestDeviceType>(), testTypeName);
            auto& p = dynamic_cast<FerrocantoOneV2PluginAudioProcessor&> (*holder.processor);
            EXPECT_EQ (p.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
            ASSERT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);

            // Another card at another rate, as chosen in the audio dialog.
            auto setup = holder.deviceManager.getAudioDeviceSetup();
            setup.outputDeviceName = setup.inputDeviceName = "Card B";
            // Rate and block size both differ from the device's fallbacks of 48000 and 256, so
            // finding them again later proves they were restored.
            setup.sampleRate = 44100.0;
            setup.bufferSize = 128;
            // The true marks this as the user's explicit choice, which is what the device manager
            // keeps in its saved state.
            ASSERT_TRUE (holder.deviceManager.setAudioDeviceSetup (setup, true).isEmpty());

            EXPECT_TRUE (waitUntil ([&p] { return p.isPreparedToPlay() && p.inputLevelLeft.load() > 0.01f; }));
            EXPECT_EQ (p.getBlockSize(), 128);
            p.setParameterValue (FerrocantoOneV2PluginAudioProcessor::inputVolumeIndex, 0.25f);
            p.currentPresetPath = "Live\\Set.hfdkp";
        }
        ASSERT_TRUE (settings.containsKey ("audioDeviceState"));
        ASSERT_TRUE (settings.containsKey ("filterState"));

        // No type name is passed this time, unlike the first holder.
        StandalonePluginHolder holder (&settings, std::make_unique<TestDeviceType>());
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName(), "Card B");
        EXPECT_EQ (device->getCurrentSampleRate(), 44100.0);
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), 128);
        auto& p = dynamic_cast<FerrocantoOneV2PluginAudioProcessor&> (*holder.processor);
        EXPECT_FLOAT_EQ (p.getParameterValue (FerrocantoOneV2PluginAudioProcessor::inputVolumeIndex), 0.25f);
        EXPECT_EQ (p.currentPresetPath, "Live\\Set.hfdkp");
    }

    TEST (StandaloneDeviceHolder, NoDeviceMeansNoAudioAndNothingElse)
    {
        juce::PropertySet settings;
        settings.setValue ("filterState", "0."); // decodes to an empty block: ignored
        // A device type with no devices at all.
        struct NoCards : TestDeviceType
        {
            // The inherited createDevice and getIndexOfDevice look names up through this override,
            // so no name yields a device or an index.
            juce::StringArray getDeviceNames (bool) const override { return {}; }
            int getDefaultDeviceIndex (bool) const override { return -1; }
        };
        StandalonePluginHolder holder (&settings, std::make_unique<NoCards>(), testTypeName);
        EXPECT_EQ (holder.deviceManager.getCurrentAudioDevice(), nullptr);
        ASSERT_NE (holder.processor, nullptr);
        auto& p = dynamic_cast<FerrocantoOneV2PluginAudioProcessor&> (*holder.processor);
        EXPECT_EQ (p.currentPresetPath, FerrocantoOneV2PluginAudioProcessor::initPresetPath);
    }
}

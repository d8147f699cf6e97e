#include <gtest/gtest.h>
#include "Processor/Plugin/AudioScrub.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    void prepare (Processor& p, double fs, int blockSize, int ins = 2, int outs = 2)
    {
        p.setPlayConfigDetails (ins, outs, fs, blockSize);
        p.prepareToPlay (fs, blockSize);
    }

    juce::AudioBuffer<float> constantBuffer (int channels, int n, float left, float right)
    {
        juce::AudioBuffer<float> buffer (channels, n);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, left);
            if (channels > 1)
                buffer.setSample (1, i, right);
        }
        return buffer;
    }

    // Runs length samples of a constant stereo input in blocks and returns the left output.
    std::vector<float> runConstant (Processor& p, int length, int blockSize, float value)
    {
        std::vector<float> out;
        juce::MidiBuffer midi;
        for (int done = 0; done < length; done += blockSize)
        {
            auto buffer = constantBuffer (2, juce::jmin (blockSize, length - done), value, value);
            p.processBlock (buffer, midi);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                out.push_back (buffer.getSample (0, i));
        }
        return out;
    }

    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! givesPosition)
                return {};
            PositionInfo info;
            if (bpm > 0.0)
                info.setBpm (bpm);
            return info;
        }
        bool givesPosition = true;
        double bpm = 0.0;
    };

    TEST (AudioRoad, BeforePrepareTheBufferIsLeftAlone)
    {
        auto p = makeProcessor();
        auto buffer = constantBuffer (2, 64, 0.7f, -0.4f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
        p->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (0, 63), 0.7f);
        EXPECT_EQ (buffer.getSample (1, 63), -0.4f);
    }

    TEST (AudioRoad, SuspendedProcessingGivesSilence)
    {
        auto p = makeProcessor();
        prepare (*p, 48000.0, 64);
        p->suspendProcessing (true);
        auto buffer = constantBuffer (2, 64, 0.7f, -0.4f);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
        p->suspendProcessing (false);
        buffer = constantBuffer (2, 64, 0.7f, -0.4f);
        p->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (0, 10), 0.7f);
    }

    // The four input-channel modes on a stereo bus, a mono bus and a mono-in,
    // stereo-out bus, through an empty floor at unity gain.
    TEST (AudioRoad, InputChannelModes)
    {
        struct Case
        {
            int ins, outs, mode;
            float outLeft, outRight;
            int floorInputs;
            float meterLeft, meterRight;
        };
        const float l = 0.3f, r = -0.2f;
        const Case cases[] = {
            { 2, 2, 0, l, l, 1, 0.3f, 0.3f },
            { 2, 2, 1, r, r, 1, 0.2f, 0.2f },
            { 2, 2, 2, (l + r) * 0.5f, (l + r) * 0.5f, 1, 0.05f, 0.05f },
            { 2, 2, 3, l, r, 2, 0.3f, 0.2f },
            { 1, 1, 0, l, 0, 1, 0.3f, 0.3f },
            { 1, 1, 1, 0, 0, 1, 0.0f, 0.0f },
            { 1, 1, 2, l, 0, 1, 0.3f, 0.3f },
            { 1, 1, 3, l, 0, 1, 0.3f, 0.3f }, // the right channel is a scratch copy of the left
            { 1, 2, 0, l, l, 1, 0.3f, 0.3f },
            { 1, 2, 1, 0, 0, 1, 0.0f, 0.0f },
            { 1, 2, 2, l, l, 1, 0.3f, 0.3f },
            { 1, 2, 3, l, l, 1, 0.3f, 0.0f },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.ins) + " in " + juce::String (c.outs) + " out, mode " + juce::String (c.mode));
            auto p = makeProcessor();
            p->setParameterValue (1, (float) c.mode / 3.0f);
            prepare (*p, 48000.0, 128, c.ins, c.outs);
            EXPECT_EQ (p->floorModel->getNumInputs(), c.floorInputs);

            // With one input and two outputs, channel 1 holds whatever the host
            // left there (here r): it must not reach the output.
            auto buffer = constantBuffer (juce::jmax (c.ins, c.outs), 128, l, r);
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            EXPECT_EQ (p->floorModel->getNumInputs(), c.floorInputs);
            EXPECT_FLOAT_EQ (buffer.getSample (0, 127), c.outLeft);
            if (c.outs > 1)
                EXPECT_FLOAT_EQ (buffer.getSample (1, 127), c.outRight);
            EXPECT_NEAR (p->inputLevelLeft.load(), c.meterLeft, 2e-5); // a held level decays one sample
            EXPECT_NEAR (p->inputLevelRight.load(), c.meterRight, 2e-5);
        }
    }

    TEST (AudioRoad, ModeChangeRearrangesTheFloorInTheNextBlock)
    {
        auto p = makeProcessor();
        prepare (*p, 44100.0, 64);
        EXPECT_EQ (p->floorModel->getNumInputs(), 1);
        p->setParameterValue (1, 1.0f);
        auto buffer = constantBuffer (2, 64, 0.5f, 0.25f);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_EQ (p->floorModel->getNumInputs(), 2);
        EXPECT_EQ (buffer.getSample (1, 5), 0.25f);
    }

    // Turning "OnBypass" off fades over 1024/2048/4096/8192 samples by rate band.
    // The processed signal is made silent (input volume 0), so the output is the
    // dry gain itself: 0, step, 2 step, ... exactly 1 after the fade.
    TEST (AudioRoad, BypassCrossfadeLengthByRateBand)
    {
        struct Case
        {
            double fs;
            int length;
        };
        for (const auto c : { Case { 22050.0, 1024 }, Case { 44100.0, 2048 }, Case { 48000.0, 2048 }, Case { 88200.0, 4096 },
                              Case { 96000.0, 4096 }, Case { 176400.0, 8192 }, Case { 192000.0, 8192 } })
        {
            SCOPED_TRACE (c.fs);
            auto p = makeProcessor();
            p->setParameterValue (2, 0.0f);
            prepare (*p, c.fs, 300);
            ASSERT_EQ (p->getBypassFadeState(), BypassFadeState::active);
            EXPECT_EQ (p->getBypassFadeStep(), 1.0f / (float) c.length);

            p->setParameterValue (0, 0.0f);
            const auto out = runConstant (*p, c.length + 600, 300, 1.0f);
            for (int i = 0; i <= c.length; ++i)
                ASSERT_EQ (out[(size_t) i], (float) i / (float) c.length) << i;
            for (size_t i = (size_t) c.length; i < out.size(); ++i)
                ASSERT_EQ (out[i], 1.0f) << i;
            EXPECT_EQ (p->getBypassFadeState(), BypassFadeState::bypassed);

            // Bypassed: the input passes untouched and the meters freeze.
            const float meter = p->outputLevelLeft.load();
            auto buffer = constantBuffer (2, 300, 0.9f, -0.9f);
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            EXPECT_EQ (buffer.getSample (0, 299), 0.9f);
            EXPECT_EQ (buffer.getSample (1, 299), -0.9f);
            EXPECT_EQ (p->outputLevelLeft.load(), meter);

            // Turning it on fades the wet (silent) signal in over the same length.
            p->setParameterValue (0, 1.0f);
            const auto in = runConstant (*p, c.length + 300, 300, 1.0f);
            for (int i = 0; i <= c.length; ++i)
                ASSERT_EQ (in[(size_t) i], 1.0f - (float) i / (float) c.length) << i;
            EXPECT_EQ (p->getBypassFadeState(), BypassFadeState::active);
            EXPECT_EQ (in.back(), 0.0f);
        }
    }

    TEST (AudioRoad, ReversingAFadeContinuesFromTheCurrentGains)
    {
        auto p = makeProcessor();
        p->setParameterValue (2, 0.0f);
        prepare (*p, 48000.0, 100);
        const float step = 1.0f / 2048.0f;

        p->setParameterValue (0, 0.0f);
        auto out = runConstant (*p, 500, 100, 1.0f);
        p->setParameterValue (0, 1.0f);
        const auto back = runConstant (*p, 600, 100, 1.0f);
        out.insert (out.end(), back.begin(), back.end());

        EXPECT_EQ (out[499], 499.0f * step);
        EXPECT_EQ (out[500], 500.0f * step); // no jump at the reversal
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (std::abs (out[i] - out[i - 1]), step * 1.0001f) << i;
        EXPECT_EQ (out.back(), 0.0f);
        EXPECT_EQ (p->getBypassFadeState(), BypassFadeState::active);
    }

    TEST (AudioRoad, LargerBlockGrowsTheBuffersBeforeProcessing)
    {
        auto p = makeProcessor();
        p->setParameterValue (1, 1.0f); // stereo
        prepare (*p, 44100.0, 512);
        p->setParameterValue (0, 0.0f); // a fade uses the dry buffers

        juce::AudioBuffer<float> buffer (2, 2048);
        for (int i = 0; i < 2048; ++i)
        {
            buffer.setSample (0, i, std::sin (0.01f * (float) i));
            buffer.setSample (1, i, std::cos (0.01f * (float) i));
        }
        const juce::AudioBuffer<float> input (buffer);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_EQ (p->getBlockSize(), 2048);
        EXPECT_EQ (p->floorModel->getBlockSize(), 2048);
        // Wet and dry are the same signal here: the crossfade is transparent.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2048; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1e-6) << ch << " " << i;
    }

    TEST (AudioRoad, ClipLight)
    {
        auto p = makeProcessor();
        prepare (*p, 48000.0, 480); // blocks of 10 ms
        juce::MidiBuffer midi;

        auto exactlyOne = constantBuffer (2, 480, 1.0f, -1.0f);
        p->processBlock (exactlyOne, midi);
        EXPECT_FALSE (p->clipIndicator.load());

        auto over = constantBuffer (2, 480, 0.0f, 0.0f);
        over.setSample (1, 200, -std::nextafter (1.0f, 2.0f));
        p->setParameterValue (1, 1.0f); // stereo, so the right channel reaches the output
        p->processBlock (over, midi);
        EXPECT_TRUE (p->clipIndicator.load());

        // Held for 3 s of prepared blocks.
        int litBlocks = 0;
        for (int b = 0; b < 400; ++b)
        {
            auto silence = constantBuffer (2, 480, 0.0f, 0.0f);
            p->processBlock (silence, midi);
            if (p->clipIndicator.load())
                ++litBlocks;
            else
                break;
        }
        EXPECT_GE (litBlocks, 298);
        EXPECT_LE (litBlocks, 300);

        // With the limiter on the light stays off.
        p->setParameterValue (4, 1.0f);
        auto loud = constantBuffer (2, 480, 3.0f, 3.0f);
        p->processBlock (loud, midi);
        EXPECT_FALSE (p->clipIndicator.load());
    }

    TEST (AudioRoad, MetersHoldPeaksAndHalveInHalfASecond)
    {
        auto p = makeProcessor();
        p->setParameterValue (2, 1.0f); // input gain 2: the input meters read after it
        prepare (*p, 48000.0, 1000);
        auto buffer = constantBuffer (2, 1000, 0.0f, 0.0f);
        buffer.setSample (0, 0, 0.3f);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        const float decayed = 0.6f * std::pow (std::pow (0.5f, 1.0f / 24000.0f), 999.0f);
        EXPECT_NEAR (p->inputLevelLeft.load(), decayed, 1e-5);
        EXPECT_NEAR (p->outputLevelLeft.load(), decayed, 1e-5);
        EXPECT_NEAR (p->outputLevelRight.load(), decayed, 1e-5);

        for (int b = 0; b < 23; ++b)
        {
            buffer.clear();
            p->processBlock (buffer, midi);
        }
        EXPECT_NEAR (p->inputLevelLeft.load(), 0.3f, 1e-3); // half of 0.6 after 24000 samples

        // Levels are limited to 1, and fall to exactly 0 below 2e-8.
        auto loud = constantBuffer (2, 1000, 5.0f, 5.0f);
        p->processBlock (loud, midi);
        EXPECT_NEAR (p->inputLevelLeft.load(), 1.0f, 1e-4);
        for (int b = 0; b < 700; ++b)
        {
            buffer.clear();
            p->processBlock (buffer, midi);
        }
        EXPECT_EQ (p->inputLevelLeft.load(), 0.0f);
    }

    TEST (AudioRoad, TempoManualOrFromThePlayHead)
    {
        auto p = makeProcessor();
        p->setParameterValue (6, (100.0f - 20.0f) / 460.0f);
        prepare (*p, 48000.0, 64);
        juce::MidiBuffer midi;
        auto block = [&] {
            auto buffer = constantBuffer (2, 64, 0.0f, 0.0f);
            p->processBlock (buffer, midi);
        };
        block();
        EXPECT_FLOAT_EQ (p->floorModel->getTempo(), 100.0f);

        // Sync on without a play head: the tempo stays, and a manual change waits.
        p->setParameterValue (5, 1.0f);
        p->setParameterValue (6, (140.0f - 20.0f) / 460.0f);
        block();
        EXPECT_FLOAT_EQ (p->floorModel->getTempo(), 100.0f);
        p->setParameterValue (5, 0.0f);
        block();
        EXPECT_FLOAT_EQ (p->floorModel->getTempo(), 140.0f);

        // From the host.
        FixedPlayHead playHead;
        playHead.bpm = 97.5;
        p->setPlayHead (&playHead);
        p->setParameterValue (5, 1.0f);
        block();
        EXPECT_FLOAT_EQ (p->floorModel->getTempo(), 97.5f);
        EXPECT_FLOAT_EQ (p->hostTempo.load(), 97.5f);

        // A host that gives no tempo, or no position, keeps the last one.
        playHead.bpm = 0.0;
        block();
        playHead.givesPosition = false;
        block();
        EXPECT_FLOAT_EQ (p->floorModel->getTempo(), 97.5f);
        EXPECT_FLOAT_EQ (p->hostTempo.load(), 97.5f);
        p->setPlayHead (nullptr);
    }

    TEST (AudioRoad, NonFiniteSamplesNeverComeOut)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (const bool limiter : { false, true })
            for (const bool bypass : { false, true })
            {
                SCOPED_TRACE (juce::String (limiter ? "limiter " : "") + (bypass ? "bypassed" : "active"));
                auto p = makeProcessor();
                p->setParameterValue (4, limiter ? 1.0f : 0.0f);
                p->setParameterValue (0, bypass ? 0.0f : 1.0f);
                p->setParameterValue (1, 1.0f);
                prepare (*p, 44100.0, 256);
                juce::MidiBuffer midi;
                for (int b = 0; b < 8; ++b)
                {
                    auto buffer = constantBuffer (2, 256, 2.5f, -2.5f);
                    buffer.setSample (0, 10 + b, nan);
                    buffer.setSample (1, 20, b % 2 ? inf : -inf);
                    p->processBlock (buffer, midi);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 256; ++i)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << b << " " << ch << " " << i;
                    if (limiter && ! bypass && b > 0)
                        EXPECT_LE (buffer.getMagnitude (0, 256), 1.0f); // still limiting after the NaN
                }
            }
    }

    // Subnormal input samples come out as zeros of their sign, like every
    // other sample scaled by the gains, through an empty floor: at unity
    // gains (where a gain pass has nothing to change) as at others, with the
    // limiter off (nothing after the gains) and on, in blocks whose length is
    // and is not a multiple of four, for the audio thread's flush mode and
    // for the host's block of subnormals alone.
    TEST (AudioRoad, SubnormalSamplesComeOutAsZerosOfTheirSign)
    {
        struct Case
        {
            float inputVolume, outputVolume; // parameter values: the gain is twice
            bool limiter;
            int blockSize;
        };
        const Case cases[] = { { 0.5f, 0.5f, false, 64 }, { 0.5f, 0.5f, false, 7 }, { 0.25f, 0.5f, false, 7 }, { 0.5f, 0.25f, false, 7 }, { 0.25f, 1.0f, false, 64 }, { 0.5f, 0.5f, true, 7 } };
        const float tiny = std::numeric_limits<float>::denorm_min(), smallest = std::numeric_limits<float>::min();
        const float values[] = { tiny, -tiny, 0.5f * smallest, -0.75f * smallest, 0.0f, -0.0f, 0.25f, -0.5f, smallest * 4.0f };
        constexpr int numValues = (int) (sizeof (values) / sizeof (values[0]));
        for (const Case& c : cases)
        {
            SCOPED_TRACE (juce::String (c.inputVolume) + " " + juce::String (c.outputVolume) + (c.limiter ? " limiter" : "")
                          + " block " + juce::String (c.blockSize));
            auto p = makeProcessor();
            p->setParameterValue (1, 1.0f); // stereo
            p->setParameterValue (2, c.inputVolume);
            p->setParameterValue (3, c.outputVolume);
            p->setParameterValue (4, c.limiter ? 1.0f : 0.0f);
            prepare (*p, 48000.0, c.blockSize);
            const float gain = 2.0f * c.inputVolume * 2.0f * c.outputVolume;
            juce::MidiBuffer midi;
            for (int b = 0; b < 24; ++b)
            {
                juce::AudioBuffer<float> buffer (2, c.blockSize);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < c.blockSize; ++i)
                        buffer.setSample (ch, i, values[(b * 5 + i + 3 * ch) % numValues] * (b % 3 == 2 ? 1.0e-20f : 1.0f));
                const juce::AudioBuffer<float> input (buffer);
                p->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < c.blockSize; ++i)
                    {
                        const float in = input.getSample (ch, i), out = buffer.getSample (ch, i);
                        ASSERT_NE (std::fpclassify (out), FP_SUBNORMAL) << b << " " << ch << " " << i;
                        if (c.limiter)
                            continue;
                        const float expected = std::fpclassify (in) == FP_SUBNORMAL ? std::copysign (0.0f, in) : in * gain;
                        ASSERT_EQ (std::signbit (out), std::signbit (expected)) << b << " " << ch << " " << i << " in " << in;
                        ASSERT_EQ (out, expected) << b << " " << ch << " " << i << " in " << in;
                    }
            }
        }
    }

    // One absurd but finite input sample (1e30) is bounded at the input like a
    // NaN is silenced: behind a Hall reverb, with the output limiter off, the
    // tail half a second on stays below full scale (unbounded it stayed far
    // above it for seconds), and ordinary levels pass untouched.
    TEST (AudioRoad, AbsurdFiniteInputIsBoundedAtTheInput)
    {
        auto p = makeProcessor();
        p->setParameterValue (4, 0.0f);
        prepare (*p, 48000.0, 256);
        ASSERT_NE (p->floorModel->addModule (0, 2001, nullptr), nullptr);
        juce::MidiBuffer midi;
        float tailPeak = 0.0f;
        for (int b = 0; b < 188; ++b) // 1 s
        {
            auto buffer = constantBuffer (2, 256, 0.0f, 0.0f);
            if (b == 4)
            {
                buffer.setSample (0, 3, 1.0e30f);
                buffer.setSample (1, 3, -1.0e30f);
            }
            p->processBlock (buffer, midi);
            if (b >= 98)
                tailPeak = juce::jmax (tailPeak, buffer.getMagnitude (0, 256));
        }
        EXPECT_LT (tailPeak, 1.0f);

        float samples[] = { 0.0f, 0.5f, -1.0f, 8.0f, -20.0f, 31.0f, 1.0e30f, -1.0e30f, 40.0f, -3.0e38f };
        AudioScrub::scrubInput (samples, 10);
        const float expected[] = { 0.0f, 0.5f, -1.0f, 8.0f, -20.0f, 31.0f, AudioScrub::inputLimit, -AudioScrub::inputLimit,
                                   AudioScrub::inputLimit, -AudioScrub::inputLimit };
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (samples[i], expected[i]) << i;
    }

    TEST (AudioRoad, LimiterLatencyIsWhatTheHostIsTold)
    {
        for (const double fs : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (fs);
            auto p = makeProcessor();
            p->setParameterValue (4, 1.0f);
            prepare (*p, fs, 256);
            const int latency = p->getLatencySamples();
            EXPECT_EQ (latency, p->getOutputLimiter().getLatency());
            EXPECT_EQ (latency, fs == 44100.0 ? 21 : fs == 48000.0 ? 23
                                                                   : 47);

            auto buffer = constantBuffer (2, 256, 0.0f, 0.0f);
            buffer.setSample (0, 100, 0.5f);
            buffer.setSample (1, 100, 0.5f);
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            int peakAt = 0;
            for (int i = 0; i < 256; ++i)
                if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, peakAt)))
                    peakAt = i;
            EXPECT_EQ (peakAt, 100 + latency);

            // Switched off: latency 0 at once; the switch reaches the limiter at the next block.
            p->setParameterValue (4, 0.0f);
            EXPECT_EQ (p->getLatencySamples(), 0);
        }
    }

    TEST (AudioRoad, LimiterSwitchIsHandedOverBetweenBlocks)
    {
        auto p = makeProcessor();
        prepare (*p, 48000.0, 512);
        juce::MidiBuffer midi;
        p->setParameterValue (4, 1.0f);
        EXPECT_FALSE (p->getOutputLimiter().isActive()); // not yet: between blocks on the audio thread
        auto buffer = constantBuffer (2, 512, 0.5f, 0.5f);
        p->processBlock (buffer, midi);
        EXPECT_TRUE (p->getOutputLimiter().isActive());
        EXPECT_TRUE (p->getOutputLimiter().isRamping());
        // The ramp mixes plain and limited signal over 1200 samples.
        EXPECT_NEAR (buffer.getSample (0, 0), 0.5f * (1.0f - 1.0f / 1200.0f), 1e-6);
    }

    // One input, two outputs: the second channel holds whatever the host left in
    // it; it never reaches the output, bypassed or not.
    TEST (AudioRoad, OutputWithoutAnInputCarriesNoLeftovers)
    {
        auto p = makeProcessor();
        p->setParameterValue (0, 0.0f);
        prepare (*p, 48000.0, 64, 1, 2);
        auto buffer = constantBuffer (2, 64, 0.5f, 0.77f);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (0, 10), 0.5f);
        EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
    }
}

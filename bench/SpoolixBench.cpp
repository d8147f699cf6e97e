// Spoolix on the audio thread: stereo blocks of 128 at 48 kHz, idle (no
// file), and playing a looped 44.1 kHz file while recording. The helper
// threads decode, convert and write beside it; their cost is not counted.
// The loop runs far faster than real time, so the playback FIFO soon runs
// dry and the recording FIFO full ("dropped" blocks): the active figure
// mixes full and empty blocks. "ns/sample" is the time per stereo input
// sample. No oversampling.

#include <benchmark/benchmark.h>

#include "Modules/ModuleFxSpoolixModel.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    juce::File sourceFile()
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fdek-spoolix-bench.wav");
        file.deleteFile();
        juce::AudioBuffer<float> buffer (2, 44100);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 44100; ++i)
                buffer.setSample (c, i, 0.3f * (float) std::sin (0.05 * i + c));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
        w->writeFromAudioSampleBuffer (buffer, 0, 44100);
        return file;
    }

    void BM_Spoolix (benchmark::State& state)
    {
        const bool active = state.range (0) != 0;
        constexpr int blockSize = 128;
        ModuleFxSpoolixModel m;
        m.reset();
        m.setSampleRate (48000.0f);
        m.setBlockSize (blockSize, true);
        m.setNumInputsUsed (2);
        m.prepare();
        const auto take = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fdek-spoolix-bench-take.wav");
        take.deleteFile();
        if (active)
        {
            m.setLooping (true);
            m.loadAudioFile (sourceFile().getFullPathName());
            m.play();
            for (int wait = 0; wait < 1000 && m.getPlaybackFramesReady() < 16384; ++wait)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            m.startRecording (take);
        }
        std::vector<float> left (blockSize, 0.1f), right (blockSize, 0.1f);
        for (auto _ : state)
        {
            m.process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
        }
        m.stopRecording();
        take.deleteFile();
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["dropped"] = m.getDroppedBlocks();
    }
    BENCHMARK (BM_Spoolix)->Arg (0)->Arg (1);
}

/*
 * Gives tests freshly emptied folders and generated 16-bit WAV files under the user documents
 * directory, and a polling wait for a condition.
 */
#include "support/SpoolixFiles.h"

#include "Platform/PlatformPaths.h"

#include <chrono>
#include <thread>

namespace SpoolixFiles
{
    juce::File folder (const juce::String& name)
    {
        auto f = Platform::userDocumentsDirectory().getChildFile ("spoolix").getChildFile (name);
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }

    juce::File writeWav (const juce::String& name, double rate, int channels, int frames,
                         const std::function<float (int, int)>& sample)
    {
        auto file = Platform::userDocumentsDirectory().getChildFile ("spoolix-sources").getChildFile (name);
        file.getParentDirectory().createDirectory();
        // JUCE's FileOutputStream appends to an existing file, so an old one has to go first.
        file.deleteFile();
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, sample (i, c));
        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the header as it is destroyed on return.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    bool waitFor (const std::function<bool()>& pred, int timeoutMs)
    {
        for (int t = 0; t < timeoutMs; ++t)
        {
            if (pred())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        // One last check follows the final sleep: a timeout of 3 allows four checks, and 0 still
        // allows one.
        return pred();
    }
}

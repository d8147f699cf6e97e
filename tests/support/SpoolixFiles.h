#pragma once

// Audio files for the player's tests, written with JUCE's WAV writer, and
// helpers to wait on the player's helper threads.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace SpoolixFiles
{
    // A 16-bit WAV of `frames` frames at `rate`; sample (frame, channel).
    juce::File writeWav (const juce::String& name, double rate, int channels, int frames,
                         const std::function<float (int, int)>& sample);

    // Polls pred every millisecond up to timeoutMs; true when it held.
    bool waitFor (const std::function<bool()>& pred, int timeoutMs = 2000);

    // A fresh folder in the sandboxed documents.
    juce::File folder (const juce::String& name);
}

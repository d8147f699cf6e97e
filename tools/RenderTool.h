#pragma once

// The offline render tool's working parts, kept apart from its main() so the
// tests drive them as the command line would: the argument table, the guarded
// WAV reader and the whole run.
//
// Every input is checked before it is used: a malformed option, a value that
// is not a number, an unknown module or parameter, a WAV header that claims
// more than the file holds or more than the tool renders; each gives a clear
// message and a non-zero exit code instead of a silent render or a crash.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace RenderTool
{
    constexpr int usageExit = 2;   // the command line is malformed
    constexpr int failureExit = 1; // a file or a module cannot be used

    // A knob moved during the render, written at each block start from
    // `start` on as a panel writes it (setParameter, then parameterChanged):
    // linear from `from` to `to` until `end`, then `to` once more. A --set is
    // a move with from == to and start == end.
    struct ParameterMove
    {
        juce::String name;             // the parameter's key name
        float from = 0.0f, to = 0.0f;  // normalised
        double start = 0.0, end = 0.0; // seconds

        // The value written at time t (seconds), for t >= start.
        float valueAt (double t) const noexcept;
    };

    struct Options
    {
        juce::File input, output, patch;
        int moduleId = -1;
        int blockSize = 128;
        bool help = false;
        std::vector<std::pair<juce::String, float>> parameters;   // name, normalised value
        std::vector<std::pair<juce::String, juce::String>> texts; // key, text (e.g. a cabinet name)
        std::vector<ParameterMove> moves;                         // in the order given
    };

    // <in.wav> <out.wav> followed by options, each taking one value (paths
    // relative to workingDirectory). False with a message on any malformed
    // argument.
    bool parseArguments (const juce::StringArray& args, const juce::File& workingDirectory, Options& options,
                         juce::String& error);

    const char* usageText() noexcept;

    // What --help prints: the usage and every option.
    const char* helpText() noexcept;

    // The largest input the tool renders, in sample frames (about 23 minutes
    // at 48 kHz; the buffer is then 512 MB).
    constexpr std::int64_t maxFrames = (std::int64_t) 1 << 26;

    struct InputAudio
    {
        juce::AudioBuffer<float> audio; // two channels, scrubbed as the processor scrubs its input
        int length = 0;                 // sample frames
        int channels = 0;               // 1 or 2 (the first two of wider files)
        double sampleRate = 0.0;
        juce::StringArray warnings; // e.g. a header that claims more than the file holds
    };

    // Reads a WAV file: at most what the file holds, never more than
    // maxFrames. False with a message when the file is not a WAV file the
    // tool can read or is absurdly large.
    bool readWav (const juce::File& file, InputAudio& input, juce::String& error);

    struct Outcome
    {
        int exitCode = 0;
        juce::String message; // the error, or the summary of a render
        juce::StringArray warnings;
        juce::StringArray loaded; // what plays: the floor's modules, a container's lines indented
    };

    // The whole tool: arguments -> input -> floor -> output file.
    Outcome run (const juce::StringArray& args, const juce::File& workingDirectory);
}

// fdek_render: runs a WAV file through a floor of modules offline and writes
// the result as a WAV file, so that anyone can listen to a module without the
// program or a host. A tool for tests and listening, not a product feature.
//
//   fdek_render <in.wav> <out.wav> --module <id> [--param <Name>=<value> ...]
//               [--set <Name>=<value>@<seconds> ...] [--move <Name>=<from>:<to>@<start>-<end> ...]
//   fdek_render <in.wav> <out.wav> --patch <file>
//   options: --block <samples> (default 128); --help
//
// --module places one module of the catalogue with its default settings
// (parameters may be set by name, normalised 0..1, and moved during the
// render as a panel moves them). --patch reads a main preset's floor, a
// container preset as the container alone on the floor, or a bare FLOOR
// document. Mono input is processed in mono, stereo and wider input in
// stereo (the first two channels). The output has the floor's output channel
// count, 32-bit float, at the input's rate and length. The modules loaded are
// listed on stderr.
//
// The work is done by RenderTool (shared with its tests); this is the shell.

#include "RenderTool.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // modules are action broadcasters and timers
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto outcome = RenderTool::run (args, juce::File::getCurrentWorkingDirectory());
    for (const auto& warning : outcome.warnings)
        std::fprintf (stderr, "warning: %s\n", warning.toRawUTF8());
    if (! outcome.loaded.isEmpty())
        std::fprintf (stderr, "loaded:\n%s\n", outcome.loaded.joinIntoString ("\n").toRawUTF8());
    std::fprintf (outcome.exitCode == 0 ? stdout : stderr, "%s\n", outcome.message.toRawUTF8());
    return outcome.exitCode;
}

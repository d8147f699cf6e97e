#pragma once

// The level rule of the amps, as a measurement the amp work shares: every amp
// channel at its default settings, fed one test signal, sounds within +-6 dB
// of the median of the channel-stage amps (whose levels are fixed by their
// own stages) and peaks below 0 dBFS. The tube-table amps reach that through
// their table scales (the data library's catalogue rows), since their
// chains' make-up gains are fixed.
//
// The test signal: a plucked low E (82.4 Hz with its harmonics, decaying)
// followed by an A chord, peaking at -12 dBFS, 2.5 s at 48 kHz, the same in
// both channels. The first 0.5 s (warm-up and fade-in) is not measured.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <utility>
#include <vector>

namespace AmpLevels
{
    struct Level
    {
        ModuleId id = 0;
        float channel = -1.0f; // "Channel" value, or -1 for the default
        double rmsDb = -200.0, peakDb = -200.0;
    };

    // The test signal, sample n at 48 kHz (mono; both channels carry it).
    float testSignal (int n);
    constexpr double sampleRate = 48000.0;
    constexpr int signalLength = 120000; // 2.5 s
    constexpr int skippedLength = 24000; // 0.5 s, not measured

    // The level of a rendered test signal (right may equal left): RMS of the
    // channels' mean and peak of either, from skippedLength on.
    Level measureRendered (const float* left, const float* right, int length);

    // Knob values set before the render, by parameter name.
    using Knobs = std::vector<std::pair<const char*, float>>;

    // One amp at its defaults (and the given "Channel" value when >= 0, and
    // the given knobs).
    Level measure (ModuleId id, float channel = -1.0f, const Knobs& knobs = {});

    // The channel-stage amps the catalogue builds (Lattora, Cinnabrix,
    // Hydrane, Veltra), each channel at defaults.
    std::vector<Level> channelStageLevels();

    double medianDb (const std::vector<Level>& levels);

    // The window of the rule around the median.
    constexpr double windowDb = 6.0;
}

#pragma once

// Helpers for the suites that run over every module the catalogue builds
// (the invariants, the golden renders, the stored states): the list of built
// modules, a module prepared as the floor prepares it, a fixed guitar-like
// test signal and a block-by-block render.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CatalogueModules
{
    // Every row with a builder, in catalogue order. Rows without one (kinds
    // not part of this build, and the "Not Available" placeholder, which the
    // factory makes on its own) are left out by that rule alone, so a module
    // joins every catalogue-wide suite by getting its builder.
    std::vector<ModuleId> built();

    // "id124", for test names.
    std::string testName (ModuleId id);

    // The display name in lower case with '-' between words ("hydrane-bass-amp-valve").
    std::string slug (ModuleId id);

    // Modules that read library data by name (the cabinet modeller's cabinet
    // and microphone texts) are pointed at the synthetic cabinet every test
    // program installs (support/CabinetFiles.h); IRQuad's four paths at the
    // test response (support/WavBytes.h).
    void useTestData (ModuleModel& m);

    // Reset, rate, block size, tempo, prepare, channel count: as the floor
    // does; the module reads the test data (useTestData).
    void prepare (ModuleModel& m, float rate, int blockSize, int channels);
    std::unique_ptr<ModuleModel> makePrepared (ModuleId id, float rate, int blockSize, int channels);

    // The timer tick the message thread would give a module that is a juce::Timer.
    void tick (ModuleModel& m);

    // Index of the parameter with that name, or -1.
    int findParameter (ModuleModel& m, const char* name);

    // True for parameters a knob sweeps: continuous ones (and every parameter
    // of a module without a parameter table).
    bool isContinuous (ModuleModel& m, int parameter);

    // Sets every parameter to a fixed "other" setting: "OnBypass" on,
    // continuous parameters at 0.7, choices one step past their default (the
    // second channel, 2x oversampling), toggles flipped. parameterChanged
    // follows each change.
    void applyOtherSetting (ModuleModel& m);

    // The fixed test signal: a few plucked, decaying guitar-like notes (a
    // harmonic series whose upper partials die faster), a chord, and a short
    // logarithmic sweep 60 Hz .. 12 kHz, peak about 0.5. `channel` 1 is a
    // different mix (other notes, later onsets), for stereo renders.
    // Generated from the formula alone, so it is the same on every build.
    float guitarSignal (int sample, double rate, int channel = 0);

    // Hard-picked notes: five plucked notes per channel, each starting with
    // the pick's 4 ms noise burst (white noise through a one-pole 2 kHz
    // low-pass under a Hann window; peak about 0.75) that drives an amp's
    // stages far harder than the note. From the formula alone, like
    // guitarSignal.
    float pickedSignal (int sample, double rate, int channel = 0);

    // The picked signal's notes alone, without the picks: their level is the
    // signal's level as a player gives it (the picks stand about 8 dB over).
    float pickedNotes (int sample, double rate, int channel = 0);

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Runs `length` samples of `input (sample, channel)` through the module in
    // blocks of `blockSize`, ticking timers every 100 ms of audio. `between`
    // runs before the block that starts at the given sample.
    Stereo render (ModuleModel& m, int length, int blockSize, float rate,
                   const std::function<float (int, int)>& input,
                   const std::function<void (int)>& between = {});
}

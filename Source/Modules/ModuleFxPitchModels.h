#pragma once

// The pitch modules on the effect module family: the expression-pedal pitch
// shifter and the four-voice harmonizer (always two channels out).

#include "Dsp/Effects/Pitch/Chordamatic.h"
#include "Dsp/Effects/Pitch/TimeVaryingPitchShifter.h"
#include "Modules/EffectModuleModel.h"

// The pitch shifter of version "1.0.0" always linked its stereo channels,
// whatever LinkOn said; a state stored by it is read with LinkOn on, so it
// keeps sounding as it did. Undo and redo read MODULESTATE directly and
// never migrate.
class ModuleFxBendrooPitchShifterModel : public EffectModuleModel<TimeVaryingPitchShifter>
{
public:
    void readFilterXml (const juce::XmlElement& filter, juce::ActionListener* listener) override;

    // Whether a FILTER element holds a state written by version "1.0.0":
    // the version of this module's MODULEDESC before the last MODULESTATE
    // the reader reaches (no MODULEDESC, or no version: not migrated).
    static bool needsLinkMigration (const juce::XmlElement& filter, const juce::String& moduleName);
};

using ModuleFxChordamaticHarmonizerModel = EffectModuleModel<Chordamatic, EffectChannels::alwaysTwo>;

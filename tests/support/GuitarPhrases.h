#pragma once

// Played guitar signals for level checks: what a player feeds the program
// from a guitar straight into the interface, each mono and peaking at
// exactly -12 dBFS, the same samples on every run and machine.
//
// The strings are plucked-string loops (a delay line a period long, closed
// through a loss and a gentle low-pass, excited by a picked noise burst
// combed at the pick's position), so a note has a guitar's bright attack,
// its falling spectrum and its long decay; a pickup's resonance and low cut
// shape the sum. The phrases:
//
//  - plucked notes: fingerpicked arpeggios of four chords, thumb on the
//    root, every string left to ring into the next;
//  - strummed chords: down and up strums of open chords, six strings a few
//    milliseconds apart, with single notes between them and a ringing end;
//  - a single-note line: picked and hammered notes of a lead phrase, some
//    held with vibrato, some muted short.
//
// Each starts after half a second of silence, the part a level measurement
// leaves out, so nothing played is skipped.

#include <vector>

namespace GuitarPhrases
{
    constexpr double peakDb = -12.0;
    constexpr double leadIn = 0.5; // seconds of silence before the first note

    std::vector<float> pluckedArpeggios (double sampleRate);
    std::vector<float> strummedChords (double sampleRate);
    std::vector<float> singleNoteLine (double sampleRate);
}

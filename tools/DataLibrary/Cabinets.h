#pragma once

// Cabinet microphone files: twelve impulse responses at 96 kHz of one
// microphone in front of one cabinet (two angle sets of two distances by
// three axis positions), computed from a magnitude model and made minimum
// phase through the real cepstrum.
//
// The model, in dB at frequency f:
//   speaker   the cone's resonance in the box (a second-order high-pass at
//             the resonance with its Q), an open back cancelling the bass
//             below about twice the resonance, cone break-up (a peak with a
//             smaller one above it and a dip below), and the top of the
//             cone's range (fourth-order roll-off);
//   beaming   moving the microphone from the cone's centre (axis 0) to its
//             edge (axis 1) darkens the sound: a roll-off that descends from
//             twice the cone's top towards half of it, by the cabinet's
//             beaming;
//   angle     angle set 1 (the microphone turned off the cone) adds a further
//             treble roll-off;
//   mic       its low cut, high cut and presence peak, and its proximity
//             bass at the grille, which fades as the distance goes to 1;
//   distance  less proximity bass, a little less air, and half a sample of
//             delay at most (the module's MicDelay adds its own), so a set's
//             six responses stay aligned within a sample.
// Each file is normalised so that response 0 of angle set 0 passes unity
// power between 80 Hz and 8 kHz. "DI Box" is flat: a unit impulse.

#include "DataLibrary/Catalogue.h"
#include "DataLibrary/TableFormats.h"

#include <vector>

namespace DataLibrary
{
    constexpr int cabinetVersion = 1;
    constexpr double maxDistanceDelay = 0.5; // samples at 96 kHz

    // Response r (0..5) of an angle set sits at axis (0, 0.5, 1)[r % 3] and
    // distance r / 3.
    double responseAxis (int response);
    double responseDistance (int response);

    // The model's magnitude in dB: the file's normalisation (computed once
    // per file with cabinetNormalisationDb) plus the position's shape.
    double cabinetNormalisationDb (const Row& row);
    double cabinetMagnitudeDb (const Row& row, int angleSet, double axis, double distance, double frequency,
                               double normalisationDb);

    // One response of 8192 samples.
    std::vector<float> cabinetResponse (const Row& row, int angleSet, int response);

    Bytes cabinetBytes (const Row& row);
}

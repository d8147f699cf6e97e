#pragma once

// Golden fingerprints: a render reduced to a few figures per block, stored as
// a small text file under tests/fixtures/golden/ and compared with a
// tolerance that survives compilers (see GoldenFingerprint.cpp for why it is
// what it is). FDEK_REWRITE_GOLDEN=1 writes the files instead of comparing.

#include "support/CatalogueModules.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace GoldenFingerprint
{
    constexpr int rowLength = 1024; // samples per row
    constexpr int numRows = 32;     // about 0.68 s at 48 kHz
    constexpr int length = rowLength * numRows;

    // Per row, per channel: RMS, peak and the RMS of the first difference
    // (the "slope", which moves with brightness when the level does not), in dB.
    using Rows = std::vector<std::vector<double>>;

    Rows compute (const CatalogueModules::Stereo& render, int channels);

    juce::File file (const std::string& name); // tests/fixtures/golden/<name>.txt

    // Compares `rows` with the stored file (or writes it when a rewrite is
    // asked for) and reports each difference as a test failure naming `what`.
    // `description` heads the file.
    void check (const std::string& name, const juce::String& what, const juce::String& description, const Rows& rows);
}

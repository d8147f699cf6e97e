#pragma once

// File reading with the guards that names coming from presets need: only a
// regular file is read (a FIFO or device named like a data file would block
// or never end), and never more than the caller's buffer holds.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace Platform
{
    // Reads up to maxBytes from the start of file into destination. Returns
    // the number of bytes read (0 for an empty file), or -1 when the path is
    // not a regular file or cannot be opened. Never blocks on special files.
    int64_t readRegularFile (const juce::File& file, void* destination, std::size_t maxBytes);
}

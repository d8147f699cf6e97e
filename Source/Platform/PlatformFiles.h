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

    // Writes the document as juce does (into a file beside the target, then
    // moved over it), but only where the name is free or names a regular
    // file. A save pointed at a device or a pipe (/dev/null, a player's link
    // to one) would otherwise move our file over the device, and run as root
    // that takes it away from every program on the machine. Returns false,
    // writing nothing, for those.
    bool writeXmlFile (const juce::XmlElement& document, const juce::File& file,
                       const juce::XmlElement::TextFormat& format = {});
}

#pragma once

// Writes device-table files in their three formats, for tests only: byte
// images that a test can tamper with, and files in a folder (by default the
// library folder of device tables, which the test main points at a sandbox).
// The byte layouts are the data-library generator's own writers, so the
// tests and the installed library cannot drift apart.

#include "DataLibrary/TableFormats.h"

#include <juce_core/juce_core.h>

namespace DeviceTableWriter
{
    using DataLibrary::Bytes;
    using DataLibrary::HeaderFields;
    using DataLibrary::PcaOutput;

    using DataLibrary::appendFloats;
    using DataLibrary::header;
    using DataLibrary::outputTable;
    using DataLibrary::pca4Data;
    using DataLibrary::pca4Meta;
    using DataLibrary::pcaData;
    using DataLibrary::pcaMeta;
    using DataLibrary::putFloat;
    using DataLibrary::putInt;
    using DataLibrary::squareOutputTable;

    juce::File write (const juce::File& file, const Bytes& bytes);
    juce::File writeToLibrary (const juce::String& fileName, const Bytes& bytes);
}
